/*
 * Keeps a chart line as longitudes and latitudes and draws it in the style its code calls for.
 * Both constructors settle the style and then hand the points to init. Draw sets colour, width and
 * line style, lets DrawLineSymbol pick the routine for the code, and then puts the line state
 * back. Hit testing and moving work directly on the stored coordinates, so neither depends on the
 * current view.
 */
#include "graphics/chart/mGraphicLinestrip.h"

#include <algorithm>

#include "graphics/chart/mLineView.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mGeometry.h"
#include "util/mGlobe.h"

namespace {

struct DefaultStyle {
    unsigned int colour;
    int width;
};

// Colours are packed 0xAARRGGBB. For example, code 141 gives an opaque brown line of width 4,
// while a code not listed gets kDefaultColor and width 2.
DefaultStyle default_style(int code) {
    switch (code) {
        case 141:
        case 225: return {0xFFA52A2A, 4};
        case 142:
        case 143:
        case 148:
        case 149:
        case 207:
        case 219: return {0xFFFF0000, 2};
        case 144:
        case 145:
        case 208:
        case 220: return {0xFF0000FF, 2};
        case 146:
        case 147:
        case 151: return {0xFF00FF00, 2};
        case 150:
        case 156: return {0xFFFF00FF, 2};
        case 210:
        case 222: return {0xFFFFFF00, 2};
        default: return {mGraphicLinestrip::kDefaultColor, 2};
    }
}

}  // namespace

mGraphicLinestrip::mGraphicLinestrip(int c, int count, const float* lon, const float* lat)
    : line_style(0) {
    DefaultStyle s = default_style(c);
    colour = s.colour;
    line_width = s.width;
    init(c, count, lon, lat);
}

mGraphicLinestrip::mGraphicLinestrip(int c, int count, const float* lon, const float* lat,
                                     unsigned int col, int width, int style)
    : colour(col), line_width(width), line_style(style) {
    init(c, count, lon, lat);
}

void mGraphicLinestrip::init(int c, int count, const float* lon, const float* lat) {
    code = c;
    // A null array or a count of zero or less leaves an empty line. Both vectors then take exactly
    // point_count values, and the index loops rely on this match.
    point_count = (count > 0 && lon && lat) ? count : 0;
    longitudes.assign(lon, lon + point_count);
    latitudes.assign(lat, lat + point_count);
    take_new_id();
}

mGraphicComponent* mGraphicLinestrip::Clone() const { return new mGraphicLinestrip(*this); }

void mGraphicLinestrip::Draw() {
    // A line coloured by a contour entry may carry the table's colour 0, which
    // stands for the theme's ink, as it does for contour lines.
    unsigned int c = highlight_status ? highlight_color : colour;
    if (c == 0) c = theme ? 0xff000000 : 0xffffffff;
    float r, g, b;
    mcolor_get_norm_component(c, r, g, b);
    mgral::foregroundColor3f(r, g, b);
    // The width in force is remembered here so that the caller gets it back after the symbol is
    // drawn.
    float width = mgral::getLineWidth();
    mgral::setLineWidth(static_cast<float>(line_width));
    // Only the low 16 bits of the style reach the pattern: 0x1F0F0 is passed as 0xF0F0. Style 0
    // leaves the line style as it was.
    if (line_style != 0) mgral::setLineStyle(2, static_cast<unsigned short>(line_style & 0xFFFF));
    DrawLineSymbol(code);
    if (code == 148) draw_label_35c();
    mgral::setLineWidth(width);
    // The line style is reset to 0, 0 and not to a saved value, so a style set before Draw does
    // not survive it.
    mgral::setLineStyle(0, 0);
}

