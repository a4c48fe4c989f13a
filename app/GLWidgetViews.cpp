// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "app/GLWidget.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/appGlobals.h"
#include "app/settingsFile.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/trackball.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "util/mGlobe.h"
#include "util/mViewTransform.h"

namespace {

constexpr float kDegree = float(M_PI / 180.0);
constexpr int kAnimationSteps = 30;  // of 100 ms, then the exact target

// The rotation that brings (lon, lat) in front of the viewer on the globe.
void facing_quaternion(float lon, float lat, float* q) {
    float x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0}, qx[4], qy[4];
    axis_to_quat(x_axis, -lat * kDegree, qx);
    axis_to_quat(y_axis, lon * kDegree, qy);
    add_quats(qx, qy, q);
}

// The box shows its projection's domain (image points from -1 to 1): a place outside it
// has the projection centred on it, so that the box holds the place.
void centre_box_on(float lon, float lat) {
    float x = 0, y = 0;
    const bool inside = project_world2image(hMP3d, x, y, 1, lon, lat) == 0 && std::fabs(x) <= 1 &&
                        std::fabs(y) <= 1;
    if (inside) return;
    const micapsproj_param kept = proj_param;
    proj_param.ProjectionCenterLon = lon;
    proj_param.ProjectionCenterLat = lat;
    if (!get_proj_handle(0.25)) {
        proj_param = kept;
        return;
    }
    if (map_graph) map_graph->OnProjChange();
    gl_man.OnProjChange();
}

void load_3d_transform(float* q, float scale, float* t) {
    float s[3] = {scale, scale, scale};
    mgral::setupModelView3(q, s, t);
}

// The model point of (lon, lat) in the box (its image point, y turned up) or on the globe
// (at the given distance in metres).
bool model_point(int dimension, float lon, float lat, float radius, float* p) {
    if (dimension == 1) {
        p[2] = 0;
        if (project_world2image(hMP3d, p[0], p[1], 1, lon, lat) != 0) return false;
        p[1] = -p[1];
        return true;
    }
    geographic2cardisian(radius, lon, lat, &p[0], &p[1], &p[2]);
    return true;
}

// Window position (in fractions of pixels) of (lon, lat) in the loaded 3D transform; false
// when the place is behind the eye or nearly at it.
bool device_point_of_model(const float* model, float* dx, float* dy) {
    float p[4] = {model[0], model[1], model[2], 1};
    mgral::convertCoordModel2World(p);
    mgral::convertCoordWorld2View(p);
    if (!(p[2] < -0.05f)) return false;
    const float tx = p[0] / -p[2], ty = p[1] / -p[2];
    // Toolkit coordinates follow window pixels linearly: map through two corners.
    int viewport[4] = {0, 0, 0, 0};
    mgral::getViewport(viewport);
    float ax, ay, bx, by;
    mgral::convertCoordDev2Toolkit(0, 0, &ax, &ay);
    mgral::convertCoordDev2Toolkit(viewport[2], viewport[3], &bx, &by);
    if (bx == ax || by == ay) return false;
    *dx = (tx - ax) / (bx - ax) * viewport[2];
    *dy = (ty - ay) / (by - ay) * viewport[3];
    return std::isfinite(*dx) && std::isfinite(*dy);
}

bool device_point_3d(int dimension, float lon, float lat, float radius, float* dx, float* dy) {
    float p[3] = {0, 0, 0};
    return model_point(dimension, lon, lat, radius, p) && device_point_of_model(p, dx, dy);
}

// The eight corners of the map's box (x and y from -1 to 1, z from 0 to 1) lie in the
// w x h window in the loaded 3D transform.
bool box_in_window(int w, int h) {
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                            corner & 4 ? 1.0f : 0.0f};
        float dx, dy;
        if (!device_point_of_model(p, &dx, &dy) || dx < 0 || dy < 0 || dx > w || dy > h)
            return false;
    }
    return true;
}

// The 3D view of one scale: the rotation and translation that put (lon, lat) in front of the
// viewer at the window position whose toolkit point is (tx, ty).
void place_in_front(int dimension, float lon, float lat, float scale, float tx, float ty, float* q,
                    float* t) {
    q[0] = q[1] = q[2] = 0;
    q[3] = 1;
    t[0] = t[1] = t[2] = 0;
    if (dimension == 2) {
        facing_quaternion(lon, lat, q);
        return;
    }
    float p[3];
    if (!model_point(1, lon, lat, 0, p)) return;
    convert_3dcoordinate_im2gl(p[0], p[1], p[2], &p[0], &p[1], &p[2], q, scale, t);
    t[0] = tx - p[0];
    t[1] = ty - p[1];
    t[2] = -p[2];
}

