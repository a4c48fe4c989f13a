/*
 * Turns mouse events into a quaternion, a uniform scale and a translation. A press starts
 * rotation, zoom or pan, tested in that order, and each motion applies the step since the last
 * position and then repaints. Globe rotation, pan and double-click zoom work from surface points
 * found by pick; the first two fall back on window geometry when a pick misses. When zooming in,
 * moveCameraInFrontOfObject has the last word on the scale.
 */
#include <algorithm>
#include <cmath>

#include "app/mgui2/mguiAdaptor.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/trackball.h"
#include "graphics/mGraphicComponent.h"
#include "mgral/mgral.h"
#include "util/mViewTransform.h"

namespace {

// The image of the model's y axis (the globe's polar axis) under the rotation of q.
void polar_axis(const float* q, float* axis) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Expects a unit quaternion. The identity gives (0, 1, 0); (0.707, 0, 0, 0.707) gives (0, 0,
    // -1). The signs of the w terms fix the direction of rotation and must agree with the
    // quaternions the trackball functions build.
    vset(axis, 2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w));
}

bool zoom_refused(float scale, float f) {
    // Only the step that leads further out of range is refused, so the way back stays open from
    // either limit.
    return (scale <= 0.05f && f < 1) || (scale > 50000.0f && f > 1);
}

}  // namespace

mguiNavigateView3D::mguiNavigateView3D(int toolkit, mguiAdaptor* adaptor, mguiHostClient* client)
    : mguiView(toolkit, adaptor, client),
      rotate_condition(BUTTON_LEFT, MODIFIER_NULL, true),
      pan_condition(BUTTON_RIGHT, MODIFIER_NULL, true),
      zoom_condition(BUTTON_MIDDLE, MODIFIER_NULL, true) {}

void mguiNavigateView3D::repaint() const {
    if (adaptor) adaptor->post_redraw(false);
}

bool mguiNavigateView3D::pick(int x, int y, float* p, int space) const {
    // The hit is found in model coordinates and converted in a chain, so space 2 passes through
    // world first. p is written only on a hit.
    if (!hit_test_object) return false;
    float ray[4] = {0, 0, -1, 0};
    mgral::convertCoordDev2Toolkit(x, y, &ray[0], &ray[1]);
    float hit[4] = {0, 0, 0, 1};
    if (!mgral::rayIntersectObject(ray, hit_test_object->getHitTestObject(), hit, nullptr))
        return false;
    // With w = 1 the hit is a point, so the translations in the matrices apply to it.
    hit[3] = 1;
    if (space >= 1) mgral::convertCoordModel2World(hit);
    if (space >= 2) mgral::convertCoordWorld2View(hit);
    vcopy(hit, p);
    return true;
}

bool mguiNavigateView3D::convert_coordinate_screen2viewspace(float x, float y, float* px, float* py,
                                                             float* pz, int space) {
    float p[3];
    // Fractions of a pixel are cut off, and a miss leaves the three outputs untouched.
    if (!pick(int(x), int(y), p, space)) return false;
    *px = p[0];
    *py = p[1];
    *pz = p[2];
    return true;
}

bool mguiNavigateView3D::mouse_down(int x, int y, mgui_button, mgui_modifier) {
    mGraphicComponent::update_content = false;
    last_x = x;
    last_y = y;
    rotating = zooming = panning = false;
    // The conditions read last_event, not the arguments, so it must already hold this press.
    if (rotate_condition(last_event)) {
        std::copy(quaternion, quaternion + 4, previous_quaternion);
        rotating = true;
    } else if (zoom_condition(last_event)) {
        last_fy = last_event.fy;
        zooming = true;
    } else if (pan_condition(last_event)) {
        panning = true;
    }
    return rotating || zooming || panning;
}

bool mguiNavigateView3D::mouse_up(int, int, mgui_button, mgui_modifier) {
    mGraphicComponent::update_content = true;
    // The release ends the mode that is on, whichever button it came from.
    bool* modes[] = {&rotating, &zooming, &panning};
    for (bool* mode : modes) {
        if (!*mode) continue;
        *mode = false;
        repaint();
        return true;
    }
    return false;
}

bool mguiNavigateView3D::mouse_motion(int x, int y) {
    if (rotating) rotate_to(x, y);
    else if (zooming) zoom_drag();
    else if (panning) pan_to(x, y);
    else return false;
    // Stored only after the step, because the handlers above take the old position as their
    // starting point.
    last_x = x;
    last_y = y;
    repaint();
    return true;
}

void mguiNavigateView3D::rotate_to(int x, int y) {
    float q[4];
    const bool globe = mGraphicComponent::dimension == 2 && hit_test_object;
    // The trackball also serves the globe when either end of the step misses the surface.
    if (!globe || !grab_globe(x, y, q)) trackball_step(x, y, q);
    // q covers only the step since the last motion, so the result becomes the base for the next
    // step.
    add_quats(q, previous_quaternion, quaternion);
    std::copy(quaternion, quaternion + 4, previous_quaternion);
}

