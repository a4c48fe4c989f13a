/*
 * Decides whether an event is the gesture a condition describes. The constructors go through init,
 * which records the kind and folds control codes and capitals to lower-case letters with a
 * modifier. The call operator first rejects a condition that is off, then compares just the fields
 * that belong to its kind.
 */
#include "app/mgui2/mgui_event_condition.h"

#include <sstream>

mgui_event_condition::mgui_event_condition() {
    init(KEY_NULL, KEY_NULL, BUTTON_NULL, MODIFIER_NULL, false, false, none);
}

mgui_event_condition::mgui_event_condition(mgui_button b, mgui_modifier m, bool is_pressed) {
    init(KEY_NULL, KEY_NULL, b, m, is_pressed, true, mouse_button);
}

// The character is kept in ascii_char, which fold_key leaves alone, so 'A' and 'a' stay different
// conditions.
mgui_event_condition::mgui_event_condition(mgui_key c, bool is_pressed) {
    init(KEY_NULL, c, BUTTON_NULL, MODIFIER_NULL, is_pressed, true, character);
}

mgui_event_condition::mgui_event_condition(mgui_key k, mgui_modifier m, bool is_pressed) {
    init(k, KEY_NULL, BUTTON_NULL, m, is_pressed, true, key_stroke);
}

void mgui_event_condition::init(mgui_key k, mgui_key ascii, mgui_button b, mgui_modifier m,
                                bool is_pressed, bool is_on, event_types kind) {
    key = k;
    ascii_char = ascii;
    button = b;
    modifier = m;
    pressed = is_pressed;
    on = is_on;
    type = kind;
    fold_key();
}

// The modifier passed in is replaced, not combined: key 3 becomes 'c' with ctrl alone, and 'A'
// becomes 'a' with shift alone.
void mgui_event_condition::fold_key() {
    if (key >= 1 && key <= 31) {
        key += 96;
        modifier = MODIFIER_CTRL;
    } else if (key >= 'A' && key <= 'Z') {
        key += 'a' - 'A';
        modifier = MODIFIER_SHIFT;
    }
}

bool mgui_event_condition::operator()(const mgui_event& e) const {
    if (!on) return false;
    bool want_pressed;
    switch (e.type) {
        case BUTTON_DOWN:
        case BUTTON_UP:
            want_pressed = e.type == BUTTON_DOWN;
            // Modifiers must be equal, not merely included: a condition for the plain left button
            // fails while shift is held.
            return type == mouse_button && pressed == want_pressed && e.button == button &&
                   e.modifier == modifier;
        case KEY_PRESS:
        case KEY_RELEASE:
            want_pressed = e.type == KEY_PRESS;
            if (pressed != want_pressed) return false;
            if (type == character) return e.ascii_char == ascii_char;
            if (type == key_stroke) return e.key == key && e.modifier == modifier;
            return false;
        default: return false;
    }
}

std::string mgui_event_condition::as_string(int) const {
    std::ostringstream os;
    // A key stroke given as 'A' reads "shift 97/a"; whether it waits for a press or a release is
    // not shown.
    if (modifier & MODIFIER_SHIFT) os << "shift ";
    if (modifier & MODIFIER_CTRL) os << "ctrl ";
    if (modifier & MODIFIER_META) os << "meta ";
    if (modifier & MODIFIER_ALT) os << "alt ";
    if (button == BUTTON_LEFT) os << "left";
    else if (button == BUTTON_MIDDLE) os << "middle";
    else if (button == BUTTON_RIGHT) os << "right";
    if (key != 0) print_key(os, key);
    if (ascii_char != 0) print_key(os, ascii_char);
    return os.str();
}
