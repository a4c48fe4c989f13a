// The graticule's numbers and the labels where the graticule meets the page frame. The
// numbers are placed when the view changes: each where its box stays on screen, clear of
// every number and label placed before and of its neighbour's line; the others are left out.
// They are smaller than isoline labels, in the graticule's tone and without a box, so that
// none reads as a contour value.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/mCanvasLabels.h"
#include "graphics/mLineLabels.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "util/mGeometry.h"
#include "util/mGlobe.h"

namespace {

const double kPi = 3.14159265358979323846;
const float kDigitWidth = 7.5f;  // pixels per character of font slot 2 on the flat chart
const float kCapHeight = 11;     // pixels
const float kGap = 6;            // pixels kept clear around a number
const float kFontEm = 21.3f;     // pixels of the 16-point font at 96 dpi, before scaling
const float kStep = 10;          // degrees between numbered lines
const float kSceneEm = 18;       // pixels of a scene text's em on screen
const float kFlatEm = 12.8f;     // pixels of the flat chart's em
const float kNumberSize = 0.8f;  // the numbers' size against the labels'

bool flat() { return mGraphicComponent::dimension == GRAPHICS_2D_PLANE; }
bool globe() { return mGraphicComponent::dimension == GRAPHICS_3D_SPHERE; }

// A meridian's longitude brought into -180..180 for its label.
int normalised_longitude(int lon) {
    lon %= 360;
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    return lon;
}

// "%dE", "%dW" or "%d" of a meridian; "%dN", "%dS" or "%d" of a parallel.
void tick_label(float value, bool meridian, char* out, int size) {
    int v = meridian ? normalised_longitude(int(value)) : int(value);
    if (v >= 1) std::snprintf(out, size, "%d%c", v, meridian ? 'E' : 'N');
    else if (v < 0) std::snprintf(out, size, "%d%c", -v, meridian ? 'W' : 'S');
    else std::snprintf(out, size, "%d", v);
}

// Degrees from the image's x axis (y down) to the parallel through lon, lat, turned by half a
// turn where needed so that a label along it reads left to right.
float parallel_angle(int handle, float lon, float lat) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (project_world2image(handle, x0, y0, 1, lon - 0.5f, lat) != 0 ||
        project_world2image(handle, x1, y1, 1, lon + 0.5f, lat) != 0)
        return 0;
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return 0;
    if (x0 == x1 && y0 == y1) return 0;
    float a = float(std::atan2(double(y1 - y0), double(x1 - x0)) * 180 / kPi);
    if (a > 90) a -= 180;
    if (a <= -90) a += 180;
    return a;
}

// The pen offsets of the flat chart's numbers in pixels: meridian numbers centred on their
// line (the halo breaks it there), parallel numbers ending at theirs; both above the parallel.
void flat_offsets(const char* text, bool meridian, float* ox, float* oy) {
    const float n = float(std::strlen(text));
    *ox = (meridian ? -4.0f * n : -8.0f * n) * kNumberSize;
    *oy = -10.0f * kNumberSize;
}

// The corners of a text of w x h pixels whose baseline starts at (x, y), turned by angle
// degrees as the flat chart's text is.
void text_corners(float x, float y, float w, float h, float angle, float out[4][2]) {
    const double a = angle * kPi / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const float gx[4] = {0, w, w, 0}, gy[4] = {0, 0, h, h};
    for (int k = 0; k < 4; ++k) {
        out[k][0] = x + c * gx[k] + s * gy[k];
        out[k][1] = y + s * gx[k] - c * gy[k];
    }
}

mScreenBox bounds_of(const float c[4][2]) {
    mScreenBox b{c[0][0], c[0][1], c[0][0], c[0][1]};
    for (int k = 1; k < 4; ++k) {
        b.x0 = std::min(b.x0, c[k][0]);
        b.x1 = std::max(b.x1, c[k][0]);
        b.y0 = std::min(b.y0, c[k][1]);
        b.y1 = std::max(b.y1, c[k][1]);
    }
    return b;
}

}  // namespace

