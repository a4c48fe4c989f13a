/*
 * Turns longitudes and latitudes into vertices of the flat map, the box or the globe, then
 * measures, divides and extends lines made of them. Distances are taken after conversion to the
 * screen, and a point found there is converted back and given its longitude and latitude again.
 * New points are laid off in a local frame of two unit vectors, which on the globe depends on
 * those coordinates, so they have to be kept current as points move. Scale, offsets and rotation
 * are copied at construction, while the projections and the globe's radius are read at each use;
 * an object is therefore good for one drawing pass, not for keeping.
 */
#include "graphics/chart/mLineView.h"

#include <cmath>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"
#include "util/mViewTransform.h"

namespace {

const double kPi = 3.14159265358979323846;
// Radians in one degree: multiply to enter the trigonometric functions, divide to leave them.
const double kRad = kPi / 180.0;

// Brings a difference of longitudes to the short way round: 350 becomes -10 and -190 becomes 170.
// Exactly 180 and -180 stay as they are.
double wrap_degrees(double d) {
    // In whole turns at once: a point of a damaged chart can lie any distance away.
    if (d > 180.0 || d < -180.0) d = std::remainder(d, 360.0);
    return d;
}

}  // namespace

// A scale of zero or less is replaced by 1, because offset divides by it.
mLineView::mLineView()
    : dimension(mGraphicComponent::dimension),
      m_scale(mGraphicComponent::scale > 0 ? mGraphicComponent::scale : 1.0f),
      m_offsets{mGraphicComponent::offsetx, mGraphicComponent::offsety,
                mGraphicComponent::offsetz} {
    for (int i = 0; i < 4; ++i) m_quaternion[i] = mGraphicComponent::quaterion[i];
}

float mLineView::pick(float flat, float box, float globe) const {
    switch (dimension) {
        case GRAPHICS_2D_PLANE: return flat;
        case GRAPHICS_3D_CUBE: return box;
        default: return globe;
    }
}

// The result can be shorter than count, and its indices then no longer match those of lon and lat.
// Callers have to go by the size of the result. A null array or a count of zero or less gives an
// empty one.
std::vector<tag_mpointex> mLineView::lift(int count, const float* lon, const float* lat) const {
    std::vector<tag_mpointex> out;
    if (count <= 0 || !lon || !lat) return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        tag_mpointex p = {0, 0, 0, lon[i], lat[i]};
        if (dimension == GRAPHICS_2D_PLANE) {
            // Anything but 0 from the projection means the point has no place on this map; it is
            // left out and its neighbours become adjacent.
            if (project_world2image(hMP, p.x, p.y, 1, lon[i], lat[i]) != 0) continue;
        } else if (dimension == GRAPHICS_3D_CUBE) {
            if (project_world2image(hMP3d, p.x, p.y, 1, lon[i], lat[i]) != 0) continue;
            // Image rows grow downwards while y in the box grows upwards.
            p.y = -p.y;
            // Slightly above the map's plane at z = 0, where plain puts its points.
            p.z = 0.01f;
        } else {
            // One percent outside the globe's surface, for the same reason as the small z in the
            // box.
            geographic2cardisian(mGraphicComponent::sphere_radius * 1.01f, lon[i], lat[i], &p.x,
                                 &p.y, &p.z);
        }
        out.push_back(p);
    }
    return out;
}

// Skips the same points as lift for the same input on the two maps, so there the indices of both
// results agree with each other.
std::vector<tag_mpoint> mLineView::plain(int count, const float* lon, const float* lat) const {
    std::vector<tag_mpoint> out;
    if (count <= 0 || !lon || !lat) return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        tag_mpoint p = {0, 0, 0};
        if (dimension == GRAPHICS_2D_PLANE) {
            if (project_world2image(hMP, p.x, p.y, 1, lon[i], lat[i]) != 0) continue;
        } else if (dimension == GRAPHICS_3D_CUBE) {
            if (project_world2image(hMP3d, p.x, p.y, 1, lon[i], lat[i]) != 0) continue;
            p.y = -p.y;
        } else {
            geographic2cardisian(mGraphicComponent::sphere_radius, lon[i], lat[i], &p.x, &p.y,
                                 &p.z);
        }
        out.push_back(p);
    }
    return out;
}

