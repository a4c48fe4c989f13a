// The view-dependent overlays of the base map: scale bar, map scale and city labels.
#include <cmath>
#include <cstdio>

#include "graphics/layoutManager.h"
#include "map/core/mMapCities.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/mMapScaleBar.h"
#include "mgral/mgral.h"
#include "util/mGeometry.h"
#include "util/mGlobe.h"
#include "util/mSphereDistance.h"

namespace {

const double kPi = 3.14159265358979323846;

bool flat() { return mGraphicComponent::dimension == GRAPHICS_2D_PLANE; }
bool globe() { return mGraphicComponent::dimension == GRAPHICS_3D_SPHERE; }

}  // namespace

// Gives the drawing area in device pixels: the layout's canvas where a layout exists, otherwise
// the whole viewport as x, y, width and height. The scale bar code measures from this rectangle,
// so its origin need not be 0, 0.
tagLayoutRect mGraphicMap::frame() const {
    if (layout) return layout->GetActualCanvasRect();
    int vp[4] = {0, 0, 0, 0};
    mgral::getViewport(vp);
    return {vp[0], vp[1], vp[2], vp[3]};
}

// Turns a device pixel into longitude and latitude. The flat chart goes through image coordinates
// and the inverse projection; the box and the globe pick against list_ocean, so they fail while
// that list is 0 or when the pick returns an error. On false the outputs may not have been
// written, so callers have to test the result.
bool mGraphicMap::device_to_world(int x, int y, float* lon, float* lat) const {
    float ix = 0, iy = 0, iz = 0;
    if (flat()) {
        if (mGraphicComponent::convertCoordDev2Image(x, y, &ix, &iy, nullptr,
                                                     PICKINGRAY_SCENE_OBJECT, 0) != 0)
            return false;
        return project_image2world(hMP, *lon, *lat, 1, ix, iy) == 0;
    }
    if (!list_ocean || mGraphicComponent::convertCoordDev2Image(
                           x, y, &ix, &iy, &iz, PICKINGRAY_SCENE_OBJECT, list_ocean) != 0)
        return false;
    // Undoes the sign flip that draw_cities applies when it puts projected points into the box as
    // -y.
    if (!globe()) return project_image2world(hMP3d, *lon, *lat, 1, ix, -iy) == 0;
    float radius = 0;
    cardisian2geographic(ix, iy, iz, &radius, lon, lat);
    return true;
}

