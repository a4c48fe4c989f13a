#include "graphics/mGraphicColorbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/layoutManager.h"
#include "graphics/mLabelPlacer.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mNumberText.h"
#include "util/mSystem.h"

namespace {

tag_mpoint to_scene(int x, int y) {
    tag_mpoint p = {0, 0, 0};
    mGraphicComponent::convertCoordDev2Image(x, y, &p.x, &p.y, &p.z, PICKINGRAY_NEAR_PLANE, 0);
    return p;
}

const float kCharWidth = 7.5f;  // pixels per character of the size-1 text font
const float kFlatEm = 12.8f;    // pixels of that font's em on the flat chart
const float kSceneEm = 18;      // pixels of a facing scene text's em that reads as the flat one
const float kFontEm = 21.3f;    // pixels of the 16-point font at 96 dpi, before scaling
const int kPad = 8, kBoxTop = 6, kBoxHeight = 12, kLabelBaseline = 32;

// Pixels a text takes: the 3D views' facing texts are larger.
float text_width(const std::string& text) {
    const float grow = mGraphicComponent::dimension == GRAPHICS_2D_PLANE ? 1 : kSceneEm / kFlatEm;
    return kCharWidth * grow * static_cast<float>(text.size());
}

// Device pixels per scene unit at the near plane about (x, y); 0 when it cannot be had.
float near_plane_pixels_per_unit(int x, int y) {
    tag_mpoint a = to_scene(x, y), b = to_scene(x + 100, y);
    const float d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                              (b.z - a.z) * (b.z - a.z));
    return d > 0 ? 100 / d : 0;
}

// A text whose baseline starts at the device point, at the flat chart's label size in every
// view (the 3D views' texts face the viewer).
void draw_device_text(const std::string& text, float x, float y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const tag_mpoint p = to_scene(ix, iy);
    wchar_t* wide = nullptr;
    const bool useWide = ConvertStringA2W(text.c_str(), &wide) > 0;
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
        if (useWide) mGraphicComponent::drawString(wide, p.x, p.y, 0, 0, 0, 1);
        else mGraphicComponent::drawString(text.c_str(), p.x, p.y, 0, 0, 0, 1);
    } else {
        const float k = near_plane_pixels_per_unit(ix, iy);
        const float s = mGraphicComponent::scale;
        const float size = k > 0 ? kSceneEm * s / (kFontEm * kFacingTextScale * k) : 0;
        if (size > 0 && useWide)
            mgral::drawString3ti(wide, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, size, s);
        else if (size > 0)
            mgral::drawString3ti(text.c_str(), p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, size, s);
    }
    std::free(wide);
}

void draw_device_rect(int x, int y, int w, int h, int kind) {
    tag_mpoint box[4] = {to_scene(x, y), to_scene(x, y + h), to_scene(x + w, y + h),
                         to_scene(x + w, y)};
    mgral::drawGeometricObject(kind, box, 4);
}

}  // namespace

std::string mGraphicColorbar::label(int i) const {
    if (labels_classes()) return texts[static_cast<size_t>(i)];
    char text[32];
    ConvertDoubleToString(text, sizeof text, items[i].value, 0.0001);
    return text;
}

float mGraphicColorbar::widest_label() const {
    float widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, text_width(label(i)));
    return widest;
}

// Room before the first box: half a value label stands left of its edge.
float mGraphicColorbar::lead(float widest) const {
    return labels_classes() ? kPad : std::max<float>(kPad, widest / 2 + 4);
}

int mGraphicColorbar::PanelWidth(int room) const {
    if (count <= 0) return 0;
    const float widest = widest_label();
    // Class texts each keep their box; values may be thinned out.
    const float box = labels_classes() ? std::max(24.0f, widest + 8)
                                       : std::min(60.0f, std::max(24.0f, widest + 8));
    const float unitWidth = unit.empty() ? 0 : text_width(unit) + 10;
    const int natural = static_cast<int>(2 * lead(widest) + count * box + unitWidth);
    return std::min(natural, room);
}

void mGraphicColorbar::DrawPanel(const tagLayoutRect& s) const {
    if (count <= 0 || s.width <= 0) return;
    const bool depth = dimension != GRAPHICS_2D_PLANE;
    if (depth) mgral::enableDepthTest(false);
    const float lineWidth = mgral::getLineWidth();
    const int font = mgral::getFont();
    mgral::setFont(3);
    mgral::setLineWidth(1);
    mgral::foregroundColor4f(1, 1, 1, 0.85f);
    draw_device_rect(s.x, s.y, s.width, s.height, 9);
    mgral::foregroundColor3f(0.5f, 0.5f, 0.5f);
    draw_device_rect(s.x, s.y, s.width, s.height, 2);

    const float widest = widest_label();
    const float unitWidth = unit.empty() ? 0 : text_width(unit) + 10;
    const float room = s.width - 2 * lead(widest) - unitWidth;
    const int box = std::max(1, static_cast<int>(room / count));
    // Every step-th box is labelled so that no two labels touch.
    const int step = std::max(1, static_cast<int>(std::ceil((widest + 6) / box)));
    const int x0 = s.x + static_cast<int>(lead(widest)), top = s.y + kBoxTop;
    for (int i = 0; i < count; ++i) {
        float r, g, b, a;
        mcolor_get_norm_component(items[i].color, r, g, b, a);
        mgral::foregroundColor3f(r, g, b);
        draw_device_rect(x0 + i * box, top, box, kBoxHeight, 9);
    }
    mgral::foregroundColor3f(0, 0, 0);
    draw_device_rect(x0, top, box * count, kBoxHeight, 2);
    for (int i = 0; i < count; i += step) {
        const std::string text = label(i);
        // Values stand under the boxes' left edges, class texts under their middles.
        const float at = labels_classes() ? x0 + (i + 0.5f) * box : x0 + i * box;
        draw_device_text(text, at - text_width(text) / 2, static_cast<float>(s.y + kLabelBaseline));
    }
    if (!unit.empty())
        draw_device_text(unit, static_cast<float>(x0 + box * count + 10),
                         static_cast<float>(top + kBoxHeight - 1));
    mgral::setFont(font);
    mgral::setLineWidth(lineWidth);
    if (depth) mgral::enableDepthTest(true);
}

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
