/*
 * Turns mouse events into changes of a scale and a toolkit-space offset, which together are the
 * transform of the flat map. A matching press switches on one of three modes, pan, zoom drag or
 * band, and switches the others off. Motion applies the mode step by step from the last position,
 * and the release of the matching button ends it. Pan and zoom change the transform during the
 * drag, while the band only previews a rectangle and changes the transform on release.
 */
#include "app/mgui2/mguiNavigateView.h"

#include <cmath>
#include <cstdlib>

#include "app/mgui2/mguiAdaptor.h"
#include "app/mgui2/mguiHostClient.h"
#include "graphics/mGraphicComponent.h"
#include "mgral/mgral.h"
#include "util/mViewTransform.h"

mguiNavigateView viewer(1);
mguiNavigateView3D viewer3d(1);

mguiNavigateView::mguiNavigateView(int toolkit, mguiAdaptor* adaptor, mguiHostClient* client)
    : mguiView(toolkit, adaptor, client),
      pan_condition(BUTTON_LEFT, MODIFIER_NULL, true),
      middle_condition(BUTTON_MIDDLE, MODIFIER_NULL, true) {}

void mguiNavigateView::to_toolkit(int x, int y, float* tx, float* ty) const {
    // Without an adaptor, window pixels pass through unchanged as toolkit coordinates.
    if (adaptor) {
        adaptor->convert_coordinate_dev2gl(x, y, tx, ty);
    } else {
        *tx = float(x);
        *ty = float(y);
    }
}

void mguiNavigateView::repaint() const {
    if (adaptor) adaptor->post_redraw(false);
}

bool mguiNavigateView::mouse_down(int x, int y, mgui_button button, mgui_modifier modifier) {
    // Stays false for the whole drag; mouse_up sets it again whichever button is released.
    mGraphicComponent::update_content = false;
    last_x = x;
    last_y = y;
    if (pan_condition(button, modifier)) {
        panning = true;
        zooming = banding = false;
        drag_button = button;
    }
    // The middle button zooms while roam is set and pans otherwise. The pan needs drag_button,
    // because mouse_up ends it only for that button.
    if (middle_condition(button, modifier)) {
        last_fy = last_event.fy;
        zooming = roam;
        panning = !roam;
        banding = false;
        drag_button = button;
    }
    if (button == BUTTON_RIGHT && modifier == MODIFIER_CTRL) {
        band_start_x = band_corner_x = x;
        band_start_y = band_corner_y = y;
        banding = true;
        panning = zooming = false;
    }
    return true;
}

bool mguiNavigateView::mouse_motion(int x, int y) {
    if (!draws()) {
        last_x = x;
        last_y = y;
        return false;
    }
    if (panning) {
        float tx, ty, lx, ly;
        to_toolkit(x, y, &tx, &ty);
        to_toolkit(last_x, last_y, &lx, &ly);
        // The offset is in toolkit units, so the pointer's step is added without dividing by the
        // scale.
        offset_x += tx - lx;
        offset_y += ty - ly;
        repaint();
    } else if (zooming) {
        int viewport[4] = {0, 0, 0, 0};
        mgral::getViewport(viewport);
        if (viewport[3] > 0) {
            // Exponential, so the steps of a drag multiply to the same factor as one long step. If
            // fy falls by the full viewport height, f is 5; if it rises by half the height, f is
            // 5^-0.5, about 0.45.
            const float f = std::pow(5.0f, (last_fy - last_event.fy) / float(viewport[3]));
            float tx, ty;
            to_toolkit(x, y, &tx, &ty);
            glzoomin(f, tx, ty, &scale, &offset_x, &offset_y);
        }
        repaint();
        last_fy = last_event.fy;
    } else if (banding) {
        follow_band(x, y);
        if (toolkit == 1) draw_band_preview();
    } else {
        return false;
    }
    last_x = x;
    last_y = y;
    return true;
}