// Flat results have z = 0, which lets distance use one formula for the three views.
void mLineView::to_screen(const tag_mpointex& p, double out[3]) const {
    if (dimension == GRAPHICS_2D_PLANE) {
        float x, y;
        convert_coordinate_im2gl(p.x, p.y, &x, &y, m_offsets[0], m_offsets[1], m_scale);
        out[0] = x;
        out[1] = y;
        out[2] = 0;
        return;
    }
    float x, y, z;
    convert_3dcoordinate_im2gl(p.x, p.y, p.z, &x, &y, &z, m_quaternion, m_scale, m_offsets);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void mLineView::from_screen(const double s[3], tag_mpointex* out) const {
    if (dimension == GRAPHICS_2D_PLANE) {
        convert_coordinate_gl2im(float(s[0]), float(s[1]), &out->x, &out->y, m_offsets[0],
                                 m_offsets[1], m_scale);
        out->z = 0;
    } else {
        convert_3dcoordinate_gl2im(float(s[0]), float(s[1]), float(s[2]), &out->x, &out->y, &out->z,
                                   m_quaternion, m_scale, m_offsets);
    }
    // The caller's point still carries the coordinates of the vertex it was copied from; they are
    // worked out again for the new position.
    locate(out);
}

void mLineView::locate(tag_mpointex* p) const {
    // Starting from the old values means that a conversion which leaves them alone keeps the
    // point's previous coordinates.
    float lon = p->lon, lat = p->lat;
    if (dimension == GRAPHICS_2D_PLANE) {
        project_image2world(hMP, lon, lat, 1, p->x, p->y);
    } else if (dimension == GRAPHICS_3D_CUBE) {
        // Undoes the change of sign that lift made to y.
        project_image2world(hMP3d, lon, lat, 1, p->x, -p->y);
    } else {
        float r;
        cardisian2geographic(p->x, p->y, p->z, &r, &lon, &lat);
    }
    p->lon = lon;
    p->lat = lat;
}

double mLineView::distance(const tag_mpointex& a, const tag_mpointex& b) const {
    double p[3], q[3];
    to_screen(a, p);
    to_screen(b, q);
    return std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                     (q[2] - p[2]) * (q[2] - p[2]));
}

double mLineView::length(const std::vector<tag_mpointex>& points) const {
    double sum = 0;
    for (size_t i = 1; i < points.size(); ++i) sum += distance(points[i - 1], points[i]);
    return sum;
}

// Walks the segments, adding up screen lengths until t is reached, and interpolates on screen, so
// spacing looks even under any rotation. With no points it returns -1 and leaves out untouched.
int mLineView::findPoint(const tag_mpointex* points, int count, float t, tag_mpointex* out) const {
    if (count <= 0) return -1;
    if (t == 0.0f || count == 1) {
        *out = points[0];
        return 0;
    }
    double sum = 0;
    for (int k = 0; k + 1 < count; ++k) {
        double seg = distance(points[k], points[k + 1]);
        sum += seg;
        // Repeated vertices make a segment of length zero; skipping it avoids a division by zero
        // below.
        if (sum < t || seg <= 0) continue;
        // For two segments of length 10 and t = 14, the second one has sum = 20, so wb = (10 - 6)
        // / 10 = 0.4. At t = 10 the first segment answers with wb = 1, its end vertex.
        double wb = (seg - (sum - t)) / seg;  // weight of vertex k + 1
        double p[3], q[3], s[3];
        to_screen(points[k], p);
        to_screen(points[k + 1], q);
        for (int i = 0; i < 3; ++i) s[i] = p[i] * (1 - wb) + q[i] * wb;
        *out = points[k];
        from_screen(s, out);
        return k;
    }
    *out = points[count - 1];
    // No segment starts at this index, so callers clamp it before reading the vertex after it.
    return count - 1;
}

int mLineView::findPoint(const tag_mpoint* points, int count, float t, tag_mpoint* out) const {
    if (count <= 0) return -1;
    std::vector<tag_mpointex> ex(count);
    // The zero coordinates are placeholders: the measuring uses x, y and z, and those found for
    // the result are dropped.
    for (int i = 0; i < count; ++i) ex[i] = {points[i].x, points[i].y, points[i].z, 0.0f, 0.0f};
    tag_mpointex found;
    int k = findPoint(ex.data(), count, t, &found);
    *out = {found.x, found.y, found.z};
    return k;
}

// The flat map's y is negated since it grows downwards: from (0, 0) to (10, -10) is 45 degrees. On
// the globe the longitude difference is wrapped, so 179 to -179 counts as 2 degrees east.
double mLineView::direction(const tag_mpointex& a, const tag_mpointex& b) const {
    switch (dimension) {
        case GRAPHICS_2D_PLANE: return std::atan2(-(double(b.y) - a.y), double(b.x) - a.x) / kRad;
        case GRAPHICS_3D_CUBE: return std::atan2(double(b.y) - a.y, double(b.x) - a.x) / kRad;
        default:
            return std::atan2(double(b.lat) - a.lat, wrap_degrees(double(b.lon) - a.lon)) / kRad;
    }
}

// Differs from direction in the flat map alone, where y keeps its sign: the step from (0, 0) to
// (10, -10) is -45 here.
double mLineView::shape_angle(const tag_mpointex& a, const tag_mpointex& b) const {
    if (dimension == GRAPHICS_2D_PLANE)
        return std::atan2(double(b.y) - a.y, double(b.x) - a.x) / kRad;
    return direction(a, b);
}