// The scale at which places a and b lie `target` pixels apart in the 3D view that
// place_in_front gives for (lon, lat). Under perspective the apparent size follows the scale only
// nearly (on the globe the eye would end up inside it at a large scale), so the scale is refined,
// kept between the largest too small and the smallest too large one.
float fit_3d_scale(int dimension, float lon, float lat, const float* a, const float* b,
                   float target, float scale, float tx, float ty) {
    if (!(target > 0) || !(scale > 0)) return scale;
    const float radius = mGraphicComponent::sphere_radius;
    float low = 0, high = INFINITY, q[4], t[3];
    for (int round = 0; round < 24; ++round) {
        place_in_front(dimension, lon, lat, scale, tx, ty, q, t);
        load_3d_transform(q, scale, t);
        float ax, ay, bx, by;
        float next;
        if (!device_point_3d(dimension, a[0], a[1], radius, &ax, &ay) ||
            !device_point_3d(dimension, b[0], b[1], radius, &bx, &by)) {
            high = scale;  // too near the eye
            next = 0.5f * (low + scale);
        } else {
            const float size = std::hypot(bx - ax, by - ay);
            if (!(size > 0)) return scale;
            if (std::fabs(size - target) <= 0.001f * target) return scale;
            (size < target ? low : high) = scale;
            next = scale * target / size;
            if (!(next > low && next < high))
                next = std::isfinite(high) ? 0.5f * (low + high) : 2 * scale;
        }
        scale = next;
    }
    return scale;
}

// Device point of (lon, lat) in the flat map's view; float pixels, as the toolkit has them.
bool device_point_2d(float lon, float lat, float* dx, float* dy) {
    float ix, iy;
    if (project_world2image(hMP, ix, iy, 1, lon, lat) != 0) return false;
    convert_coordinate_im2gl(ix, iy, dx, dy, viewer.offset_x, viewer.offset_y, viewer.scale);
    return std::isfinite(*dx) && std::isfinite(*dy);
}

}  // namespace

void GLWidget::compute_home_view(int w, int h) {
    home_view_pending_ = false;
    FindGLZoomScaleOffset(w, h);  // the flat map's home also stands behind a 3D start
    if (gViewDimension == 0) return;
    float target[8];
    FindGLRotationScaleTranslation(w, h, target, &target[4], &target[5]);
    std::copy(target, target + 8, animation_target_);
    start_view_animation();
}

void GLWidget::FindGLRotationScaleTranslation(int w, int h, float* q, float* scale, float* t) {
    const int dimension = gViewDimension;
    if (dimension == 0) return;
    const float lon0 = proj_param.ProjectionCenterLon, lat0 = proj_param.ProjectionCenterLat;
    const int half_ruler = proj_param.ScaleRuler / 2;
    float centre[2];
    mgral::convertCoordDev2Toolkit(w / 2, h / 2, &centre[0], &centre[1]);
    const float south[2] = {lon0, lat0 - 5}, north[2] = {lon0, lat0 + 5};
    *scale = fit_3d_scale(dimension, lon0, lat0, south, north, float(half_ruler), 1, centre[0],
                          centre[1]);
    place_in_front(dimension, lon0, lat0, *scale, centre[0], centre[1], q, t);
    if (dimension != 1) return;
    // The box's upper face is nearer the eye than the map: smaller until the whole box shows.
    for (int round = 0; round < 40; ++round) {
        load_3d_transform(q, *scale, t);
        if (box_in_window(w, h)) break;
        *scale *= 0.9f;
        place_in_front(dimension, lon0, lat0, *scale, centre[0], centre[1], q, t);
    }
}

void GLWidget::start_view_animation() {
    const float current[8] = {viewer3d.quaternion[0],  viewer3d.quaternion[1],
                              viewer3d.quaternion[2],  viewer3d.quaternion[3],
                              viewer3d.scale,          viewer3d.translation[0],
                              viewer3d.translation[1], viewer3d.translation[2]};
    for (int i = 0; i < 8; ++i)
        animation_step_[i] = (animation_target_[i] - current[i]) / kAnimationSteps;
    animation_steps_ = 0;
    if (!animation_timer_) {
        animation_timer_ = new QTimer(this);
        animation_timer_->setInterval(100);
        connect(animation_timer_, SIGNAL(timeout()), this, SLOT(doViewAnimation()));
    }
    mGraphicComponent::update_content = false;  // layers only replay their lists meanwhile
    animation_timer_->start();
}

