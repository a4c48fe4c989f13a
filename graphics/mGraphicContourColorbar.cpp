// The colour bar of a shaded contour component.
#include <cstdio>
#include <string>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicColorbar.h"
#include "graphics/mContourPalette.h"
#include "graphics/mGraphicContour.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mNumberText.h"

namespace {

// Device coordinates are cut to whole pixels before conversion, so 10.7 is placed as pixel 10. The
// plane view forces z to 0, while the other views keep the depth found on the near plane.
tag_mpoint to_scene(float x, float y) {
    float ix = 0, iy = 0, iz = 0;
    mGraphicComponent::convertCoordDev2Image(static_cast<int>(x), static_cast<int>(y), &ix, &iy,
                                             &iz, PICKINGRAY_NEAR_PLANE, 0);
    return {ix, iy, mGraphicComponent::dimension == GRAPHICS_2D_PLANE ? 0.0f : iz};
}

}  // namespace

// Draws one box per legend entry, so the legend must have been filled by a shading pass first.
// Styles 0 and 1 lay the boxes in a row, 2 and 3 stack them from the high-y end towards lower y,
// and 4 stacks separate boxes with a value range beside each. Styles 1 and 3 also turn the two end
// boxes into triangles.
void mGraphicContour::drawColorbar(int style) {
    if (param.shade_scheme == 0 || !param.show_colorbar) return;
    int n = legend_count();
    if (n == 0) return;
    int font = mgral::getFont();
    mgral::setFont(3);

    float rx, ry, rw, rh;
    if (layout) {
        tagLayoutRect r = layout->GetActualLegendRect();
        rx = static_cast<float>(r.x);
        ry = static_cast<float>(r.y);
        rw = static_cast<float>(r.width);
        rh = static_cast<float>(r.height);
        // Layout view 0 takes the plain row whatever style was asked for, as does drawing without
        // a layout.
        if (layout->LayoutView == 0) style = 0;
    } else {
        int vp[4] = {0, 0, 0, 0};
        mgral::getViewport(vp);
        rx = static_cast<float>(vp[0] + 10);
        ry = static_cast<float>(vp[3] - 10);
        // The bar takes four fifths of the viewport width: 1000 pixels give 800, and 8 entries
        // then get boxes of 100 each.
        rw = 4.0f * vp[2] / 5.0f;
        rh = 10.0f;
        style = 0;
    }
    if (style < 0 || style > 4) style = 0;

    float bw, bh, x, y, stepx = 0, stepy = 0;
    if (style <= 1) {
        bw = rw / n;
        bh = rh;
        x = rx;
        y = ry;
        stepx = bw;
    } else if (style <= 3) {
        bw = rw;
        bh = rh / n;
        x = rx;
        y = ry + rh - bh;
        stepy = -bh;
    } else {
        // Four pixels of each slot are kept as a gap. With rh 120 and 6 entries a slot is 20, the
        // box 16 high and 48 wide, and y moves by 20 per entry.
        bh = rh / n - 4;
        if (bh < 1) bh = 1;
        bw = 3 * bh;
        x = rx;
        y = ry + rh - bh;
        stepy = -(bh + 4);
    }

    char text[64], a[32], b[32];
    for (int k = 0; k < n; ++k, x += stepx, y += stepy) {
        bool firstBox = k == 0;
        // This also guards the read of legend[k + 1] for the range text below: the last box has no
        // upper neighbour and prints "> value" instead.
        bool lastBox = k == LEGEND_SIZE - 1 || k + 1 >= n;
        std::vector<tag_mpoint> shape;
        int kind = 9;
        // The tip points away from the neighbouring box. With a single entry the first-box branch
        // wins, so just one triangle is drawn.
        if (style == 1 && firstBox) {
            shape = {to_scene(x + bw, y), to_scene(x, y + bh / 2), to_scene(x + bw, y + bh)};
            kind = 4;
        } else if (style == 1 && lastBox) {
            shape = {to_scene(x, y), to_scene(x, y + bh), to_scene(x + bw, y + bh / 2)};
            kind = 4;
        } else if (style == 3 && firstBox) {
            shape = {to_scene(x, y), to_scene(x + bw / 2, y + bh), to_scene(x + bw, y)};
            kind = 4;
        } else if (style == 3 && lastBox) {
            shape = {to_scene(x, y + bh), to_scene(x + bw, y + bh), to_scene(x + bw / 2, y)};
            kind = 4;
        } else {
            shape = {to_scene(x, y), to_scene(x, y + bh), to_scene(x + bw, y + bh),
                     to_scene(x + bw, y)};
        }
        float r, g, bl;
        mcolor_get_norm_component(contour_palette_color(param.shade_scheme, legend[k].color_class),
                                  r, g, bl);
        mgral::foregroundColor3f(r, g, bl);
        mgral::drawGeometricObject(kind, shape.data(), static_cast<int>(shape.size()));
        mgral::foregroundColor3f(0, 0, 0);
        float width = mgral::getLineWidth();
        mgral::setLineWidth(1);
        // The same corners are drawn again as a thin black outline, and the line width is put back
        // so that later drawing is not affected.
        mgral::drawGeometricObject(2, shape.data(), static_cast<int>(shape.size()));
        mgral::setLineWidth(width);

        if (dimension == GRAPHICS_3D_SPHERE) mgral::foregroundColor3f(0.5f, 0.5f, 0.5f);
        else mgral::foregroundColor3f(0, 0, 0);
        float tx, ty, dx, dy;
        if (style == 4) {
            ConvertDoubleToString(a, 16, legend[k].value, 0.0001);
            if (lastBox) {
                std::snprintf(text, sizeof text, "> %s", a);
            } else {
                ConvertDoubleToString(b, 16, legend[k + 1].value, 0.0001);
                std::snprintf(text, sizeof text, "%s ~ %s", a, b);
            }
            tx = x + bw;
            ty = y + bh / 2;
            dx = 0.5f;
            dy = 0;
        } else {
            ConvertDoubleToString(text, 32, legend[k].value, 0.0001);
            if (style <= 1) {
                // The number sits at the box's starting corner, not its middle, because the legend
                // keeps the lowest value of each class.
                tx = x;
                ty = y;
                dx = -0.5f;
                dy = -0.5f;
            } else {
                tx = x + bw;
                ty = y + bh;
                dx = 0.5f;
                dy = 0;
            }
        }
        tag_mpoint p = to_scene(tx, ty);
        if (dimension == GRAPHICS_2D_PLANE) drawString(text, p.x, p.y, dx, dy, 0, 0.8f);
        else mgral::drawString3ti(text, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, 0.025f, scale);
    }
    mgral::setFont(font);
}

// Without a layout the bar is drawn directly. With one, the entries are turned into colour and
// value pairs and handed over, and nothing is drawn here.
void mGraphicContour::drawOwnColorbar() {
    if (!layout) {
        drawColorbar(0);
        return;
    }
    if (param.shade_scheme == 0 || !param.show_colorbar) return;
    // The fixed size is enough because legend_count stops at LEGEND_SIZE.
    ColorTableItem table[LEGEND_SIZE];
    const int n = legend_count();
    for (int k = 0; k < n; ++k)
        table[k] = {contour_palette_color(param.shade_scheme, legend[k].color_class),
                    legend[k].value};
    mGraphicColorbar bar;
    bar.SetColorTable(table, n);
    bar.unit = unit;
    layout->TakeColorbar(this, bar);
}