// Unit vectors to the right and up. The globe's are east and north at the given longitude and
// latitude, with y as the polar axis and longitude 0 towards +z; there x, y and z of the point are
// not looked at.
void mLineView::frame(const tag_mpointex& at, double right[3], double up[3]) const {
    if (dimension != GRAPHICS_3D_SPHERE) {
        right[0] = 1;
        right[1] = right[2] = 0;
        up[0] = up[2] = 0;
        up[1] = dimension == GRAPHICS_2D_PLANE ? -1 : 1;
        return;
    }
    double lam = at.lon * kRad, phi = at.lat * kRad;
    right[0] = std::cos(lam);
    right[1] = 0;
    right[2] = -std::sin(lam);
    up[0] = -std::sin(phi) * std::sin(lam);
    up[1] = std::cos(phi);
    up[2] = -std::sin(phi) * std::cos(lam);
}

tag_mpointex mLineView::place(const tag_mpointex& m, double angle, double u, double v) const {
    double r[3], n[3];
    frame(m, r, n);
    double c = std::cos(angle * kRad), s = std::sin(angle * kRad);
    // Along: c r + s n; to the left: -s r + c n.
    double a = u * c - v * s, b = u * s + v * c;
    tag_mpointex out = m;
    out.x = float(m.x + a * r[0] + b * n[0]);
    out.y = float(m.y + a * r[1] + b * n[1]);
    out.z = float(m.z + a * r[2] + b * n[2]);
    // The step follows the tangent plane, so position and coordinates have to be matched again. In
    // the other views the result keeps the coordinates of m.
    if (dimension == GRAPHICS_3D_SPHERE) locate(&out);
    return out;
}

// The frame comes from a separate point, so that several corners of one symbol can be laid off in
// parallel directions.
tag_mpointex mLineView::offset(const tag_mpointex& p, double angle, float size,
                               const tag_mpointex& at) const {
    double r[3], n[3];
    frame(at, r, n);
    // Scale enlarges the drawing later: size 20 at scale 2 is 10 working units here and 20 again
    // on screen.
    double d = size / m_scale;
    double c = std::cos(angle * kRad) * d, s = std::sin(angle * kRad) * d;
    tag_mpointex out = p;
    out.x = float(p.x + c * r[0] + s * n[0]);
    out.y = float(p.y + c * r[1] + s * n[1]);
    out.z = float(p.z + c * r[2] + s * n[2]);
    if (dimension == GRAPHICS_3D_SPHERE) locate(&out);
    return out;
}

// Projects the vertices onto the frame at their mean point and sums the cross products of
// neighbours. A unit square run counter-clockwise gives 2, the reverse order -2; fewer than three
// points give 0.
double mLineView::screen_area(const std::vector<tag_mpointex>& points) const {
    if (points.size() < 3) return 0;
    tag_mpointex c = {0, 0, 0, 0, 0};
    for (const tag_mpointex& p : points) {
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
    }
    c.x /= points.size();
    c.y /= points.size();
    c.z /= points.size();
    if (dimension == GRAPHICS_3D_SPHERE) locate(&c);
    double r[3], n[3];
    frame(c, r, n);
    double area = 0, px = 0, py = 0;
    // One step more than there are vertices: the first step just fills px and py, the extra one
    // returns to vertex 0 and closes the outline.
    for (size_t i = 0; i <= points.size(); ++i) {
        const tag_mpointex& p = points[i % points.size()];
        double d[3] = {double(p.x) - c.x, double(p.y) - c.y, double(p.z) - c.z};
        double u = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
        double v = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        if (i > 0) area += px * v - u * py;
        px = u;
        py = v;
    }
    return area;
}

tag_mpointex mLineView::midpoint(const tag_mpointex& a, const tag_mpointex& b) const {
    tag_mpointex m = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, (a.lon + b.lon) / 2,
                      (a.lat + b.lat) / 2};
    // Averaged longitudes fail across the date line, where 179 and -179 would give 0, so on the
    // globe they are taken from the averaged position. That position lies on the chord, a little
    // inside the sphere.
    if (dimension == GRAPHICS_3D_SPHERE) locate(&m);
    return m;
}

// Unlike distance it ignores zoom and rotation, which suits lengths passed on to place, as both
// are in working units.
double mLineView::chord(const tag_mpointex& a, const tag_mpointex& b) {
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Copies x, y and z into the toolkit's own point type, leaving longitude and latitude behind. An
// empty list draws nothing.
void draw_points(int kind, const tag_mpointex* points, int count) {
    if (count <= 0) return;
    std::vector<tag_mpoint> out(count);
    for (int i = 0; i < count; ++i) out[i] = {points[i].x, points[i].y, points[i].z};
    mgral::drawGeometricObject(kind, out.data(), count);
}

void draw_points(int kind, const std::vector<tag_mpointex>& points) {
    draw_points(kind, points.data(), static_cast<int>(points.size()));
}