// Tries one number: on screen, clear of its neighbour's line and of the numbers placed.
bool mGraphicMap::place_lonlat_number(tagGraticuleNumber& n, mLabelPlacer& placer) {
    float ax, ay, bx, by;
    if (!world_to_device(n.lon, n.lat, &ax, &ay)) return false;
    // The next line the number must keep off: the meridian east of it, the parallel above.
    const bool next = n.meridian ? world_to_device(n.lon + kStep, n.lat, &bx, &by)
                                 : world_to_device(n.lon, n.lat + kStep, &bx, &by);
    const float w = kDigitWidth * kNumberSize * float(std::strlen(n.text));
    const float h = kCapHeight * kNumberSize;
    const float room = next ? std::hypot(bx - ax, by - ay) : 1e9f;
    if (room < (n.meridian ? w / 2 : h + 10) + kGap) return false;

    float corners[4][2];
    n.size = kNumberSize;
    n.angle = 0;
    if (flat()) {
        n.angle = parallel_angle(hMP, n.lon, n.lat);
        float ox, oy;
        flat_offsets(n.text, n.meridian, &ox, &oy);
        text_corners(ax + ox, ay + oy, w, h, n.angle, corners);
    } else {
        tag_mpoint p{0, 0, 0};
        if (globe()) {
            geographic2cardisian(1.01f * sphere_radius, n.lon, n.lat, &p.x, &p.y, &p.z);
        } else {
            if (project_world2image(hMP3d, p.x, p.y, 1, n.lon, n.lat) != 0) return false;
            p.y = -p.y;
        }
        const float k = device_pixels_per_unit(p);
        if (!(k > 0)) return false;
        // Scene texts face the viewer, sized by the view: as high on screen as the flat chart's.
        n.size = kNumberSize * kSceneEm * scale / (kFontEm * kFacingTextScale * k);
        // The scene text starts at its point, larger than the flat chart's.
        const float grow = kSceneEm / kFlatEm;
        text_corners(ax, ay, w * grow, h * grow, 0, corners);
    }
    n.box = bounds_of(corners);
    if (!viewport_area().grown(-2).contains(n.box)) return false;
    // On the globe a number stands on the disk: near the limb its box would reach past it.
    if (globe()) {
        const mScreenBox b = n.box.grown(2);
        for (float x : {b.x0, b.x1})
            for (float y : {b.y0, b.y1})
                if (!device_point_on_globe(x, y)) return false;
    }
    return placer.place(n.box.grown(kGap));
}

void mGraphicMap::place_lonlat_numbers() {
    graticule_numbers.clear();
    graticule_round = mCanvasLabels::round();
    mLabelPlacer& placer = mCanvasLabels::placer();
    auto consider = [&](const char* text, float lon, float lat, bool meridian) {
        tagGraticuleNumber n;
        std::snprintf(n.text, sizeof n.text, "%s", text);
        n.lon = lon;
        n.lat = lat;
        n.meridian = meridian;
        if (place_lonlat_number(n, placer)) graticule_numbers.push_back(n);
    };
    float sm = seam();
    int s = int(sm * 0.1f + (sm < 0 ? -0.5f : 0.5f)) * 10;
    int first = s <= 0 ? s : s - 360, last = s <= 0 ? s + 360 : s;
    char text[16];
    // The seam's meridian comes twice: numbered once.
    for (int L = first; L < last; L += 10) {
        std::snprintf(text, sizeof text, "%d", normalised_longitude(L));
        for (int lat : {0, 60, -60}) consider(text, float(L), float(lat), true);
    }
    for (int lat = -80; lat <= 80; lat += 10) {
        std::snprintf(text, sizeof text, "%d", lat);
        for (int lon : {0, 60, 120, 180, 240, 300}) consider(text, float(lon), float(lat), false);
    }
}

// Where a number is drawn in the box and on the globe; false when it has no place.
bool mGraphicMap::lonlat_scene_point(const tagGraticuleNumber& n, tag_mpoint* p) const {
    float x = 0, y = 0, z = 0;
    if (!globe()) {
        if (project_world2image(hMP3d, x, y, 1, n.lon, n.lat) != 0) return false;
        *p = {x, -y, 0.01f};
        return true;
    }
    geographic2cardisian(1.01f * mGraphicComponent::sphere_radius, n.lon, n.lat, &x, &y, &z);
    *p = {x, y, z};
    return true;
}

