// Coordinate conversions of mGraphicComponent between device pixels, the
// projected plane, the 3D box and the globe, and the visible geographic range.
#include <cmath>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mGeometry3D.h"
#include "util/mGlobe.h"
#include "util/mViewTransform.h"

namespace {

// Toolkits that draw through a view transform of their own.
bool toolkit_transforms() {
    return mgral::_instance && (mgral::_render_toolkit == 1 || mgral::_render_toolkit == 2);
}

// A geographic point placed in the current view.
void place_in_view(float lon, float lat, float* x, float* y, float* z) {
    *x = *y = *z = 0.0f;
    // Plane and box leave z at 0. The box result keeps the image sense of y; convertCoordImage2Dev
    // flips it, so it must not be negated here as well.
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE: project_world2image(hMP, *x, *y, 1, lon, lat); break;
        case GRAPHICS_3D_CUBE: project_world2image(hMP3d, *x, *y, 1, lon, lat); break;
        default: geographic2cardisian(mGraphicComponent::sphere_radius, lon, lat, x, y, z); break;
    }
}

// A device pixel back to longitude and latitude in the current view; false when it misses.
bool device_to_world(int dx, int dy, float* lon, float* lat) {
    // When the picking ray misses, lon and lat are left as the caller set them. In the plane the
    // conversion cannot fail, so only the projection's result decides.
    float x, y, z;
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE:
            mGraphicComponent::convertCoordDev2Image(dx, dy, &x, &y, nullptr,
                                                     PICKINGRAY_SCENE_OBJECT, 0);
            return project_image2world(hMP, *lon, *lat, 1, x, y) == 0;
        case GRAPHICS_3D_CUBE:
            if (mGraphicComponent::convertCoordDev2Image(dx, dy, &x, &y, &z,
                                                         PICKINGRAY_SCENE_OBJECT,
                                                         mGraphicComponent::hit_test_obj) != 0)
                return false;
            // The box scene holds y with the opposite sign of the projected image, so the hit is
            // flipped back before the inverse projection; convertCoordImage2Dev applies the same
            // flip on the way out.
            return project_image2world(hMP3d, *lon, *lat, 1, x, -y) == 0;
        default: {
            if (mGraphicComponent::convertCoordDev2Image(dx, dy, &x, &y, &z,
                                                         PICKINGRAY_SCENE_OBJECT,
                                                         mGraphicComponent::hit_test_obj) != 0)
                return false;
            float radius;
            cardisian2geographic(x, y, z, &radius, lon, lat);
            return true;
        }
    }
}

}  // namespace

// Projects the point and a second one a degree further north and measures how far the line between
// them leans. Image y runs down, so north straight up gives 0; a second point as far to the right
// as it is up gives atan2(-1, 1) = -45 degrees, returned as +45. If either projection fails the
// result is 0, meaning no correction.
float mGraphicComponent::compute_wind_delta(float lon, float lat) {
    if (dimension == GRAPHICS_3D_SPHERE) return 0.0f;
    int handle = dimension == GRAPHICS_2D_PLANE ? hMP : hMP3d;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (project_world2image(handle, x0, y0, 1, lon, lat) != 0 ||
        project_world2image(handle, x1, y1, 1, lon, lat + 1) != 0)
        return 0.0f;
    return static_cast<float>(std::atan2(x0 - x1, y0 - y1) * -180.0 / M_PI);
}

