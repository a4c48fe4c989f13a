// The page view of a layout: canvas mask and frame, titles, legend and the
// texts or frame ticks along the canvas.
#include <cstdio>

#include "graphics/chart/mGraphicText.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicBaseMap.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mGraphicLayer.h"
#include "mgral/mgral.h"

namespace {

// Page texts are device-pixel texts in black.
void draw_page_text(const char* text, int x, int y, unsigned int size,
                    GRAPHICS_TEXT_ALIGNMENT alignment) {
    mGraphicText t(mGraphicText::kDeviceTextCode, static_cast<float>(x), static_cast<float>(y),
                   text, 0xff000000, size, alignment);
    t.Draw();
}

}  // namespace

void layoutManager::EnableCanvasMask(bool on) { canvas.ApplyMask(on); }

void layoutManager::DrawCanvas() {
    // The frame is drawn in whatever colour is current, so black is set first.
    mgral::foregroundColor3f(0, 0, 0);
    canvas.Draw();
}

// The title comes from the shown layer or from the page's own two texts, as UseGraphLayerTitle
// decides. Both are centred on TitleRect, and a text without its partner moves to a height of its
// own. In a strip 40 pixels high, an element with a detail line sits at r.y + 20 and the detail at
// r.y + 40, while an element alone sits at r.y + 30.
void layoutManager::DrawTitle() {
    const tagLayoutRect& r = TitleRect;
    int cx = r.x + r.width / 2;
    if (UseGraphLayerTitle) {
        // The element in large type; its level and time on a small line under it, placed as
        // the primary and secondary titles are.
        const tagPageTitle title = shown_page_title();
        char text[128];
        mCopyTextWhole(text, sizeof text, title.element.c_str());
        const bool detail = !title.detail.empty();
        if (text[0])
            draw_page_text(text, cx, r.y + (detail ? r.height / 2 : (3 * r.height) / 4), 32,
                           GRAPHICS_TEXT_ALIGN_CENTER);
        mCopyTextWhole(text, sizeof text, title.detail.c_str());
        if (detail) draw_page_text(text, cx, r.y + r.height, 16, GRAPHICS_TEXT_ALIGN_CENTER);
        return;
    }
    bool primary = PrimaryTitle[0] != '\0', secondary = SecondaryTitle[0] != '\0';
    // In the same 40-pixel strip a lone primary title is drawn at r.y + 40 and a lone secondary at
    // r.y + 20; together they take 20 and 40.
    if (primary)
        draw_page_text(PrimaryTitle, cx, r.y + r.height / (secondary ? 2 : 1), 32,
                       GRAPHICS_TEXT_ALIGN_CENTER);
    if (secondary)
        draw_page_text(SecondaryTitle, cx, r.y + r.height / (primary ? 1 : 2), 16,
                       GRAPHICS_TEXT_ALIGN_CENTER);
}

void layoutManager::DrawPictureTitle() {
    const tagPageTitle title = shown_page_title();
    if (title.element.empty() && title.detail.empty()) return;
    const tagLayoutRect& w = WindowRect;
    const bool detail = !title.detail.empty();
    // The height follows the text offsets below: a detail line at 54 gets a band of 62 pixels, an
    // element alone at 34 one of 44. Change them together.
    const int band = detail ? 62 : 44;
    tag_mpoint corners[4];
    const int xs[4] = {w.x, w.x, w.x + w.width, w.x + w.width},
              ys[4] = {w.y, w.y + band, w.y + band, w.y};
    // The corners go round the rectangle in order, each converted from device pixels to the near
    // plane.
    for (int i = 0; i < 4; ++i) {
        corners[i] = {0, 0, 0};
        mGraphicComponent::convertCoordDev2Image(xs[i], ys[i], &corners[i].x, &corners[i].y,
                                                 &corners[i].z, PICKINGRAY_NEAR_PLANE, 0);
    }
    // The band comes before the texts, which would otherwise lie under it.
    mgral::foregroundColor4f(1, 1, 1, 0.85f);
    mgral::drawGeometricObject(9, corners, 4);
    char text[128];
    const int cx = w.x + w.width / 2;
    mCopyTextWhole(text, sizeof text, title.element.c_str());
    draw_page_text(text, cx, w.y + 34, 32, GRAPHICS_TEXT_ALIGN_CENTER);
    mCopyTextWhole(text, sizeof text, title.detail.c_str());
    if (detail) draw_page_text(text, cx, w.y + 54, 16, GRAPHICS_TEXT_ALIGN_CENTER);
}

// Nothing is drawn, not even the caption, unless the shown legend layer yields a contour. An empty
// unit drops only the caption; the bar still follows.
void layoutManager::DrawLegend() {
    mGraphicLayer* layer = visible_layer(shown_legend_reference());
    mGraphicContour* contour = layer ? layer->legend_contour() : nullptr;
    if (!contour) return;
    const tagLayoutRect& r = LegendRect;
    if (LegendUnit[0] != '\0') {
        // LegendUnit holds at most 127 characters, so the longer wording takes 7 + 127 + 1 and the
        // terminator, 136 bytes, and fits.
        char caption[160];
        if (mGraphicComponent::use_chinese_charset)
            std::snprintf(caption, sizeof caption, "\xCD\xBC\xC0\xFD(%s)", LegendUnit);
        else std::snprintf(caption, sizeof caption, "Legend(%s)", LegendUnit);
        draw_page_text(caption, r.x, r.y - 10, 16, GRAPHICS_TEXT_ALIGN_LEFT);
    }
    contour->drawColorbar(LegendStyle);
}

void layoutManager::DrawOrdinate() {
    // With the map grid on, DrawAbscissa has the map label the frame, so no text is drawn here.
    if (UseMapGrid || OrdinateText[0] == '\0') return;
    const tagLayoutRect& c = CanvasRect;
    draw_page_text(OrdinateText, c.x, c.y + c.height / 2, 16, GRAPHICS_TEXT_ALIGN_CENTER);
}

void layoutManager::DrawAbscissa() {
    const tagLayoutRect& c = CanvasRect;
    if (UseMapGrid) {
        if (map)
            map->DrawLonLatTicks(static_cast<float>(c.x), static_cast<float>(c.y),
                                 static_cast<float>(c.x + c.width),
                                 static_cast<float>(c.y + c.height));
        // Reached without a map too: the grid setting then leaves the frame without ticks and
        // AbscissaText unused.
        return;
    }
    if (AbscissaText[0] == '\0') return;
    draw_page_text(AbscissaText, c.x + c.width / 2, c.y + c.height, 16, GRAPHICS_TEXT_ALIGN_CENTER);
}

void layoutManager::BeginColorbars(const std::vector<tagLayoutRect>& covered) {
    colorbars.begin_frame(GetActualCanvasRect(), covered);
}

void layoutManager::TakeColorbar(const void* owner, const mGraphicColorbar& bar) {
    if (LayoutView) {
        mGraphicLayer* legend = visible_layer(shown_legend_reference());
        // The owner is compared by address with the contour that DrawLegend draws, so that bar is
        // not shown twice. Outside the page view this test is skipped and every bar is posted.
        if (legend && owner == legend->legend_contour()) return;
    }
    colorbars.post(owner, bar);
}

void layoutManager::DrawColorbars() { colorbars.draw(); }