void GLWidget::stopViewAnimation() {
    if (animation_steps_ < 0) return;
    if (animation_timer_) animation_timer_->stop();
    animation_steps_ = -1;
    mGraphicComponent::update_content = true;
}

void GLWidget::doViewAnimation() {
    if (animation_steps_ < 0) return;  // a stray tick after the end
    float* values[8] = {&viewer3d.quaternion[0],  &viewer3d.quaternion[1], &viewer3d.quaternion[2],
                        &viewer3d.quaternion[3],  &viewer3d.scale,         &viewer3d.translation[0],
                        &viewer3d.translation[1], &viewer3d.translation[2]};
    if (animation_steps_ < kAnimationSteps) {
        ++animation_steps_;
        for (int i = 0; i < 8; ++i) *values[i] += animation_step_[i];
        noteViewMotion();
    } else {
        if (animation_timer_) animation_timer_->stop();
        animation_steps_ = -1;
        for (int i = 0; i < 8; ++i) *values[i] = animation_target_[i];
        mGraphicComponent::update_content = true;
        last_view_motion_.invalidate();
    }
    updateGL();
}

void GLWidget::restoreHomeView() {
    if (first_init_) return;
    makeCurrent();
    viewer.scale = 1;
    viewer.offset_x = viewer.offset_y = 0;
    compute_home_view(width(), height());
    load_model_transform();
    updateGL();
}

bool GLWidget::ChangeRotationScaleTranslationBetweenDimension(int from, int to) {
    stopViewAnimation();  // its target belongs to the dimension being left
    if (from == to || !map_graph || first_init_) return false;
    makeCurrent();
    load_model_transform();
    const int cx = viewer3d.viewport_width / 2, cy = viewer3d.viewport_height / 2;
    // The size is measured between the centre's place and one d degrees north-east of it: a
    // degree at most, so that the projections' different distortions hardly matter.
    float west = 0, east = 0, south = 0, north = 0, d = 1;
    if (mGraphicComponent::getGeographicRange(&gMainWindowLayoutMan, &west, &east, &south, &north,
                                              nullptr, nullptr) == 0) {
        if (west > east) east += 360;
        d = std::min(d, std::min((east - west) * 0.25f, std::fabs(north - south) * 0.25f));
    }
    if (!(d > 0.001f)) d = 0.001f;
    float lonC = 0, latC = 0, radius = mGraphicComponent::sphere_radius;
    float ax, ay, bx, by;
    if (from == 0) {
        float tx, ty, ix, iy;
        mgral::convertCoordDev2Toolkit(cx, cy, &tx, &ty);
        convert_coordinate_gl2im(tx, ty, &ix, &iy, viewer.offset_x, viewer.offset_y, viewer.scale);
        if (project_image2world(hMP, lonC, latC, 1, ix, iy) != 0) return false;
        if (!device_point_2d(lonC, latC, &ax, &ay) ||
            !device_point_2d(lonC + d, latC + d, &bx, &by))
            return false;
    } else {
        float ray[4] = {0, 0, -1, 0}, hit[4] = {0, 0, 0, 1};
        mgral::convertCoordDev2Toolkit(cx, cy, &ray[0], &ray[1]);
        if (!mgral::rayIntersectObject(ray, map_graph->getHitTestObject(), hit, nullptr))
            return false;
        if (from == 1) {
            if (project_image2world(hMP3d, lonC, latC, 1, hit[0], -hit[1]) != 0) return false;
        } else {
            cardisian2geographic(hit[0], hit[1], hit[2], &radius, &lonC, &latC);
        }
        if (!device_point_3d(from, lonC, latC, radius, &ax, &ay) ||
            !device_point_3d(from, lonC + d, latC + d, radius, &bx, &by))
            return false;
    }
    const float before = std::hypot(bx - ax, by - ay);
    if (!(before > 0)) return false;

    mgral::setDimension(to);
    gl_man.set_graphics_dimension(GRAPHICS_DIMENSION(to));
    float tx, ty;  // the centre in the new dimension's toolkit coordinates
    mgral::convertCoordDev2Toolkit(cx, cy, &tx, &ty);
    if (to == 0) {
        float ix, iy;
        if (project_world2image(hMP, ix, iy, 1, lonC, latC) != 0) return true;
        if (device_point_2d(lonC, latC, &ax, &ay) &&
            device_point_2d(lonC + d, latC + d, &bx, &by)) {
            const float after = std::hypot(bx - ax, by - ay);
            if (after > 0) viewer.scale *= before / after;
        }
        viewer.offset_x = tx - ix * viewer.scale;
        viewer.offset_y = ty - iy * viewer.scale;
        mgral::setupModelView(viewer.offset_x, viewer.offset_y, viewer.scale, viewer.scale);
        return true;
    }
    if (to == 1) centre_box_on(lonC, latC);
    const float centre[2] = {lonC, latC}, corner[2] = {lonC + d, latC + d};
    viewer3d.scale = fit_3d_scale(to, lonC, latC, centre, corner, before, viewer3d.scale, tx, ty);
    place_in_front(to, lonC, latC, viewer3d.scale, tx, ty, viewer3d.quaternion,
                   viewer3d.translation);
    load_3d_transform(viewer3d.quaternion, viewer3d.scale, viewer3d.translation);
    return true;
}