int mGraphicComponent::convertCoordDev2Image(int x, int y, float* ix, float* iy, float* iz,
                                             PICKINGRAY_OBJECT kind, unsigned int object) {
    float tx = 0.0f, ty = 0.0f;
    mgral::convertCoordDev2Toolkit(x, y, &tx, &ty);
    // A null iz selects the flat conversion even in a 3D view, so 3D callers must pass all three
    // pointers to get a picked point.
    if (dimension == GRAPHICS_2D_PLANE || !iz) {
        if (toolkit_transforms()) {
            convert_coordinate_gl2im(tx, ty, ix, iy, offsetx, offsety, scale);
        } else {
            *ix = tx;
            *iy = ty;
        }
        if (iz) *iz = 0.0f;
        return 0;
    }
    // The hit comes back homogeneous and is divided by its fourth component; a zero there has no
    // finite position and counts as a miss. On -1 the outputs are not written.
    if (kind == PICKINGRAY_SCENE_OBJECT) {
        float ray[4] = {tx, ty, -1.0f, 0.0f};  // a direction: the view translation does not apply
        float hit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float distance = 0.0f;
        if (!mgral::rayIntersectObject(ray, object, hit, &distance) || hit[3] == 0.0f) return -1;
        *ix = hit[0] / hit[3];
        *iy = hit[1] / hit[3];
        *iz = hit[2] / hit[3];
        return 0;
    }
    float left = 0, right = 0, bottom = 0, top = 0, nearPlane = 0, farPlane = 0;
    mgral::getClipPlanes(&left, &right, &bottom, &top, &nearPlane, &farPlane);
    // The eye sits at the origin looking down negative z, so both depths are negative. The factors
    // keep the points inside the visible depth: near 1 and far 100 give -1.5 and -95. For a ray
    // (0.2, 0, -1) the near case then meets the plane at (0.3, 0, -1.5).
    double z0 = kind == PICKINGRAY_NEAR_PLANE ? -1.5 * nearPlane : -0.95 * farPlane;
    double origin[3] = {0.0, 0.0, 0.0}, dir[3] = {tx, ty, -1.0}, q[3] = {0.0, 0.0, z0},
           normal[3] = {0.0, 0.0, 1.0};
    double at[3];
    if (!line_plane_intersection(origin, dir, q, normal, at)) return -1;
    float p[4] = {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2]),
                  1.0f};
    // The point is still in eye space here. It is first taken to world space in place, then the
    // rotation, scale and offsets of the view are undone, so the order of these two calls matters.
    mgral::convertCoordView2World(p);
    float offsets[3] = {offsetx, offsety, offsetz};
    convert_3dcoordinate_gl2im(p[0], p[1], p[2], ix, iy, iz, quaterion, scale, offsets);
    return 0;
}

void mGraphicComponent::convertCoordImage2Dev(float x, float y, float z, int* dx, int* dy) {
    float tx = x, ty = y;
    if (dimension == GRAPHICS_2D_PLANE) {
        // Uses the same toolkit test as convertCoordDev2Image; the two must agree or a pixel
        // converted there and back would not return to its place.
        if (toolkit_transforms()) convert_coordinate_im2gl(x, y, &tx, &ty, offsetx, offsety, scale);
    } else {
        // Each step rewrites p in place, so model, world and view must follow in this order. The
        // division by -z then projects onto the plane one unit before the eye, where
        // convertCoordDev2Image starts its rays: (2, 1, -4) becomes (0.5, 0.25).
        float p[4] = {x, dimension == GRAPHICS_3D_SPHERE ? y : -y, z, 1.0f};
        mgral::convertCoordModel2World(p);
        mgral::convertCoordWorld2View(p);
        // A point in the eye plane has no perspective position; keep it undivided.
        float w = p[2] != 0.0f ? -p[2] : 1.0f;
        tx = p[0] / w;
        ty = p[1] / w;
    }
    mgral::convertCoordToolkit2Dev(tx, ty, dx, dy);
}

// The result stays squared to spare the root, so compare it with a squared tolerance: 5 pixels
// means 25.
int mGraphicComponent::computeDeviceDistanceSqr(float lon1, float lat1, float lon2, float lat2) {
    float x1, y1, z1, x2, y2, z2;
    place_in_view(lon1, lat1, &x1, &y1, &z1);
    place_in_view(lon2, lat2, &x2, &y2, &z2);
    int dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
    convertCoordImage2Dev(x1, y1, z1, &dx1, &dy1);
    convertCoordImage2Dev(x2, y2, z2, &dx2, &dy2);
    return (dx2 - dx1) * (dx2 - dx1) + (dy2 - dy1) * (dy2 - dy1);
}

// The result is a plain root of squared degree differences; longitude is not shortened towards the
// poles.
float mGraphicComponent::computeWorldDistance(float lon, float lat, int pixels) {
    float x, y, z;
    place_in_view(lon, lat, &x, &y, &z);
    int dx = 0, dy = 0;
    convertCoordImage2Dev(x, y, z, &dx, &dy);
    // To the right, else (past the globe's limb or the box's edge) to the left, below, above.
    const int steps[4][2] = {{pixels, 0}, {-pixels, 0}, {0, pixels}, {0, -pixels}};
    float lon2 = lon, lat2 = lat;
    bool hit = false;
    for (int i = 0; i < 4 && !hit; ++i)
        hit = device_to_world(dx + steps[i][0], dy + steps[i][1], &lon2, &lat2);
    if (!hit) return 0.0f;
    // Across the date line the longitudes differ by nearly 360 degrees.
    float dlon = std::fmod(lon2 - lon, 360.0f);
    // fmod keeps the sign, so the difference lies between -360 and 360 and one correction is
    // enough: from 179 to -179 it is -358, which becomes 2.
    if (dlon > 180.0f) dlon -= 360.0f;
    if (dlon < -180.0f) dlon += 360.0f;
    return std::sqrt(dlon * dlon + (lat2 - lat) * (lat2 - lat));
}