// The surface point under the last position turns to the one under the pointer. Both are
// taken from the globe's centre, which a pan moves away from the world's origin.
bool mguiNavigateView3D::grab_globe(int x, int y, float* q) {
    float current[3], last[3];
    if (!pick(x, y, current, 1) || !pick(last_x, last_y, last, 1)) return false;
    vsub(current, translation, current);
    vsub(last, translation, last);
    float axis[3], angle;
    two_axes_to_quat2(last, current, q, axis, &angle);
    const float dx = float(x - last_x), dy = float(y - last_y);
    const float d = std::sqrt(dx * dx + dy * dy);
    // Free rotation keeps the direct turn from last to current. The test for d also guards the
    // divisions below.
    if (!meridian_upright || std::fabs(angle) <= 1e-9f || d == 0) return true;
    // Upright: the vertical part turns about the screen's x axis, the horizontal part about
    // the polar axis.
    float x_axis[3] = {1, 0, 0}, polar[3];
    polar_axis(previous_quaternion, polar);
    float tilt[4], turn[4];
    // The angle is shared out by direction: for dx = 3, dy = 4, d is 5, so the tilt gets -0.8 and
    // the turn -0.6 of it.
    axis_to_quat(x_axis, (dy > 0 ? -1 : 1) * angle * std::fabs(dy) / d, tilt);
    axis_to_quat(polar, (dx > 0 ? -1 : 1) * angle * std::fabs(dx) / d, turn);
    add_quats(tilt, turn, q);
    return true;
}

void mguiNavigateView3D::trackball_step(int x, int y, float* q) {
    const float w = float(viewport_width), h = float(viewport_height);
    // Without a window size the step is the identity, which leaves the rotation as it was.
    if (w <= 0 || h <= 0) {
        vzero(q);
        q[3] = 1;
        return;
    }
    // Pixels map to a span of 2 across the window, less when magnified: in an 800 pixel window, a
    // drag of 80 spans 0.2 at scale 1 but 0.05 at scale 4. The y terms use h - y because window y
    // grows downwards.
    const float sx = 2 / w / std::max(scale, 1.0f), sy = 2 / h / std::max(scale, 1.0f);
    const float p1x = last_x * sx - 1, p1y = (h - last_y) * sy - 1;
    const float p2x = x * sx - 1, p2y = (h - y) * sy - 1;
    if (meridian_upright) {
        // q works both ways: it carries the polar axis into the call below and comes back holding
        // the rotation step.
        polar_axis(previous_quaternion, q);
        trackball_meridian_upright(q, p1x, p1y, p2x, p2y);
    } else {
        trackball(q, p1x, p1y, p2x, p2y);
    }
}

void mguiNavigateView3D::zoom_drag() {
    int viewport[4] = {0, 0, 0, 0};
    mgral::getViewport(viewport);
    if (viewport[3] > 0) {
        // Above scale 1 the exponent shrinks with the scale: a drag over the full viewport height
        // gives 5 at scale 1 but 5^0.5, about 2.24, at scale 2.
        const float f =
            std::pow(5.0f, (last_fy - last_event.fy) / float(viewport[3]) / std::max(scale, 1.0f));
        if (!zoom_refused(scale, f)) {
            scale *= f;
            if (f > 1) {
                float s[3] = {scale, scale, scale};
                const unsigned int list = hit_test_object ? hit_test_object->getHitTestObject() : 0;
                // Only zooming in can bring the surface up to the camera. The returned scale
                // replaces the requested one, and translation is handed over with it.
                scale = mgral::moveCameraInFrontOfObject(list, quaternion, s, translation);
            }
        }
    }
    // Updated even after a refused step, so that dragging back takes effect at once.
    last_fy = last_event.fy;
}

void mguiNavigateView3D::pan_to(int x, int y) {
    float current[3], last[3];
    // In view coordinates the difference of the two hits is the translation that keeps the grabbed
    // point under the pointer.
    if (pick(x, y, current, 2) && pick(last_x, last_y, last, 2)) {
        for (int i = 0; i < 3; ++i) translation[i] += current[i] - last[i];
        return;
    }
    if (viewport_width <= 0 || viewport_height <= 0) return;
    // Off the surface the whole window counts as 2 units: 80 pixels of 800 move the view by 0.2.
    // The y difference is reversed because window y grows downwards.
    translation[0] += 2.0f * (x - last_x) / viewport_width;
    translation[1] += 2.0f * (last_y - y) / viewport_height;
}

// Zooms about the surface point under the pointer. That point is taken in world
// coordinates: the zoom keeps it where it is, so the camera never passes the surface.
bool mguiNavigateView3D::mouse_double_down(int x, int y, mgui_button button, mgui_modifier) {
    if (!hit_test_object || toolkit != 1) return true;
    float p[3];
    if (!pick(x, y, p, 1)) return true;
    if (button == BUTTON_RIGHT) {
        gl3dzoomout(zoom_step, p[0], p[1], p[2], &scale, translation);
    } else if (button == BUTTON_LEFT) {
        float s[3] = {scale * zoom_step, scale * zoom_step, scale * zoom_step};
        const float allowed = mgral::moveCameraInFrontOfObject(hit_test_object->getHitTestObject(),
                                                               quaternion, s, translation);
        // The factor comes from the scale allowed, not the one asked for: from scale 2 with step
        // 1.1, 2.2 is requested, and if 2.1 is allowed the zoom is by 1.05.
        gl3dzoomin(allowed / scale, p[0], p[1], p[2], &scale, translation);
    } else {
        return true;
    }
    repaint();
    return true;
}

bool mguiNavigateView3D::mouse_wheel(int x, int y, mgui_event_type type) {
    return mouse_double_down(x, y, type == WHEEL_UP ? BUTTON_LEFT : BUTTON_RIGHT, MODIFIER_NULL);
}
