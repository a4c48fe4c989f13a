/*
 * Finds places for labels on screen without overlap, and turns drawn or geographic points into
 * device pixels. world_to_device projects a longitude and latitude, then hands the result to
 * drawn_point_to_device, which drops points on the globe's far side. walk_label_places steps along
 * a line of screen points and offers spots to a callback, which decides whether a label goes
 * there. mLabelPlacer keeps its boxes in a vector and their indices in a grid of buckets, so both
 * must change together. The conversions read the current view's shared state, so a result holds
 * only until the view changes.
 */
#include "graphics/mLabelPlacer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mGlobe.h"

mScreenBox centred_box(float x, float y, float w, float h) {
    return {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

int count_overlapping_pairs(const std::vector<mScreenBox>& boxes) {
    int n = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].overlaps(boxes[j])) ++n;
    return n;
}

// A bucket of 1 pixel or less, or NaN, becomes 1, so the divisions by bucket stay defined.
mLabelPlacer::mLabelPlacer(float b) : bucket(b > 1 ? b : 1) {}

// Overlapping boxes share at least one cell, because store files a box under each cell it spans,
// so searching b's own cells is enough. With 64-pixel buckets a box from x 60 to 130 spans columns
// 0 to 2. Boxes that merely touch at an edge do not overlap.
bool mLabelPlacer::fits(const mScreenBox& b) const {
    // Floor puts x = -10 in column -1, where a plain cast would fold it into column 0.
    const int i0 = int(std::floor(b.x0 / bucket)), i1 = int(std::floor(b.x1 / bucket));
    const int j0 = int(std::floor(b.y0 / bucket)), j1 = int(std::floor(b.y1 / bucket));
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            auto it = buckets.find(key(i, j));
            if (it == buckets.end()) continue;
            for (int k : it->second)
                if (boxes[k].overlaps(b)) return false;
        }
    return true;
}

namespace {

// A box larger than the screen many times over would fill the table.
bool storable(const mScreenBox& b) {
    // A NaN or infinite edge has no valid conversion to int, so it is refused before place or take
    // computes a cell.
    return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) &&
           std::isfinite(b.y1) && b.x1 - b.x0 <= 1e5f && b.y1 - b.y0 <= 1e5f;
}

}  // namespace

bool mLabelPlacer::place(const mScreenBox& b) {
    if (!storable(b) || !fits(b)) return false;
    store(b);
    return true;
}

// A box that storable refuses is dropped silently, so placed() can hold fewer boxes than were
// given.
void mLabelPlacer::take(const mScreenBox& b) {
    if (storable(b)) store(b);
}

// Makes no overlap test: place has done so already and take does without. The index is read before
// the push, so it names the new box.
void mLabelPlacer::store(const mScreenBox& b) {
    const int index = static_cast<int>(boxes.size());
    boxes.push_back(b);
    const int i0 = int(std::floor(b.x0 / bucket)), i1 = int(std::floor(b.x1 / bucket));
    const int j0 = int(std::floor(b.y0 / bucket)), j1 = int(std::floor(b.y1 / bucket));
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) buckets[key(i, j)].push_back(index);
}

// Buckets hold indices into boxes, so emptying boxes alone would leave fits reading entries that
// no longer exist.
void mLabelPlacer::clear() {
    boxes.clear();
    buckets.clear();
}

mViewSignature mViewSignature::current() {
    mViewSignature s;
    // operator== compares raw bytes, while values[10], values[11] and, without a toolkit instance,
    // the viewport are not filled below; zeroing makes them equal from call to call.
    std::memset(&s, 0, sizeof s);
    s.values[0] = static_cast<float>(mGraphicComponent::dimension);
    s.values[1] = mGraphicComponent::scale;
    s.values[2] = mGraphicComponent::offsetx;
    s.values[3] = mGraphicComponent::offsety;
    s.values[4] = mGraphicComponent::offsetz;
    for (int i = 0; i < 4; ++i) s.values[5 + i] = mGraphicComponent::quaterion[i];
    s.values[9] = mGraphicComponent::sphere_radius;
    if (mgral::_instance) mgral::getViewport(s.viewport);
    return s;
}

bool mViewSignature::operator==(const mViewSignature& o) const {
    return std::memcmp(values, o.values, sizeof values) == 0 &&
           std::memcmp(viewport, o.viewport, sizeof viewport) == 0;
}