int mGraphicComponent::getGeographicRange(layoutManager* page, float* lonMin, float* lonMax,
                                          float* latA, float* latB, float* lonCentre,
                                          float* latCentre) {
    int x0, y0, x1, y1;
    if (page) {
        tagLayoutRect r = page->GetActualCanvasRect();
        x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    } else {
        int v[4] = {0, 0, 0, 0};
        mgral::getViewport(v);
        x0 = v[0], y0 = v[1], x1 = v[0] + v[2], y1 = v[1] + v[3];
    }
    // Roles: centre, left, right, lat_b (top), lat_a (bottom).
    int px[5], py[5];
    if (dimension == GRAPHICS_2D_PLANE) {
        int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        int xs[5] = {cx, x0, x1, cx, cx}, ys[5] = {cy, cy, cy, y0, y1};
        for (int i = 0; i < 5; ++i) px[i] = xs[i], py[i] = ys[i];
    } else {
        // The 3D samples are pulled in from the border, where a ray would more easily pass the
        // object, and the sides are taken above the middle. An area of 1024 by 768 at the origin
        // is probed at (32, 192), (992, 192), (512, 24) and (512, 744).
        int cx = (x0 + x1) / 2;
        int xs[5] = {cx, x0 + x1 / 32, x1 - x1 / 32, cx, cx};
        int ys[5] = {(y0 + y1) / 2, (y0 + y1) / 4, (y0 + y1) / 4, y0 + y1 / 32, y1 - y1 / 32};
        for (int i = 0; i < 5; ++i) px[i] = xs[i], py[i] = ys[i];
    }
    float lon[5] = {0, 0, 0, 0, 0}, lat[5] = {0, 0, 0, 0, 0};
    bool found[5] = {false, false, false, false, false};
    for (int i = 0; i < 5; ++i) {
        if (dimension == GRAPHICS_2D_PLANE) {
            device_to_world(px[i], py[i], &lon[i], &lat[i]);
            found[i] = true;
        } else {
            found[i] = device_to_world(px[i], py[i], &lon[i], &lat[i]);
            if (!found[i]) lon[i] = lat[i] = 0.0f;
        }
    }
    int edges = found[1] + found[2] + found[3] + found[4];
    float left = lon[1], right = lon[2], bottom = lat[4], top = lat[3];
    // When the globe does not fill the window some edge rays miss, and the points where the view
    // touches the sphere take over. They are read in the order right, left, bottom, top: the first
    // two give longitudes, the others latitudes. Their number replaces the edge count, so fewer
    // than four still ends in -1.
    if (dimension == GRAPHICS_3D_SPHERE && edges < 4) {
        tag_mpoint tangent[4];
        int n = mgral::cameraObjectTangentPoints(hit_test_obj, tangent);
        if (n > 4) n = 4;
        float* roles[4] = {&right, &left, &bottom, &top};
        for (int i = 0; i < n; ++i) {
            float radius, tlon, tlat;
            cardisian2geographic(tangent[i].x, tangent[i].y, tangent[i].z, &radius, &tlon, &tlat);
            *roles[i] = (i < 2) ? tlon : tlat;
        }
        edges = n > 0 ? n : 0;
    }
    float centreLon = lon[0];
    // The centre outputs may be null and are written only when the centre was hit, so callers
    // should preset them.
    if (found[0]) {
        if (lonCentre) *lonCentre = lon[0];
        if (latCentre) *latCentre = lat[0];
    }
    *lonMin = left;
    *lonMax = (centreLon > left && centreLon < right) ? right : right + 360.0f;
    *latA = bottom;
    *latB = top;
    // The four range outputs have been written even when -1 is returned.
    return edges >= 4 ? 0 : -1;
}

// Both limits and lon are brought to at most 180 first, so the range past 180 that
// getGeographicRange can return works here. For 170 to 190 the upper limit becomes -170, the range
// counts as crossing, and 185, turned into -175, is accepted. Limits 0 and 360 both become 0 and
// admit the whole circle. Latitude limits are inclusive.
bool mGraphicComponent::posInGeoRange(const float* range, float lon, float lat) {
    if (lat < range[2] || lat > range[3]) return false;
    float lonMin = range[0] > 180.0f ? range[0] - 360.0f : range[0];
    float lonMax = range[1] > 180.0f ? range[1] - 360.0f : range[1];
    if (lon > 180.0f) lon -= 360.0f;
    if (lonMin >= lonMax)
        return (lon >= lonMin && lon <= 180.0f) || (lon >= -180.0f && lon <= lonMax);
    return lon >= lonMin && lon <= lonMax;
}