void mGraphicMap::draw_lonlat_label(const tagGraticuleNumber& n) {
    float x = 0, y = 0;
    tag_mpoint p;
    if (flat()) {
        if (project_world2image(hMP, x, y, 1, n.lon, n.lat) != 0) return;
        mGraphicComponent::drawString(n.text, x, y, n.meridian ? -0.5f : -1.0f, -1.0f, n.angle,
                                      n.size);
    } else if (lonlat_scene_point(n, &p)) {
        mgral::drawString3ti(n.text, p.x, p.y, p.z, 0, 0, 0, 0, 0, 0, n.size, scale);
    }
}

// Over imagery a number is outlined in the other lightness, a pixel about its glyphs (on the
// flat chart image units are pixels at scale 1; in the box and on the globe as line labels).
void mGraphicMap::draw_lonlat_outline(const tagGraticuleNumber& n, unsigned int colour) {
    float x = 0, y = 0;
    tag_mpoint p;
    if (!flat()) {
        if (lonlat_scene_point(n, &p)) draw_facing_outline(n.text, p, n.size, colour);
        return;
    }
    if (project_world2image(hMP, x, y, 1, n.lon, n.lat) != 0) return;
    if (is_light(colour)) mgral::foregroundColor4f(0.1f, 0.1f, 0.1f, 0.8f);
    else mgral::foregroundColor4f(1, 1, 1, 0.8f);
    const float step = 1.0f / std::max(1e-6f, scale);
    const float offsets[4][2] = {{step, 0}, {-step, 0}, {0, step}, {0, -step}};
    for (const auto& d : offsets)
        mGraphicComponent::drawString(n.text, x + d[0], y + d[1], n.meridian ? -0.5f : -1.0f, -1.0f,
                                      n.angle, n.size);
}

void mGraphicMap::draw_lonlat_number() {
    if (graticule_round != mCanvasLabels::round()) place_lonlat_numbers();
    const unsigned int colour = graticule_number_color(*GetCurrentMapColor());
    int savedFont = mgral::getFont();
    mgral::setFont(2);
    // Each pass in a draw or two: the numbers keep apart.
    if (DrawsImagery()) {
        mgral::beginTextBatch();
        for (const tagGraticuleNumber& n : graticule_numbers) draw_lonlat_outline(n, colour);
        mgral::endTextBatch();
    }
    set_color(colour);
    // Numbers on the far side were left out: none is cut by the globe's near side.
    if (globe()) mgral::enableDepthTest(false);
    mgral::beginTextBatch();
    for (const tagGraticuleNumber& n : graticule_numbers) draw_lonlat_label(n);
    mgral::endTextBatch();
    if (globe()) mgral::enableDepthTest(true);
    mgral::setFont(savedFont);
}

void mGraphicMap::DrawLonLatTicks(float left, float top, float right, float bottom) {
    if (!flat() || !param.ShowLonLatGrid) return;
    float bl[2], br[2], tl[2];
    mGraphicComponent::convertCoordDev2Image(int(left), int(bottom), &bl[0], &bl[1], nullptr,
                                             PICKINGRAY_SCENE_OBJECT, 0);
    mGraphicComponent::convertCoordDev2Image(int(right), int(bottom), &br[0], &br[1], nullptr,
                                             PICKINGRAY_SCENE_OBJECT, 0);
    mGraphicComponent::convertCoordDev2Image(int(left), int(top), &tl[0], &tl[1], nullptr,
                                             PICKINGRAY_SCENE_OBJECT, 0);
    mgral::foregroundColor3f(0, 0, 0);
    char text[16];
    for (const auto& line : world_map.grid_lines) {
        bool meridian = line.kind == MAPLINE_MERIDIAN;
        if (!meridian && line.kind != MAPLINE_PARALLEL) continue;
        // Bottom edge for meridians, left edge for parallels.
        const float* a = meridian ? bl : tl;
        const float* b = meridian ? br : bl;
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            const tag_mappoint& p = line.points[i];
            const tag_mappoint& q = line.points[i + 1];
            double x = 0, y = 0;
            if (!lineseg_intersect(p.x, p.y, q.x, q.y, a[0], a[1], b[0], b[1], &x, &y)) continue;
            tick_label(line.value, meridian, text, sizeof text);
            if (meridian)
                mGraphicComponent::drawString(text, float(x), float(y), -0.5f, 1.0f, 0, 1.0f);
            else mGraphicComponent::drawString(text, float(x), float(y), -1.0f, 0.5f, 0, 1.0f);
            break;
        }
    }
}