namespace {

void model_to_view(const tag_mpoint& p, float* v) {
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
    v[3] = 1.0f;
    mgral::convertCoordModel2World(v);
    mgral::convertCoordWorld2View(v);
}

// The eye sits at the view's origin: a surface point faces it when the outward normal there
// points towards the eye. Points past the limb, seen edge on, count as hidden.
bool faces_viewer(const tag_mpoint& p) {
    float a[4], b[4];
    model_to_view(p, a);
    // Pushing p 5% away from the model's origin gives the outward direction, which relies on the
    // globe being centred there.
    model_to_view({p.x * 1.05f, p.y * 1.05f, p.z * 1.05f}, b);
    const float outward[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float towards_eye = -(outward[0] * a[0] + outward[1] * a[1] + outward[2] * a[2]);
    const float n =
        std::sqrt(outward[0] * outward[0] + outward[1] * outward[1] + outward[2] * outward[2]);
    const float d = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // The cosine between normal and eye direction must exceed 0.02, about 89 degrees. With a = (0,
    // 0, -4) and outward = (0, 0, 0.05), towards_eye is 0.2 against a limit of 0.004, so the point
    // shows.
    return n > 0 && d > 0 && towards_eye > 0.02f * n * d;
}

}  // namespace

bool drawn_point_to_device(const tag_mpoint& p, float* dx, float* dy) {
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return false;
    int x = 0, y = 0;
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE:
            mGraphicComponent::convertCoordImage2Dev(p.x, p.y, 0, &x, &y);
            break;
        case GRAPHICS_3D_CUBE:
            mGraphicComponent::convertCoordImage2Dev(p.x, -p.y, p.z, &x, &y);
            break;
        default:
            if (!faces_viewer(p)) return false;
            mGraphicComponent::convertCoordImage2Dev(p.x, p.y, p.z, &x, &y);
            break;
    }
    *dx = static_cast<float>(x);
    *dy = static_cast<float>(y);
    return true;
}

bool world_to_device(float lon, float lat, float* dx, float* dy) {
    tag_mpoint p{0, 0, 0};
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE:
            if (project_world2image(hMP, p.x, p.y, 1, lon, lat) != 0) return false;
            break;
        case GRAPHICS_3D_CUBE:
            if (project_world2image(hMP3d, p.x, p.y, 1, lon, lat) != 0) return false;
            // Box coordinates have y up; drawn_point_to_device flips the sign back before
            // converting.
            p.y = -p.y;
            break;
        default:
            geographic2cardisian(mGraphicComponent::sphere_radius, lon, lat, &p.x, &p.y, &p.z);
            break;
    }
    return drawn_point_to_device(p, dx, dy);
}

namespace {

// Device pixels per toolkit unit (the toolkit's plane lies at distance 1 before the eye).
float pixels_per_toolkit_unit() {
    int vp[4] = {0, 0, 0, 0};
    mgral::getViewport(vp);
    float ax, ay, bx, by;
    mgral::convertCoordDev2Toolkit(0, 0, &ax, &ay);
    mgral::convertCoordDev2Toolkit(vp[2], vp[3], &bx, &by);
    return bx != ax ? std::fabs(float(vp[2]) / (bx - ax)) : 0.0f;
}

// View units per drawn unit: the model transform scales alike in every direction.
float view_units_per_unit(const tag_mpoint& p) {
    // The step grows with the coordinates so that float rounding does not swallow it: 0.5 at (300,
    // 200, 0), never below 0.001.
    const float step = 1e-3f * std::max(1.0f, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
    float a[4], b[4];
    model_to_view(p, a);
    model_to_view({p.x + step, p.y, p.z}, b);
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                     (b[2] - a[2]) * (b[2] - a[2])) /
           step;
}

}  // namespace

// A facing text's size follows its distance from the eye alone, not the slant of the surface
// under it: measured across the line of sight at p's depth.
float device_pixels_per_unit(const tag_mpoint& p) {
    float x0, y0;
    if (!drawn_point_to_device(p, &x0, &y0)) return 0;
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
        float x1, y1;
        if (!drawn_point_to_device({p.x + 1, p.y, p.z}, &x1, &y1)) return 0;
        return std::hypot(x1 - x0, y1 - y0);
    }
    float v[4];
    model_to_view(p, v);
    if (!(v[2] < 0)) return 0;  // at or behind the eye
    // Perspective divides by depth: 2 view units per unit, 500 pixels per toolkit unit and a depth
    // of 4 give 250 pixels.
    const float k = view_units_per_unit(p) * pixels_per_toolkit_unit() / -v[2];
    return std::isfinite(k) ? k : 0;
}

