#pragma once
// The window-system-neutral input event of the views, its enumerations and their printers.
#include <iosfwd>
#include <string>

enum mgui_event_type : int {
    EVENT_NULL = 0,
    ENTER = 1,
    LEAVE = 2,
    BUTTON_DOWN = 3,
    BUTTON_DOUBLE_DOWN = 4,  // also a wheel step sent by the canvas
    BUTTON_UP = 5,
    MOTION = 6,
    KEY_PRESS = 7,
    KEY_RELEASE = 8,
    RESHAPE = 9,
    TIMER = 10,
    DRAW = 11,
    DRAW_OVERLAY = 12,
    STRING = 13,
    HSCROLL = 14,
    VSCROLL = 15,
    DESTROY = 16,
    OTHER = 18,
    WHEEL_UP = 21,    // zoom in, as a left double click
    WHEEL_DOWN = 22,  // zoom out, as a right double click
};

enum mgui_button : int {  // bits
    BUTTON_NULL = 0,
    BUTTON_LEFT = 1,
    BUTTON_MIDDLE = 2,
    BUTTON_RIGHT = 4
};

enum mgui_modifier : int {  // bits
    MODIFIER_NULL = 0,
    MODIFIER_CTRL = 1,
    MODIFIER_SHIFT = 2,
    MODIFIER_META = 4,
    MODIFIER_ALT = 8
};

// 0 none, 1..26 ctrl+A..ctrl+Z, 27..255 the character, 257..278 the special keys.
typedef int mgui_key;
enum {
    KEY_NULL = 0,
    KEY_F1 = 257,  // F1..F12 are 257..268
    KEY_F12 = 268,
    CURSOR_LEFT = 269,
    CURSOR_UP = 270,
    CURSOR_RIGHT = 271,
    CURSOR_DOWN = 272,
    PAGE_UP = 273,
    PAGE_DOWN = 274,
    HOME = 275,
    END = 276,
    DELETE = 277,
    INSERT = 278,
};

// The control code of a letter: 'a' and 'A' give 1.
mgui_key mgui_key_CTRL(int c);

class mgui_event {
  public:
    explicit mgui_event(mgui_event_type t = EVENT_NULL);
    void init();  // every number 0, pointers null, string empty, type EVENT_NULL

    void set_key(mgui_key k);  // capitals are kept in lower case
    bool modifier_is_down(mgui_modifier m) const { return (modifier & m) == m; }
    double secs_since(const mgui_event& other) const { return (time - other.time) * 0.001; }
    long usecs_since(const mgui_event& other) const { return long(time - other.time) * 1000; }
    // Compares everything but time and ascii_char.
    bool operator==(const mgui_event& other) const;
    bool operator!=(const mgui_event& other) const { return !(*this == other); }

    mgui_event_type type;
    mgui_button button;
    mgui_key key;
    mgui_modifier modifier;
    mgui_key ascii_char;
    int wx, wy;  // window pixels, origin top left
    float fy;    // wy as a float
    int time;    // ms
    int timer_id;
    std::string str;
    const void* data;    // carried, never dereferenced
    const void* origin;  // carried, never dereferenced
};

std::ostream& operator<<(std::ostream& os, mgui_event_type t);
std::ostream& operator<<(std::ostream& os, mgui_button b);
std::ostream& operator<<(std::ostream& os, mgui_modifier m);
std::ostream& operator<<(std::ostream& os, const mgui_event& e);
// mgui_key is a plain int: its printer has a name of its own.
void print_key(std::ostream& os, mgui_key k);

std::string event_type_string(mgui_event_type t);
std::string button_string(mgui_button b);
std::string modifier_string(mgui_modifier m);
std::string key_string(mgui_key k);
