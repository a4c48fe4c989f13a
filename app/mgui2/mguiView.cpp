/*
 * Keeps a copy of each event and hands it to the virtual operation for its type, whose answer goes
 * back to the caller.
 */
#include "app/mgui2/mguiView.h"

bool mguiView::handle(const mgui_event& e) {
    // Copied before the dispatch, so an operation can also read what its arguments leave out, such
    // as time.
    last_event = e;
    switch (e.type) {
        case BUTTON_DOWN: return mouse_down(e.wx, e.wy, e.button, e.modifier);
        case BUTTON_DOUBLE_DOWN: return mouse_double_down(e.wx, e.wy, e.button, e.modifier);
        case BUTTON_UP: return mouse_up(e.wx, e.wy, e.button, e.modifier);
        case MOTION: return mouse_motion(e.wx, e.wy);
        case KEY_PRESS: return key_press(e.wx, e.wy, e.key, e.modifier);
        case KEY_RELEASE: return key_release(e.wx, e.wy, e.key, e.modifier);
        case RESHAPE: return resize();
        case DRAW: return draw();
        case WHEEL_UP:
        case WHEEL_DOWN: return mouse_wheel(e.wx, e.wy, e.type);
        default: return false;
    }
}