// The corner follows the pointer keeping the window's aspect ratio.
void mguiNavigateView::follow_band(int x, int y) {
    if (viewport_width <= 0 || viewport_height <= 0) return;
    const float a = float(viewport_width) / float(viewport_height);
    const float dx = float(std::abs(band_start_x - x)), dy = float(std::abs(band_start_y - y));
    // The longer side, measured against the aspect ratio, decides. In an 800 x 400 window a is 2;
    // from (100, 100) to a pointer at (300, 150), dx = 200 exceeds 50 * 2, so the corner becomes
    // (300, 200).
    if (dx > dy * a) {
        band_corner_x = x;
        band_corner_y = int(y >= band_start_y ? band_start_y + dx / a : band_start_y - dx / a);
    } else {
        band_corner_x = int(x >= band_start_x ? band_start_x + dy * a : band_start_x - dy * a);
        band_corner_y = y;
    }
}

// Drawn straight into the back buffer and shown, without the canvas's repaint.
void mguiNavigateView::draw_band_preview() const {
    float x1, y1, x2, y2;
    to_toolkit(band_start_x, band_start_y, &x1, &y1);
    to_toolkit(band_corner_x, band_corner_y, &x2, &y2);
    // setupModelView applies offset and scale to what is drawn, so the corners go back to image
    // coordinates first.
    convert_coordinate_gl2im(x1, y1, &x1, &y1, offset_x, offset_y, scale);
    convert_coordinate_gl2im(x2, y2, &x2, &y2, offset_x, offset_y, scale);
    // This runs from a mouse event, outside the canvas's own painting, so the context has to be
    // made current.
    if (adaptor) adaptor->make_current();
    mgral::setupModelView(offset_x, offset_y, scale, scale);
    // The back buffer holds nothing defined after a swap: start from the background.
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    if (client) client->draw(scale, offset_x, offset_y);
    mgral::foregroundColor3f(1, 0, 0);
    tag_mpoint loop[4] = {{x1, y1, 0}, {x1, y2, 0}, {x2, y2, 0}, {x2, y1, 0}};
    mgral::drawGeometricObject(2, loop, 4);
    if (adaptor) adaptor->swap_buffer();
}

bool mguiNavigateView::mouse_up(int, int, mgui_button button, mgui_modifier) {
    mGraphicComponent::update_content = true;
    if (panning && button == drag_button) {
        panning = false;
        repaint();
    } else if (zooming && button == BUTTON_MIDDLE) {
        zooming = false;
        repaint();
    } else if (banding && button == BUTTON_RIGHT) {
        banding = false;
        if (toolkit == 1) finish_band();
        else repaint();
    }
    return true;
}

// A band wider than a sixteenth of the window zooms it to fill the window, centred.
void mguiNavigateView::finish_band() {
    const int width = std::abs(band_start_x - band_corner_x);
    // In an 800 pixel window the band must be at least 50 wide. The test for 0 matters below 16
    // pixels, where the shift gives 0 and the division would follow.
    if (width < (viewport_width >> 4) || width == 0) return;
    const float f = float(viewport_width) / float(width);
    const int cx = band_start_x + ((band_corner_x - band_start_x) >> 1);
    const int cy = band_start_y + ((band_corner_y - band_start_y) >> 1);
    float tx, ty, mx, my;
    to_toolkit(cx, cy, &tx, &ty);
    glzoomin(f, tx, ty, &scale, &offset_x, &offset_y);
    to_toolkit(viewport_width / 2, viewport_height / 2, &mx, &my);
    // After the zoom about the band's centre, this shift carries that centre to the middle of the
    // window.
    offset_x += mx - tx;
    offset_y += my - ty;
    repaint();
}

bool mguiNavigateView::mouse_double_down(int x, int y, mgui_button button, mgui_modifier) {
    if (!draws()) return false;
    float tx, ty;
    to_toolkit(x, y, &tx, &ty);
    if (button == BUTTON_LEFT) glzoomin(zoom_step, tx, ty, &scale, &offset_x, &offset_y);
    else if (button == BUTTON_RIGHT) glzoomout(zoom_step, tx, ty, &scale, &offset_x, &offset_y);
    else return true;
    repaint();
    return true;
}

bool mguiNavigateView::mouse_wheel(int x, int y, mgui_event_type type) {
    // A wheel step is a double click: WHEEL_UP zooms in as the left button does, and other types
    // zoom out.
    return mouse_double_down(x, y, type == WHEEL_UP ? BUTTON_LEFT : BUTTON_RIGHT, MODIFIER_NULL);
}