namespace {

const int kScaleBarRoom = 140;  // pixels left of the bar's right end that labels leave free

// A box of device pixels filled in a colour, mostly covering what lies beneath.
void fill_device_box(int left, int top, int right, int bottom, unsigned int argb) {
    const int corners[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    tag_mpoint pts[4];
    for (int k = 0; k < 4; ++k)
        mGraphicComponent::convertCoordDev2Image(corners[k][0], corners[k][1], &pts[k].x, &pts[k].y,
                                                 &pts[k].z, PICKINGRAY_NEAR_PLANE, 0);
    // Red, green and blue are taken from bits 16, 8 and 0, and the colour's own top byte is
    // ignored in favour of a fixed opacity. For 0xff336699 this gives 0.2, 0.4, 0.6 at 0.85.
    mgral::foregroundColor4f(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
                             (argb & 0xff) / 255.0f, 0.85f);
    mgral::drawGeometricObject(7, pts, 4);
}

}  // namespace

// Above the inset, which only the flat chart draws.
int mGraphicMap::scale_bar_top(const tagLayoutRect& f) {
    // The same 66 pixels appear in scale_bar_area and must change together with it. An inset
    // without lines is built first, before its height is read.
    int top = f.y + f.height - 66;
    if (param.ShowChinaSouthSea && flat()) {
        if (inset_map.drawn_lines.empty()) init_southsea();
        top -= inset_height;
    }
    return top;
}

// The area labels must avoid, matching the box that draw_scale fills: 20 pixels above the bar, and
// 12 below its top, being the bar's 6 plus a margin of 6. In an 800 x 600 frame at 0, 0 without
// the inset it spans 600 to 746 across and 514 to 546 down. With the scale switched off it is an
// empty box.
mScreenBox mGraphicMap::scale_bar_area() const {
    if (!param.ShowScale) return {0, 0, 0, 0};
    const tagLayoutRect f = frame();
    const float right = float(f.x + f.width - 60), top = float(f.y + f.height - 66);
    const float raised = param.ShowChinaSouthSea && flat() ? float(inset_height) : 0;
    return {right - kScaleBarRoom, top - raised - 20, right + 6, top - raised + 12};
}

// Measures the ground distance under 120 pixels right of the frame's centre, lets
// scale_bar_length_of choose the bar's length from it, then converts that length back to pixels.
// The chosen length is stored even when show is false; if either point misses the map, the stored
// one stays as it was.
void mGraphicMap::draw_scale(bool show) {
    tagLayoutRect f = frame();
    int cx = f.x + f.width / 2, cy = f.y + f.height / 2;
    float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    if (!device_to_world(cx, cy, &lon1, &lat1) || !device_to_world(cx + 120, cy, &lon2, &lat2))
        return;
    int n = 0;
    float length = scale_bar_length_of(sphere_dist(lon1, lat1, lon2, lat2), &n);
    scale_bar_length = length;
    if (!show || length <= 0) return;

    wchar_t label[16];
    scale_bar_label(length, n, label, 16);
    // A degree of longitude shrinks with the cosine of the latitude, from 111321.4 metres at the
    // equator. At 60 degrees a bar of 1000000 metres therefore spans about 17.97 degrees. Close to
    // a pole the cosine nears zero and the division would blow up, so no bar is drawn.
    double c = std::cos(lat1 * kPi / 180.0);
    if (c < 1e-6) return;
    float lon3 = float(lon1 + length / c / 111321.4);
    int pixels =
        int(std::sqrt(double(mGraphicComponent::computeDeviceDistanceSqr(lon1, lat1, lon3, lat1))) +
            0.5);
    // The right end is fixed and the bar grows to the left, which is why the label, starting at
    // the left end, moves with the length.
    int right = f.x + f.width - 60, left = right - pixels;
    const int top = scale_bar_top(f), bottom = top + 6;
    int corners[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    tag_mpoint pts[4];
    for (int k = 0; k < 4; ++k)
        mGraphicComponent::convertCoordDev2Image(corners[k][0], corners[k][1], &pts[k].x, &pts[k].y,
                                                 &pts[k].z, PICKINGRAY_NEAR_PLANE, 0);

    const tagMapColor& col = *GetCurrentMapColor();
    // The bar and its label stand on a box of the land's colour, over whatever the layers drew
    // there; labels keep clear of the widest bar's box (scale_bar_area). In the box and on
    // the globe all of it lies on the near plane, drawn in this order without depth test.
    const bool depth = mgral::depthTestEnabled();
    // The earlier depth state is put back after the label, in the other branch on flat(); both
    // tests must stay alike, or the setting leaks into later drawing.
    if (!flat()) mgral::enableDepthTest(false);
    fill_device_box(left - 6, top - 20, right + 6, bottom + 6, col.LandFill);
    set_color(col.LandFill);
    mgral::drawGeometricObject(7, pts, 4);
    set_color(col.LandBorder);
    mgral::setLineWidth(1);
    mgral::drawGeometricObject(2, pts, 4);

    // Grey on the globe; on the flat and box charts black, white over the
    // Operation theme's dark sea (as the inset's border).
    if (globe()) mgral::foregroundColor3f(0.5f, 0.5f, 0.5f);
    else if (mGraphicComponent::theme == GRAPHICS_THEME_OPERATION)
        mgral::foregroundColor3f(1, 1, 1);
    else mgral::foregroundColor3f(0, 0, 0);
    if (flat()) {
        if (mgral::_render_toolkit == 2)
            mGraphicComponent::drawString(label, pts[0].x, pts[0].y, 0, -2.0f, 0, 0.6f);
        else mGraphicComponent::drawString(label, pts[0].x, pts[0].y, 0, -0.5f, 0, 0.8f);
    } else {
        // Four pixels above the bar at any zoom, so that it stays on its box.
        tag_mpoint at;
        mGraphicComponent::convertCoordDev2Image(left, top - 4, &at.x, &at.y, &at.z,
                                                 PICKINGRAY_NEAR_PLANE, 0);
        mgral::drawString3ti(label, at.x, at.y, at.z, 0, 0, 0, 0, 0, 0, 0.025f,
                             mGraphicComponent::scale);
        mgral::enableDepthTest(depth);
    }
}

// Returns N of the scale 1:N, or 0 when either point is off the map. One centimetre of screen is
// dpi * 0.3937 pixels, rounded: 38 at 96 dpi. If those pixels cover 5000 metres, the factor of 100
// turns them into centimetres and the result is 500000.
float mGraphicMap::CalculateMapScale(int dpi, int width, int height) const {
    float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    int cx = width / 2, cy = height / 2;
    if (!device_to_world(cx, cy, &lon1, &lat1) ||
        !device_to_world(cx + int(dpi * 0.3937 + 0.5), cy, &lon2, &lat2))
        return 0;
    return float(sphere_dist(lon1, lat1, lon2, lat2) * 100.0);
}

// Returns indices into mMapCities, cached under the country and province they were chosen for.
// Without DrawInProvince the key is -1 and 0, which lets every city through. The key does not
// cover the outlines in country_map, so changing those requires clearing city_rows_valid. The
// reference is to the member itself, whose contents a later call with another filter replaces.
const std::vector<int>& mGraphicMap::shown_cities() {
    int country = param.DrawInProvince ? param.ShowCountry : -1;
    int province = param.DrawInProvince ? param.ShowProvince : 0;
    if (city_rows_valid && country == city_rows_country && province == city_rows_province)
        return city_rows;
    city_rows.clear();
    // The chosen province's outlines (longitude/latitude) for a province filter.
    std::vector<std::vector<double>> xs, ys;
    if (country > 0 && province > 0) {
        for (const auto& l : country_map.raw_lines) {
            // Fewer than three points enclose no area, so such a line cannot serve as an outline.
            if (l.kind != MAPLINE_PROVINCE || l.region != province || l.points.size() < 3) continue;
            xs.emplace_back();
            ys.emplace_back();
            for (const auto& p : l.points) {
                xs.back().push_back(p.x);
                ys.back().push_back(p.y);
            }
        }
    }
    for (int i = 0; i < MAP_CITY_COUNT; ++i) {
        const tagMapCity& c = mMapCities[i];
        if (country >= 0 && c.country != country) continue;
        // A province may consist of several outlines, and lying inside one of them is enough. When
        // no outline was found the test is skipped and the country alone decides.
        if (!xs.empty()) {
            bool inside = false;
            for (size_t k = 0; k < xs.size() && !inside; ++k)
                inside = pnpoly(int(xs[k].size()), xs[k].data(), ys[k].data(), c.lon, c.lat) != 0;
            if (!inside) continue;
        }
        city_rows.push_back(i);
    }
    city_rows_country = country;
    city_rows_province = province;
    city_rows_valid = true;
    return city_rows;
}

// Projects the chosen cities anew on each call, so a changed projection needs no rebuilding here.
// On the flat chart and in the box a city that the projection rejects is skipped and the rest
// still drawn.
void mGraphicMap::draw_cities() {
    unsigned int colour = GetCurrentMapColor()->City;
    bool wide = mGraphicComponent::use_chinese_charset;
    for (int i : shown_cities()) {
        const tagMapCity& c = mMapCities[i];
        float x = 0, y = 0, z = 0;
        set_color(colour);  // the city marks leave colours of their own
        if (flat()) {
            if (project_world2image(hMP, x, y, 1, c.lon, c.lat) != 0) continue;
            if (wide) mGraphicComponent::drawString(c.wname, x, y, 0.5f, -0.5f, 0, 1.0f);
            else mGraphicComponent::drawString(c.name, x, y, 0.5f, -0.5f, 0, 1.0f);
            mGraphicComponent::drawCity(c.kind, x, y);
        } else if (!globe()) {
            // Image y runs down while the box's y runs up, hence -y for both name and mark; the
            // height of 0.01 lifts them off the plane z = 0.
            if (project_world2image(hMP3d, x, y, 1, c.lon, c.lat) != 0) continue;
            if (wide)
                mGraphicComponent::drawString3dcube(c.wname, x, -y, 0.01f, 0.5f, 0, 0, 0, 0, 0,
                                                    1.0f);
            else
                mGraphicComponent::drawString3dcube(c.name, x, -y, 0.01f, 0.5f, 0, 0, 0, 0, 0,
                                                    1.0f);
            mGraphicComponent::drawCity3dcube(c.kind, x, -y, 0.01f);
        } else {
            // One percent above the sphere's radius, so that the surface does not cover the name
            // and the mark.
            geographic2cardisian(1.01f * mGraphicComponent::sphere_radius, c.lon, c.lat, &x, &y,
                                 &z);
            float size = mgral::_render_toolkit == 2 ? 0.5f : 1.0f;
            if (wide)
                mGraphicComponent::drawString3dsphere(c.wname, x, y, z, 0, 0, 0, x, y, z, size);
            else mGraphicComponent::drawString3dsphere(c.name, x, y, z, 0, 0, 0, x, y, z, size);
            mGraphicComponent::drawCity3dsphere(c.kind, x, y, z);
        }
    }
}
