/*
 * Fills, compares and prints input events. Construction goes through init, so no field starts
 * undefined. The event printer builds on the smaller printers for type, key, button and modifiers,
 * and the functions that return strings run those same printers into a string stream, so streamed
 * and returned text agree.
 */
#include "app/mgui2/mgui_event.h"

#include <ostream>
#include <sstream>

mgui_key mgui_key_CTRL(int c) {
    // Folding comes first because the offset 96 fits lower case: 'C' (67) becomes 99 and gives 3.
    // Characters other than letters are not rejected and give numbers outside 1..26.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return c - 96;
}

mgui_event::mgui_event(mgui_event_type t) {
    init();
    // Must follow init, which resets type to EVENT_NULL.
    type = t;
}

void mgui_event::init() {
    type = EVENT_NULL;
    button = BUTTON_NULL;
    key = KEY_NULL;
    modifier = MODIFIER_NULL;
    ascii_char = KEY_NULL;
    wx = wy = 0;
    fy = 0;
    time = 0;
    timer_id = 0;
    str.clear();
    data = origin = nullptr;
}

void mgui_event::set_key(mgui_key k) { key = (k >= 'A' && k <= 'Z') ? k + ('a' - 'A') : k; }

bool mgui_event::operator==(const mgui_event& o) const {
    return type == o.type && button == o.button && key == o.key && modifier == o.modifier &&
           wx == o.wx && wy == o.wy && fy == o.fy && timer_id == o.timer_id && str == o.str &&
           data == o.data && origin == o.origin;
}

std::ostream& operator<<(std::ostream& os, mgui_event_type t) {
    static const char* const names[] = {
        "EVENT_NULL", "ENTER",       "LEAVE",   "BUTTON_DOWN", nullptr, "BUTTON_UP",    "MOTION",
        "KEY_PRESS",  "KEY_RELEASE", "RESHAPE", "TIMER",       "DRAW",  "DRAW_OVERLAY", "STRING",
        "HSCROLL",    "VSCROLL",     "DESTROY", nullptr,       "OTHER"};
    // The value is the index, so the null entries keep later names in place. Codes 4 and 17, and
    // those beyond the table such as WHEEL_UP (21), take the bad event branch.
    if (t >= 0 && t < int(sizeof names / sizeof names[0]) && names[t]) os << names[t];
    else os << "[mgui2/mgui_event : bad event, code " << int(t) << "]";
    return os;
}

// The names of the set bits, in bit order, separated by one blank.
static void print_bits(std::ostream& os, int bits, const char* const* names, int count) {
    bool first = true;
    // Bits from count upward are ignored, and a value of 0 prints nothing.
    for (int i = 0; i < count; ++i) {
        if (!(bits & (1 << i))) continue;
        if (!first) os << ' ';
        os << names[i];
        first = false;
    }
}

std::ostream& operator<<(std::ostream& os, mgui_button b) {
    static const char* const names[] = {"left", "middle", "right"};
    print_bits(os, b, names, 3);
    return os;
}

std::ostream& operator<<(std::ostream& os, mgui_modifier m) {
    static const char* const names[] = {"ctrl", "shift", "meta", "alt"};
    print_bits(os, m, names, 4);
    return os;
}

void print_key(std::ostream& os, mgui_key k) {
    static const char* const special[] = {
        "F1",          "F2",        "F3",           "F4",          "F5",      "F6",
        "F7",          "F8",        "F9",           "F10",         "F11",     "F12",
        "CURSOR_LEFT", "CURSOR_UP", "CURSOR_RIGHT", "CURSOR_DOWN", "PAGE_UP", "PAGE_DOWN",
        "HOME",        "END",       "DELETE",       "INSERT"};
    // The number comes first, then a readable form: 3 prints 3/^C, 97 prints 97/a and 269 prints
    // 269/CURSOR_LEFT, index 12 of the table. The table must keep the order of the codes from
    // KEY_F1 to INSERT.
    os << k << '/';
    if (k >= 0 && k <= 26) os << '^' << char(k + 64);
    else if (k >= 27 && k <= 255) os << char(k);
    else if (k >= KEY_F1 && k <= INSERT) os << special[k - KEY_F1];
    else os << "[Bad key, code " << k << "]";
}

std::ostream& operator<<(std::ostream& os, const mgui_event& e) {
    os << "[type:";
    os << e.type;
    if (e.key != 0) {
        os << ", key:";
        print_key(os, e.key);
    }
    if (e.ascii_char != 0) {
        os << ", ascii_char: ";
        print_key(os, e.ascii_char);
    }
    if (e.button != 0) {
        os << ", button:";
        os << e.button;
    }
    if (e.modifier != 0) {
        os << ", modifiers:";
        os << e.modifier;
    }
    os << ", w(" << e.wx << "," << e.wy << ")"
       << ", time:" << e.time << "ms";
    if (!e.str.empty()) os << ", vcl_string:\"" << e.str << "\"";
    return os << "]";
}

template <typename T>
static std::string printed(T value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

std::string event_type_string(mgui_event_type t) { return printed(t); }
std::string button_string(mgui_button b) { return printed(b); }
std::string modifier_string(mgui_modifier m) { return printed(m); }
// Going through printed would pick the stream's integer output and lose the readable part.
std::string key_string(mgui_key k) {
    std::ostringstream os;
    print_key(os, k);
    return os.str();
}