// The text hangs on the first point alone. If the flat or box projection cannot place that point,
// the label is left out even when the rest of the line is visible.
void mGraphicLinestrip::draw_label_35c() {
    if (point_count < 1) return;
    const char* text = "35C";
    float lon = longitudes[0], lat = latitudes[0];
    if (dimension == GRAPHICS_2D_PLANE) {
        float x, y;
        if (project_world2image(hMP, x, y, 1, lon, lat) != 0) return;
        drawString(text, x, y, 0.5f, -0.2f, 0, 1);
    } else if (dimension == GRAPHICS_3D_CUBE) {
        float x, y;
        if (project_world2image(hMP3d, x, y, 1, lon, lat) != 0) return;
        drawString3dcube(text, x, -y, 0.01f, 0.5f, -0.2f, 0, 0, 0, 0, 0.75f);
    } else {
        float x, y, z;
        geographic2cardisian(sphere_radius * 1.01f, lon, lat, &x, &y, &z);
        drawString3dsphere(text, x, y, z, 0.5f, -0.2f, 0, x, y, z, 0.75f);
    }
}

// Several codes share a routine and differ only in the flag passed: 146 and 237 pass true to
// DrawArrow, 236 passes false. A code without a case draws nothing, so a new code needs an entry
// here as well as any default style.
void mGraphicLinestrip::DrawLineSymbol(int c) {
    const int n = point_count;
    const float* lon = longitudes.data();
    const float* lat = latitudes.data();
    switch (c) {
        case 141:
        case 150:
        case 156:
        case 201:
        case 202:
        case 203:
        case 204:
        case 206:
        case 209:
        case 213:
        case 214:
        case 215:
        case 221:
        case 225:
        case 226:
        case 227:
        case 235:
        case 245:
        case 246:
        case 247: DrawLine(n, lon, lat); break;
        case 142:
        case 143:
        case 144:
        case 145:
        case 207:
        case 208:
        case 210:
        case 219:
        case 220:
        case 222: DrawFront(c, n, lon, lat); break;
        case 146:
        case 237: DrawArrow(n, lon, lat, true); break;
        case 236: DrawArrow(n, lon, lat, false); break;
        case 147:
        case 238: DrawDoubleline(n, lon, lat, false); break;
        case 228: DrawDoubleline(n, lon, lat, true); break;
        case 148: DrawTemp35c(n, lon, lat); break;
        case 149: DrawFrostline(n, lon, lat); break;
        case 151: DrawFilledArea(n, lon, lat); break;
        case 205: DrawSineWave(n, lon, lat); break;
        case 216: DrawLineWithSymbols(n, lon, lat, 1, true); break;
        case 217:
        case 218: DrawBars(n, lon, lat); break;
        case 239: DrawDryline(n, lon, lat, colour); break;
        case 240: DrawConvergence(n, lon, lat, colour); break;
        case 241: DrawLineWithSymbols(n, lon, lat, 0, false); break;
        case 242: DrawLineWithSymbols(n, lon, lat, 0, true); break;
        case 243: DrawLineWithSymbols(n, lon, lat, 5, false); break;
        case 244: DrawTempTrough(n, lon, lat, colour); break;
        case 248: DrawJetCore(n, lon, lat, colour); break;
        default: break;
    }
}

void mGraphicLinestrip::DrawLine(int count, const float* lon, const float* lat) {
    std::vector<tag_mpoint> points = mLineView().plain(count, lon, lat);
    // The view may give back fewer points than it was handed, so the test is on the result and not
    // on count.
    if (points.size() < 2) return;
    mgral::drawGeometricObject(3, points.data(), static_cast<int>(points.size()));
}

bool mGraphicLinestrip::PointOnObject(float lon, float lat, float tolerance) const {
    // Tests each segment between neighbouring points and stops at the first hit. An empty line or
    // a single point has no segment and is never hit. The tolerance is in the units of the
    // coordinates, unlike the pixel distance used for picking on screen.
    for (int i = 0; i + 1 < point_count; ++i) {
        if (p2l(longitudes[i], latitudes[i], longitudes[i + 1], latitudes[i + 1], lon, lat,
                tolerance))
            return true;
    }
    return false;
}

// Adds the shift to every point without wrapping or clamping: longitude 179 moved by 5 becomes
// 184. The third argument is ignored, and point_count stays valid because no point is added or
// removed.
void mGraphicLinestrip::OffsetPosition(float dx, float dy, float) {
    for (float& v : longitudes) v += dx;
    for (float& v : latitudes) v += dy;
}

void DrawBaseline(const tag_mpointex* points, int count) {
    // Fewer than two points make no line, so nothing is drawn.
    if (count >= 2) draw_points(3, points, count);
}