bool device_point_on_globe(float dx, float dy) {
    int vp[4] = {0, 0, 0, 0};
    mgral::getViewport(vp);
    if (vp[2] <= 0 || vp[3] <= 0) return false;
    float ax, ay, bx, by;  // toolkit coordinates follow device pixels linearly
    mgral::convertCoordDev2Toolkit(0, 0, &ax, &ay);
    mgral::convertCoordDev2Toolkit(vp[2], vp[3], &bx, &by);
    const float d[3] = {ax + (bx - ax) * dx / float(vp[2]), ay + (by - ay) * dy / float(vp[3]),
                        -1.0f};
    // The eye ray d meets the sphere about c when c lies in front, within a radius of its line.
    tag_mpoint surface{0, 0, 0};
    // Any surface point serves to measure the radius in view space, where the view's scale is
    // already included.
    geographic2cardisian(mGraphicComponent::sphere_radius, 0, 0, &surface.x, &surface.y,
                         &surface.z);
    float c[4], e[4];
    model_to_view({0, 0, 0}, c);
    model_to_view(surface, e);
    const float r2 = (e[0] - c[0]) * (e[0] - c[0]) + (e[1] - c[1]) * (e[1] - c[1]) +
                     (e[2] - c[2]) * (e[2] - c[2]);
    const float along = c[0] * d[0] + c[1] * d[1] + c[2] * d[2];
    const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    // d is not of unit length, hence the division by dd. For c = (0, 0, -5) and d = (1, 0, -1) the
    // squared distance from centre to ray is 25 - 25 / 2 = 12.5, a miss for a radius of 1.
    return along > 0 && cc - along * along / dd <= r2;
}

mScreenBox viewport_area() {
    int vp[4] = {0, 0, 0, 0};
    if (mgral::_instance) mgral::getViewport(vp);
    // With these bounds walk_label_places clips no ordinary point and gets a jump limit of 1e30.
    if (vp[2] <= 0 || vp[3] <= 0) return {-1e30f, -1e30f, 1e30f, 1e30f};
    return {float(vp[0]), float(vp[1]), float(vp[0] + vp[2]), float(vp[1] + vp[3])};
}

// The limit is higher than in takes_dark_outline: components 0, 1, 0 score 0.587, which is not
// light here yet takes a dark outline there.
bool is_light(unsigned int argb) {
    float r, g, b;
    mcolor_get_norm_component(argb, r, g, b);
    return 0.299f * r + 0.587f * g + 0.114f * b > 0.6f;
}

bool takes_dark_outline(unsigned int argb) {
    float r, g, b;
    mcolor_get_norm_component(argb, r, g, b);
    return 0.299f * r + 0.587f * g + 0.114f * b > 0.35f;
}

void append_quad(const tag_mpoint* corners, std::vector<tag_mpoint>& nodes,
                 std::vector<unsigned int>& triangles) {
    // Taken before the insert, so the indices point at the new corners: with 8 nodes present they
    // are 8, 9, 10, 8, 10, 11. Corners must be given in order around the quad.
    const unsigned int base = static_cast<unsigned int>(nodes.size());
    nodes.insert(nodes.end(), corners, corners + 4);
    for (unsigned int k : {0u, 1u, 2u, 0u, 2u, 3u}) triangles.push_back(base + k);
}

void walk_label_places(const std::vector<mScreenPoint>& screen, float spacing, float min_length,
                       const std::function<bool(size_t i, float t, float x, float y)>& offer) {
    const mScreenBox area = viewport_area();
    const float jump = 0.5f * std::max(area.x1 - area.x0, area.y1 - area.y0);
    auto joined = [&screen, jump](size_t i, float* d) {
        const mScreenPoint &a = screen[i - 1], &b = screen[i];
        if (!a.placed || !b.placed) return false;
        *d = std::hypot(b.x - a.x, b.y - a.y);
        return *d <= jump;
    };
    // The length is summed over all unbroken stretches together, so min_length applies to the
    // whole line and not to each stretch.
    float total = 0, d = 0;
    for (size_t i = 1; i < screen.size(); ++i)
        if (joined(i, &d)) total += d;
    if (total < min_length) return;
    // With spacing 320, a line of 1000 pixels starts at 160 and one of 200 at 100. Spacing must be
    // above zero, or the inner loop would not advance.
    const float first = std::min(spacing * 0.5f, total * 0.5f);
    float run = first;
    for (size_t i = 1; i < screen.size(); ++i) {
        if (!joined(i, &d)) {
            run = first;
            continue;
        }
        const mScreenPoint &a = screen[i - 1], &b = screen[i];
        float along = 0;
        while (d - along >= run) {
            along += run;
            const float t = along / d;
            const float x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
            run = spacing;
            // A spot outside the viewport is not offered, yet it uses up a full step.
            if (!area.overlaps(centred_box(x, y, 1, 1))) continue;
            // A refusal at 160 with spacing 320 is tried again 48 pixels on, at 208.
            if (!offer(i, t, x, y)) run = spacing * 0.15f;
        }
        // The rest of the segment counts towards the next step: with run 160 and d 100, 60 pixels
        // remain to be walked.
        run -= d - along;
    }
}
