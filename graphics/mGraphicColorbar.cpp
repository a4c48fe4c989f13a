#include "graphics/mGraphicColorbar.h"

#include "graphics/layoutManager.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mNumberText.h"

namespace {

tag_mpoint to_scene(int x, int y) {
    tag_mpoint p = {0, 0, 0};
    mGraphicComponent::convertCoordDev2Image(x, y, &p.x, &p.y, &p.z, PICKINGRAY_NEAR_PLANE, 0);
    return p;
}

}  // namespace

mGraphicColorbar::mGraphicColorbar() : items(), count(0) {}

void mGraphicColorbar::SetColorTable(const ColorTableItem* table, int n) {
    if (n > kMaxItems) n = kMaxItems;
    if (n < 0 || !table) n = 0;
    count = n;
    for (int i = 0; i < n; ++i) items[i] = table[i];
}

void mGraphicColorbar::strip(int* x, int* y, int* width, int* height) const {
    if (layout) {
        tagLayoutRect r = layout->GetActualLegendRect();
        *x = r.x;
        *y = r.y;
        *width = r.width;
        *height = r.height;
        return;
    }
    int vp[4] = {0, 0, 0, 0};
    mgral::getViewport(vp);
    *x = vp[0] + 10;
    *y = vp[3] - 10;
    *width = (4 * vp[2]) / 5;
    *height = 10;
}

void mGraphicColorbar::Draw() {
    if (count <= 0) return;
    int font = mgral::getFont();
    mgral::setFont(3);
    int rx, ry, rw, rh;
    strip(&rx, &ry, &rw, &rh);
    int bw = rw / count;
    char text[32];
    for (int i = 0; i < count; ++i) {
        int xi = rx + i * bw;
        float r, g, b, a;
        mcolor_get_norm_component(items[i].color, r, g, b, a);
        mgral::foregroundColor3f(r, g, b);
        tag_mpoint box[4] = {to_scene(xi, ry), to_scene(xi, ry + rh), to_scene(xi + bw, ry + rh),
                             to_scene(xi + bw, ry)};
        mgral::drawGeometricObject(9, box, 4);
        mgral::foregroundColor3f(0, 0, 0);
        float width = mgral::getLineWidth();
        mgral::setLineWidth(1);
        mgral::drawGeometricObject(2, box, 4);
        mgral::setLineWidth(width);

        if (dimension == GRAPHICS_3D_SPHERE) mgral::foregroundColor3f(0.5f, 0.5f, 0.5f);
        else mgral::foregroundColor3f(0, 0, 0);
        ConvertDoubleToString(text, sizeof text, items[i].value, 0.0001);
        const tag_mpoint& p = box[0];
        if (dimension == GRAPHICS_2D_PLANE) drawString(text, p.x, p.y, -0.5f, -0.5f, 0, 0.8f);
        else mgral::drawString3ti(text, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, 0.025f, scale);
    }
    mgral::setFont(font);
}
