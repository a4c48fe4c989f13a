#pragma once
// A predicate on events: a button with its modifiers, a character, or a key with its modifiers.
#include <string>

#include "app/mgui2/mgui_event.h"

class mgui_event_condition {
  public:
    enum event_types { none = 0, mouse_button = 1, character = 2, key_stroke = 3 };

    mgui_event_condition();  // off: matches nothing
    mgui_event_condition(mgui_button b, mgui_modifier m, bool is_pressed = true);
    explicit mgui_event_condition(mgui_key c,
                                  bool is_pressed = true);  // a character, any modifiers
    mgui_event_condition(mgui_key k, mgui_modifier m,
                         bool is_pressed);  // a key, exactly these modifiers

    // Sets every field; a control code becomes its letter with ctrl, a capital its lower
    // case with shift.
    void init(mgui_key k, mgui_key ascii, mgui_button b, mgui_modifier m, bool is_pressed,
              bool is_on, event_types kind);

    bool operator()(const mgui_event& e) const;
    bool operator()(mgui_key k, mgui_modifier m) const { return on && key == k && modifier == m; }
    bool operator()(mgui_button b, mgui_modifier m) const {
        return on && button == b && modifier == m;
    }
    std::string as_string(int = 0) const;

    bool on;
    bool pressed;  // true matches presses, false releases
    mgui_key key;
    mgui_key ascii_char;
    mgui_button button;
    mgui_modifier modifier;
    event_types type;

  private:
    void fold_key();
};
