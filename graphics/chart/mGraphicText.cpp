/*
 * Holds one chart text and draws it on the flat chart, in the box or on the globe. The
 * constructors end in init, which stores the position and passes the string to set_text, so the
 * raw bytes and their wide form stay in step; assigning text directly would leave wtext stale.
 * Draw turns the position into a scene point, picks colour and font, and then prefers the wide
 * form, falling back to the bytes. Font changes are undone before Draw returns, while the current
 * colour is left changed.
 */
#include "graphics/chart/mGraphicText.h"

#include <cstdlib>

#include "graphics/chart/mChartPoint.h"
#include "graphics/mLabelPlacer.h"
#include "graphics/mLineLabels.h"
#include "mgral/mgral.h"
#include "util/mSystem.h"

namespace {

// Isoline labels draw in the colour their line left current.
bool keeps_current_color(int code) { return code == 158 || code == 250; }

// Writes *size only for codes 161 to 164, so the caller must set a size beforehand. Code 161, for
// example, gives 0xff00ffff and size 32, which is above 30 and therefore selects the bigger font
// in Draw.
unsigned int default_color(int code, unsigned int* size) {
    switch (code) {
        case mGraphicText::kNoteCode: return 0xffff0000;
        case 161:
        case 164: *size = 32; return 0xff00ffff;
        case 162:
        case 163: *size = 32; return 0xffff0000;
        default: return mGraphicText::kDefaultColor;
    }
}

}  // namespace

// A null text becomes an empty one, which Draw and screen_box both skip.
mGraphicText::mGraphicText(int code, float x, float y, const char* text)
    : mGraphicText(code, x, y, std::string(text ? text : "")) {}

mGraphicText::mGraphicText(int code, float x, float y, const std::string& text)
    : size(16), alignment(GRAPHICS_TEXT_ALIGN_CENTER) {
    init(code, x, y, text);
    // Has to follow the initialiser list: the size of 16 set there stands unless the code brings
    // its own.
    colour = default_color(code, &size);
}

mGraphicText::mGraphicText(int code, float x, float y, const char* text, unsigned int colour,
                           unsigned int size, GRAPHICS_TEXT_ALIGNMENT alignment)
    : mGraphicText(code, x, y, std::string(text ? text : ""), colour, size, alignment) {}

mGraphicText::mGraphicText(int code, float x, float y, const std::string& text, unsigned int colour,
                           unsigned int size, GRAPHICS_TEXT_ALIGNMENT alignment)
    : colour(colour), size(size), alignment(alignment) {
    init(code, x, y, text);
}

void mGraphicText::init(int c, float px, float py, const std::string& t) {
    take_new_id();
    code = c;
    x = px;
    y = py;
    set_text(t);
}

// Clearing wtext first means a failed conversion leaves it empty, which is the sign for the
// drawing methods to use the bytes instead.
void mGraphicText::set_text(const std::string& t) {
    text = t;
    wtext.clear();
    wchar_t* wide = nullptr;
    if (ConvertStringA2W(text.c_str(), &wide) > 0) wtext = wide;
    // Reached on failure as well; wide is then still null unless the converter set it, and free
    // accepts null.
    std::free(wide);
}

// Goes through the copy constructor, so init does not run for the copy. The caller owns the
// result.
mGraphicComponent* mGraphicText::Clone() const { return new mGraphicText(*this); }

bool mGraphicText::scene_position(tag_mpoint* out) const {
    if (code != kDeviceTextCode) return chart_point_in_view(x, y, out);
    *out = {0, 0, 0};
    // Page texts hold pixels, cut to whole ones here and taken back to a scene point on the near
    // plane. A result other than 0 counts as no position, and Draw then shows nothing.
    return convertCoordDev2Image(static_cast<int>(x), static_cast<int>(y), &out->x, &out->y,
                                 &out->z, PICKINGRAY_NEAR_PLANE, 0) == 0;
}

// A note (a typhoon's name and track, an analyst's remark) stands on an outline of the other
// lightness a pixel about its glyphs, readable over the isobars and plots beneath it.
void mGraphicText::draw_note_outline(const tag_mpoint& p, float offset) const {
    // One pixel is 1 / k scene units: at k = 50 the copies are shifted by 0.02 each way. The
    // negated test also turns away a NaN.
    const float k = device_pixels_per_unit(p);
    if (!(k > 0)) return;
    // The outline is chosen against the colour really shown, so highlighting a note can switch it
    // between dark and white.
    const unsigned int shown = highlight_status ? highlight_color : colour;
    if (is_light(shown)) mgral::foregroundColor4f(0.1f, 0.1f, 0.1f, 0.9f);
    else mgral::foregroundColor4f(1, 1, 1, 0.9f);
    // Four copies, one toward each diagonal. They leave the outline colour current, so the caller
    // has to select the text colour again before drawing the text itself.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            if (!wtext.empty())
                drawString(wtext.c_str(), p.x + sx / k, p.y + sy / k, offset, 0, 0, 1);
            else drawString(text.c_str(), p.x + sx / k, p.y + sy / k, offset, 0, 0, 1);
        }
}

