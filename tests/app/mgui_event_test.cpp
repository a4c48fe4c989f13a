// The view event record, its conditions and printers, the view's dispatch and the canvas's
// translation of Qt mouse events.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <sstream>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/mgui2/mguiView.h"
#include "app/mgui2/mgui_event.h"
#include "app/mgui2/mgui_event_condition.h"

namespace {

// Checks view events at each stage of their path: a Qt mouse event translated by
// GLWidget::to_mgui_event, the event record itself, the conditions that match it, the text it
// prints as, and mguiView::handle passing it to a virtual method. Most tests loop over a table of
// cases and stream a value that tells which row failed. make() and text() supply the events and
// capture printed output, while TracingView records the call that handle() reached. Nothing here
// opens a window: the views are built with null pointers and the Qt events are constructed
// directly.
mgui_event make(mgui_event_type type, mgui_button button = BUTTON_NULL,
                mgui_modifier modifier = MODIFIER_NULL) {
    mgui_event e(type);
    e.button = button;
    e.modifier = modifier;
    return e;
}

template <typename T>
std::string text(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

}  // namespace

TEST(MguiEvent, EqualityIgnoresTimeAndCharacterButNotFloatY) {
    mgui_event a(MOTION), b(MOTION);
    // All compared fields are set alike first, so that time and ascii_char are the only
    // differences when the first comparison runs.
    a.wx = b.wx = 10;
    a.wy = b.wy = 20;
    a.fy = b.fy = 20;
    a.time = 5;
    b.time = 900;
    a.ascii_char = 'x';
    EXPECT_TRUE(a == b);
    // wy stays 20 in both events, so half a pixel in fy alone is enough to make them unequal.
    b.fy = 20.5f;
    EXPECT_FALSE(a == b);
    b.fy = 20;
    // fy is put back before data is changed, which leaves the pointer as the only compared
    // difference: null in a, the address of a local in b.
    int other = 0;
    b.data = &other;
    EXPECT_FALSE(a == b);
    // Times are in milliseconds: 900 - 5 = 895, which is 0.895 s or 895000 microseconds.
    EXPECT_DOUBLE_EQ(b.secs_since(a), 0.895);
    EXPECT_EQ(b.usecs_since(a), 895000);
}

TEST(MguiEvent, NewAndKeyHelpers) {
    // The constructor takes only the type; the fields checked below must start out cleared without
    // a call to init().
    mgui_event e(KEY_PRESS);
    EXPECT_EQ(e.type, KEY_PRESS);
    EXPECT_EQ(e.button, BUTTON_NULL);
    EXPECT_EQ(e.time, 0);
    EXPECT_EQ(e.data, nullptr);
    EXPECT_TRUE(e.str.empty());
    // set_key folds letters to lower case, so 'Q' is stored as 'q', while a character without case
    // such as '#' is stored unchanged.
    e.set_key('Q');
    EXPECT_EQ(e.key, 'q');
    e.set_key('#');
    EXPECT_EQ(e.key, '#');
    e.modifier = mgui_modifier(MODIFIER_CTRL | MODIFIER_SHIFT);
    EXPECT_TRUE(e.modifier_is_down(MODIFIER_CTRL));
    EXPECT_TRUE(e.modifier_is_down(mgui_modifier(MODIFIER_CTRL | MODIFIER_SHIFT)));
    // modifier_is_down needs all the bits asked for: with ctrl and shift held, ctrl plus alt fails
    // although ctrl is down.
    EXPECT_FALSE(e.modifier_is_down(mgui_modifier(MODIFIER_CTRL | MODIFIER_ALT)));
    // init() returns a used event to the cleared state, so even the type given at construction is
    // lost.
    e.init();
    EXPECT_EQ(e.type, EVENT_NULL);
    EXPECT_EQ(e.modifier, MODIFIER_NULL);
    // A control code is the letter's place in the alphabet whatever its case: 'a' and 'A' give 1,
    // 'z' gives 26.
    EXPECT_EQ(mgui_key_CTRL('a'), 1);
    EXPECT_EQ(mgui_key_CTRL('A'), 1);
    EXPECT_EQ(mgui_key_CTRL('z'), 26);
}

TEST(MguiEventCondition, KeyRulesOfTheConstructors) {
    // Keys are normalised before they are stored. Codes 1 to 26 become the letter plus ctrl (1 +
    // 96 = 97, 'a'), and capitals become the small letter plus shift. In both cases the implied
    // modifier replaces the given one, so alt is dropped in the second and fifth rows. Small
    // letters and named keys such as CURSOR_UP keep the modifier they were given.
    struct Case {
        mgui_key key;
        mgui_modifier given;
        mgui_key want_key;
        mgui_modifier want_modifier;
    } cases[] = {
        {1, MODIFIER_NULL, 'a', MODIFIER_CTRL},
        {1, MODIFIER_ALT, 'a', MODIFIER_CTRL},
        {26, MODIFIER_NULL, 'z', MODIFIER_CTRL},
        {'Q', MODIFIER_NULL, 'q', MODIFIER_SHIFT},
        {'Q', MODIFIER_ALT, 'q', MODIFIER_SHIFT},
        {'q', MODIFIER_ALT, 'q', MODIFIER_ALT},
        {CURSOR_UP, MODIFIER_META, CURSOR_UP, MODIFIER_META},
    };
    for (const Case& c : cases) {
        mgui_event_condition k(c.key, c.given, true);
        EXPECT_EQ(k.key, c.want_key) << c.key;
        EXPECT_EQ(k.modifier, c.want_modifier) << c.key;
        EXPECT_EQ(k.type, mgui_event_condition::key_stroke);
        // init() on a default condition must apply the same key rules as the constructor, so both
        // are held to the same expected columns.
        mgui_event_condition i;
        i.init(c.key, 0, BUTTON_NULL, c.given, true, true, mgui_event_condition::key_stroke);
        EXPECT_EQ(i.key, c.want_key) << c.key;
        EXPECT_EQ(i.modifier, c.want_modifier) << c.key;
    }
    // A condition built without arguments is off, and the Matching test relies on such a condition
    // rejecting events.
    mgui_event_condition off;
    EXPECT_FALSE(off.on);
    EXPECT_EQ(off.type, mgui_event_condition::none);
}

TEST(MguiEventCondition, Matching) {
    // The last argument picks the direction: true waits for the press, false for the release.
    mgui_event_condition left(BUTTON_LEFT, MODIFIER_NULL, true);
    mgui_event_condition left_up(BUTTON_LEFT, MODIFIER_NULL, false);
    mgui_event_condition shift_left(BUTTON_LEFT, MODIFIER_SHIFT, true);
    // The form without a modifier matches the character whatever else is held, so ctrl with x
    // passes. The three-argument form below wants the exact modifiers, so x with alt fails there.
    mgui_event_condition char_x(mgui_key('x'), true);
    mgui_event_condition key_x('x', MODIFIER_NULL, true);
    mgui_event_condition key_x_up('x', MODIFIER_NULL, false);
    mgui_event_condition off;
    // Sets both key and ascii_char, so one event can be tried on a character condition and on a
    // key condition.
    auto key = [](mgui_event_type type, char c, mgui_modifier m) {
        mgui_event e(type);
        e.set_key(c);
        e.ascii_char = c;
        e.modifier = m;
        return e;
    };
    struct Case {
        const char* what;
        // Held by reference: the conditions are locals declared above the table and outlive it.
        const mgui_event_condition& c;
        mgui_event e;
        bool match;
    } cases[] = {
        {"left press", left, make(BUTTON_DOWN, BUTTON_LEFT), true},
        {"right press on a left condition", left, make(BUTTON_DOWN, BUTTON_RIGHT), false},
        {"left release on a press condition", left, make(BUTTON_UP, BUTTON_LEFT), false},
        {"left release", left_up, make(BUTTON_UP, BUTTON_LEFT), true},
        {"left press with shift held", left, make(BUTTON_DOWN, BUTTON_LEFT, MODIFIER_SHIFT), false},
        {"shift left", shift_left, make(BUTTON_DOWN, BUTTON_LEFT, MODIFIER_SHIFT), true},
        {"double click", left, make(BUTTON_DOUBLE_DOWN, BUTTON_LEFT), false},
        {"motion", left, make(MOTION, BUTTON_LEFT), false},
        {"character, no modifier", char_x, key(KEY_PRESS, 'x', MODIFIER_NULL), true},
        {"character with ctrl", char_x, key(KEY_PRESS, 'x', MODIFIER_CTRL), true},
        {"character released", char_x, key(KEY_RELEASE, 'x', MODIFIER_NULL), false},
        {"key, exact modifiers", key_x, key(KEY_PRESS, 'x', MODIFIER_NULL), true},
        {"key with alt held", key_x, key(KEY_PRESS, 'x', MODIFIER_ALT), false},
        {"key released", key_x_up, key(KEY_RELEASE, 'x', MODIFIER_NULL), true},
        {"key condition on a button", key_x, make(BUTTON_DOWN, BUTTON_LEFT), false},
        {"off condition", off, make(BUTTON_DOWN, BUTTON_NULL), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.c(c.e), c.match) << c.what;
    // These overloads take no event type, so a press condition and a release condition answer
    // alike; the modifiers must still be equal.
    EXPECT_TRUE(left(BUTTON_LEFT, MODIFIER_NULL));
    EXPECT_TRUE(left_up(BUTTON_LEFT, MODIFIER_NULL));  // the short forms ignore pressed
    EXPECT_FALSE(left(BUTTON_LEFT, MODIFIER_CTRL));
    EXPECT_TRUE(key_x(mgui_key('x'), MODIFIER_NULL));
    // Being off outweighs the values: even the null button without modifiers is refused.
    EXPECT_FALSE(off(BUTTON_NULL, MODIFIER_NULL));
}

TEST(MguiEvent, PrintedForms) {
    // Flags print in a fixed order, not the order they were combined in: alt, ctrl and meta give
    // "ctrl meta alt", and an empty set prints nothing. A key prints as its number, a slash and a
    // name. Control codes are shown with the character 64 places higher, so 1 gives ^A and 0 gives
    // ^@. Numbers without a name, such as 256 just below F1, keep the number in the text.
    struct Case {
        std::string got, want;
    } cases[] = {
        {text(BUTTON_DOWN), "BUTTON_DOWN"},
        {text(DRAW_OVERLAY), "DRAW_OVERLAY"},
        {text(OTHER), "OTHER"},
        {text(BUTTON_DOUBLE_DOWN), "[mgui2/mgui_event : bad event, code 4]"},
        {text(mgui_event_type(17)), "[mgui2/mgui_event : bad event, code 17]"},
        {text(WHEEL_UP), "[mgui2/mgui_event : bad event, code 21]"},
        {text(mgui_button(BUTTON_LEFT | BUTTON_RIGHT)), "left right"},
        {text(BUTTON_NULL), ""},
        {text(mgui_modifier(MODIFIER_ALT | MODIFIER_CTRL | MODIFIER_META)), "ctrl meta alt"},
        {key_string(1), "1/^A"},
        {key_string(0), "0/^@"},
        {key_string('z'), "122/z"},
        {key_string(257), "257/F1"},
        {key_string(CURSOR_DOWN), "272/CURSOR_DOWN"},
        {key_string(INSERT), "278/INSERT"},
        {key_string(256), "256/[Bad key, code 256]"},
        {key_string(300), "300/[Bad key, code 300]"},
        {key_string(-2), "-2/[Bad key, code -2]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

    // Parts that do not apply are left out: this event prints no key or string, and the key stroke
    // below prints no button or modifiers.
    mgui_event press = make(BUTTON_DOWN, BUTTON_RIGHT, MODIFIER_SHIFT);
    press.wx = 12;
    press.wy = 34;
    press.time = 56;
    EXPECT_EQ(text(press),
              "[type:BUTTON_DOWN, button:right, modifiers:shift, w(12,34), time:56ms]");
    mgui_event stroke(KEY_PRESS);
    // key and ascii_char are given different values to show that each is printed from its own
    // field.
    stroke.key = 1;
    stroke.ascii_char = 'a';
    stroke.str = "hi";
    EXPECT_EQ(text(stroke),
              "[type:KEY_PRESS, key:1/^A, ascii_char: 97/a, w(0,0), time:0ms, vcl_string:\"hi\"]");

    mgui_event_condition ctrl_right(BUTTON_RIGHT, mgui_modifier(MODIFIER_CTRL | MODIFIER_SHIFT),
                                    true);
    EXPECT_EQ(ctrl_right.as_string(), "shift ctrl right");
    // Key 1 was already turned into 'a' with ctrl by the constructor, so it prints as "ctrl 97/a"
    // and not as "1/^A".
    EXPECT_EQ(mgui_event_condition(1, MODIFIER_NULL, true).as_string(), "ctrl 97/a");
    EXPECT_EQ(mgui_event_condition(mgui_key('%'), true).as_string(), "37/%");
}

namespace {
// Writes down which operation the dispatch reached.
struct TracingView : mguiView {
    TracingView() : mguiView(1, nullptr, nullptr) {}
    std::vector<std::string> calls;
    // Returns true so that the result of handle() shows whether an override was reached.
    bool note(const std::string& s) {
        calls.push_back(s);
        return true;
    }
    bool draw() override { return note("draw"); }
    bool resize() override { return note("resize"); }
    // Button and modifier are written as numbers, so the right button with alt at (7, 9) reads
    // "down 7 9 4 8".
    bool mouse_down(int x, int y, mgui_button b, mgui_modifier m) override {
        return note("down " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(b) + " " + std::to_string(m));
    }
    bool mouse_double_down(int, int, mgui_button, mgui_modifier) override { return note("double"); }
    bool mouse_up(int, int, mgui_button, mgui_modifier) override { return note("up"); }
    bool mouse_motion(int x, int y) override {
        return note("motion " + std::to_string(x) + " " + std::to_string(y));
    }
    // Both wheel directions arrive in this one method; the event type passed along, 21 or 22,
    // tells them apart.
    bool mouse_wheel(int, int, mgui_event_type t) override {
        return note("wheel " + std::to_string(t));
    }
    bool key_press(int, int, mgui_key k, mgui_modifier) override {
        return note("key " + std::to_string(k));
    }
    bool key_release(int, int, mgui_key, mgui_modifier) override { return note("key up"); }
};
}  // namespace

TEST(MguiView, HandleDispatchesByType) {
    struct Case {
        mgui_event_type type;
        // Null marks a type that handle() passes to no method; it must then return false and leave
        // calls empty.
        const char* want;
    } cases[] = {
        {BUTTON_DOWN, "down 7 9 4 8"},
        {BUTTON_DOUBLE_DOWN, "double"},
        {BUTTON_UP, "up"},
        {MOTION, "motion 7 9"},
        {KEY_PRESS, "key 120"},
        {KEY_RELEASE, "key up"},
        {RESHAPE, "resize"},
        {DRAW, "draw"},
        {WHEEL_UP, "wheel 21"},
        {WHEEL_DOWN, "wheel 22"},
        {TIMER, nullptr},
        {ENTER, nullptr},
        {DRAW_OVERLAY, nullptr},
        {STRING, nullptr},
    };
    for (const Case& c : cases) {
        // A new view for each row keeps calls from earlier rows out of the size check.
        TracingView view;
        mgui_event e = make(c.type, BUTTON_RIGHT, MODIFIER_ALT);
        e.wx = 7;
        e.wy = 9;
        e.key = 'x';
        e.time = 42;
        EXPECT_EQ(view.handle(e), c.want != nullptr) << c.type;
        if (c.want) {
            // Stops the test before calls[0] is read from an empty vector.
            ASSERT_EQ(view.calls.size(), 1u) << c.type;
            EXPECT_EQ(view.calls[0], c.want);
        } else {
            EXPECT_TRUE(view.calls.empty()) << c.type;
        }
        // Checked for the undispatched types too, so last_event must be stored even when no method
        // is called.
        EXPECT_EQ(view.last_event.time, 42) << "the event is kept before the call";
    }
    // The base class's own mouse_down reports the event as not handled, and handle() passes that
    // result on.
    mguiView base(1, nullptr, nullptr);
    EXPECT_FALSE(base.handle(make(BUTTON_DOWN, BUTTON_LEFT)));
}

TEST(CanvasEvents, QtMouseEventsBecomeViewEvents) {
    // Ctrl, shift or alt alone is carried over. Ctrl and shift together, or Meta, give
    // MODIFIER_NULL, so the result never holds a combination in these rows.
    struct Case {
        QEvent::Type qt;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        mgui_event_type type;
        mgui_button want_button;
        mgui_modifier want_modifier;
    } cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier, BUTTON_DOWN, BUTTON_LEFT,
         MODIFIER_NULL},
        {QEvent::MouseButtonDblClick, Qt::MiddleButton, Qt::ControlModifier, BUTTON_DOUBLE_DOWN,
         BUTTON_MIDDLE, MODIFIER_CTRL},
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::ShiftModifier, BUTTON_UP, BUTTON_RIGHT,
         MODIFIER_SHIFT},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::AltModifier, BUTTON_DOWN, BUTTON_RIGHT,
         MODIFIER_ALT},
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier,
         BUTTON_DOWN, BUTTON_LEFT, MODIFIER_NULL},
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::MetaModifier, BUTTON_DOWN, BUTTON_LEFT,
         MODIFIER_NULL},
        {QEvent::MouseMove, Qt::NoButton, Qt::NoModifier, MOTION, BUTTON_NULL, MODIFIER_NULL},
    };
    for (const Case& c : cases) {
        // The y position has a fraction to separate two fields: wy becomes the whole pixel 47,
        // while fy keeps 47.25.
        QMouseEvent qe(c.qt, QPointF(31, 47.25), c.button, c.button, c.modifiers);
        const mgui_event e = GLWidget::to_mgui_event(&qe);
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.button, c.want_button);
        EXPECT_EQ(e.modifier, c.want_modifier) << int(c.modifiers);
        EXPECT_EQ(e.wx, 31);
        EXPECT_EQ(e.wy, 47);
        EXPECT_FLOAT_EQ(e.fy, 47.25f);
    }
}