QRectF GLWidget::getZoomArea() {
    makeCurrent();
    float west = 0, east = 0, south = 0, north = 0;
    if (mGraphicComponent::getGeographicRange(&gMainWindowLayoutMan, &west, &east, &south, &north,
                                              nullptr, nullptr) != 0)
        return zoom_area_;
    zoom_area_ = QRectF(west, north, double(east) - west, double(south) - north);
    return zoom_area_;
}

namespace {

bool nearly_equal(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a), std::fabs(b));
}

bool same_area(const QRectF& a, const QRectF& b) {
    return nearly_equal(a.x(), b.x()) && nearly_equal(a.y(), b.y()) &&
           nearly_equal(a.width(), b.width()) && nearly_equal(a.height(), b.height());
}

}  // namespace

bool GLWidget::setZoomArea(const QRectF& r) {
    if (same_area(r, zoom_area_)) return true;
    const double values[4] = {r.x(), r.y(), r.width(), r.height()};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    if (r.width() == 0 || r.height() == 0) {
        std::fprintf(stderr, "GLWidget::setZoomArea(): the area has no width or no height\n");
        return false;
    }
    const tagLayoutRect canvas = gMainWindowLayoutMan.GetActualCanvasRect();
    if (canvas.width <= 0 || canvas.height <= 0) return false;
    const float midLat = float((2 * r.y() + r.height()) * 0.5),
                midLon = float((2 * r.x() + r.width()) * 0.5);
    const float west = float(r.x()), east = float(r.x() + r.width());
    const float north = float(r.y()), south = float(r.y() + r.height());
    float ax, ay, bx, by, cx, cy, dx, dy;
    if (!device_point_2d(west, midLat, &ax, &ay) || !device_point_2d(east, midLat, &bx, &by) ||
        !device_point_2d(midLon, north, &cx, &cy) || !device_point_2d(midLon, south, &dx, &dy))
        return false;
    const double horizontal = std::hypot(double(bx) - ax, double(by) - ay);
    const double vertical = std::hypot(double(dx) - cx, double(dy) - cy);
    // The larger relative extent fills the canvas, so that the whole area is seen.
    const double ratio = std::max(horizontal / canvas.width, vertical / canvas.height);
    float ix, iy;
    if (!(ratio > 0) || !std::isfinite(ratio) ||
        project_world2image(hMP, ix, iy, 1, midLon, midLat) != 0)
        return false;
    zoom_area_ = r;
    viewer.scale = float(viewer.scale / ratio);
    // In the flat map the toolkit's coordinates are the window's pixels.
    const float centre_x = canvas.x + canvas.width / 2.0f,
                centre_y = canvas.y + canvas.height / 2.0f;
    viewer.offset_x = centre_x - ix * viewer.scale;
    viewer.offset_y = centre_y - iy * viewer.scale;
    return true;
}

void GLWidget::makeMeridianUpright() {
    float* q = viewer3d.quaternion;
    float m[4][4], to_x[4], turned[4], axis_turn[4];
    build_rotmatrix(m, q);
    float v[3] = {m[0][0], m[0][1], m[0][2]};
    const float x_axis[3] = {1, 0, 0};
    two_axes_to_quat(v, x_axis, to_x);
    add_quats(to_x, q, turned);
    const float angle = std::atan2(v[2], v[0]);
    const float a = turned[0], b = turned[1], c = turned[2], dd = turned[3];
    float axis[3] = {2 * (c * dd + a * b), 1 - 2 * (a * a + c * c), 2 * (b * c - a * dd)};
    axis_to_quat(axis, angle, axis_turn);
    add_quats(axis_turn, turned, q);
    // Keep the rotation a rotation: float rounding is not left to accumulate.
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length > 0 && std::isfinite(length))
        for (int i = 0; i < 4; ++i) q[i] /= length;
    updateGL();
}