void mGraphicText::Draw() {
    tag_mpoint p;
    if (text.empty() || !scene_position(&p)) return;
    // The shift is a fraction of the text's own width: 0 starts at the point, -1 ends there and
    // -0.5 centres on it.
    float offset = alignment == GRAPHICS_TEXT_ALIGN_LEFT    ? 0.0f
                   : alignment == GRAPHICS_TEXT_ALIGN_RIGHT ? -1.0f
                                                            : -0.5f;
    // For codes 158 and 250 the highlight colour is not applied here either.
    if (!keeps_current_color(code)) chart_select_color(highlight_status ? highlight_color : colour);
    int font = mgral::getFont();
    // Nothing returns between this and the matching reset at the end, so the bigger font does not
    // leak into later texts.
    if (size > 30) mgral::setFont(font + 3);
    const bool note = code == kNoteCode;
    if (note && dimension == GRAPHICS_2D_PLANE) {
        draw_note_outline(p, offset);
        chart_select_color(highlight_status ? highlight_color : colour);
    }
    if (dimension == GRAPHICS_2D_PLANE) {
        if (!wtext.empty()) drawString(wtext.c_str(), p.x, p.y, offset, 0, 0, 1);
        else drawString(text.c_str(), p.x, p.y, offset, 0, 0, 1);
    } else {
        tag_mpoint at[4];
        // When outline_points yields no points the note is still drawn, just without its outline.
        if (note && outline_points(p, at)) {
            select_outline_colour(highlight_status ? highlight_color : colour, 0.9f);
            for (const tag_mpoint& q : at) draw_scene_text(q, offset);
            chart_select_color(highlight_status ? highlight_color : colour);
        }
        draw_scene_text(p, offset);
    }
    if (size > 30) mgral::setFont(font);
}

// In the box or on the globe at the scene point p.
void mGraphicText::draw_scene_text(const tag_mpoint& p, float offset) const {
    const wchar_t* wide = wtext.empty() ? nullptr : wtext.c_str();
    const char* narrow = text.c_str();
    if (code == kDeviceTextCode) {
        // A page text faces the screen in the 3D views, as other screen-fixed texts do.
        if (wide) mgral::drawString3ti(wide, p.x, p.y, p.z, offset, 0, 0, 0, 0, 0, 0.025f, scale);
        else mgral::drawString3ti(narrow, p.x, p.y, p.z, offset, 0, 0, 0, 0, 0, 0.025f, scale);
    } else if (dimension == GRAPHICS_3D_CUBE) {
        if (wide) drawString3dcube(wide, p.x, p.y, p.z, offset, 0, 0, 0, 0, 0, 1);
        else drawString3dcube(narrow, p.x, p.y, p.z, offset, 0, 0, 0, 0, 0, 1);
    } else {
        if (wide) drawString3dsphere(wide, p.x, p.y, p.z, offset, 0, 0, p.x, p.y, p.z, 0.6f);
        else drawString3dsphere(narrow, p.x, p.y, p.z, offset, 0, 0, p.x, p.y, p.z, 0.6f);
    }
}

bool mGraphicText::screen_box(mScreenBox* box) const {
    if (text.empty()) return false;
    float dx = x, dy = y;
    if (code != kDeviceTextCode && !world_to_device(x, y, &dx, &dy)) return false;
    // Pixels of the flat chart's 16-point text: 7.5 a narrow character, 13 a wide one, 13 high;
    // scene texts are about a half larger, the big font twice.
    float width = 0;
    // Without a wide form the bytes are counted, so a two-byte character weighs 15 pixels rather
    // than 13.
    if (!wtext.empty())
        for (wchar_t c : wtext) width += c < 0x100 ? 7.5f : 13.0f;
    else width = 7.5f * static_cast<float>(text.size());
    float grow = size > 30 ? 2.0f : 1.0f;
    if (dimension != GRAPHICS_2D_PLANE && code != kDeviceTextCode) grow *= 1.4f;
    width *= grow;
    const float height = 13 * grow;
    const float left = alignment == GRAPHICS_TEXT_ALIGN_LEFT    ? 0.0f
                       : alignment == GRAPHICS_TEXT_ALIGN_RIGHT ? -width
                                                                : -0.5f * width;
    *box = {dx + left, dy - height, dx + left + width, dy + 0.25f * height};
    return true;
}

bool mGraphicText::PointOnObject(float px, float py, float tol) const {
    float s = scale;
    float n = static_cast<float>(text.size());
    return px >= x - 0.8f / s - tol && px <= x + 1.6f * n / s + tol && py >= y - 1.0f / s - tol &&
           py <= y + 1.0f / s + tol;
}

// The shift is in the unit of x and y: degrees, or device pixels for kDeviceTextCode.
void mGraphicText::OffsetPosition(float dx, float dy, float) {
    x += dx;
    y += dy;
}
