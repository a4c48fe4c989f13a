// The drawing tools driven by event scripts: the rubber-band view with a fake adaptor
// (scripted text-dialog answers), an identity 2D projection (window pixel = degrees) and a
// real layer list with its chart makers; the edits go through the undo commands.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "app/mgui2/commandManager.h"
#include "app/mgui2/mCommand.h"
#include "app/mgui2/mDrawCommands.h"
#include "app/mgui2/mguiAdaptor.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/mguiRubberbandClient.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/chart/mDrawingLayerMakers.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// Identity conversions; the text dialog answers from a script (null: cancelled).
struct ScriptedAdaptor : mguiAdaptor {
    std::deque<const char*> answers;
    std::vector<std::string> titles;
    int redraws = 0, swaps = 0;
    void convert_coordinate_dev2gl(int x, int y, float* tx, float* ty) override {
        *tx = float(x);
        *ty = float(y);
    }
    void convert_coordinate_dev2log(int, int, int*, int*) override {}
    void post_redraw(bool) override { ++redraws; }
    void post_message(const void*, unsigned, const void*) override {}
    void make_current() override {}
    void swap_buffer() override { ++swaps; }
    void draw_rubberband_rect(int, int, int, int, int, int) override {}
    int produce_textentry_dialog(const char* title, char* text) override {
        titles.push_back(title);
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return 0;
        }
        std::strncpy(text, answers.front(), 79);
        text[79] = 0;
        answers.pop_front();
        return 1;
    }
};

mgui_event mouse(mgui_event_type type, mgui_button button, int x, int y) {
    mgui_event e(type);
    e.button = button;
    e.wx = x;
    e.wy = y;
    return e;
}

class DrawingTools : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mgral::setDimension(0);
        mgral::setupProjectionViewport(800, 600);
        register_drawing_layer_makers();
        client.layers = &layers;
        client.commands = &commands;
        view.reset(new mguiRubberbandView(1, &adaptor, &client, &nav));
        nav.scale = 1;
        view->image_to_world_hook = [](float x, float y, float* lon, float* lat) {
            *lon = x;
            *lat = y;
            return true;
        };
        view->world_to_image_hook = [](float lon, float lat, float* x, float* y) {
            *x = lon;
            *y = lat;
            return true;
        };
    }
    void TearDown() override { view.reset(); }

    bool send(mgui_event_type type, mgui_button button, int x, int y) {
        return view->handle(mouse(type, button, x, y));
    }
    bool click(mgui_button button, int x, int y) {
        const bool down = send(BUTTON_DOWN, button, x, y);
        send(BUTTON_UP, button, x, y);
        return down;
    }
    mGraphicSynopticChart* chart(int position = 0) {
        if (position >= layers.layer_count()) return nullptr;
        return dynamic_cast<mGraphicSynopticChart*>(layers.graphics_layers[position].layer);
    }
    std::size_t elements(int position = 0) {
        mGraphicSynopticChart* c = chart(position);
        return c ? c->children.size() : 0;
    }
    template <class T>
    T* last(int position = 0) {
        mGraphicSynopticChart* c = chart(position);
        return c && !c->children.empty() ? dynamic_cast<T*>(c->children.back()) : nullptr;
    }
    mGraphicComponent* with_id(std::uint64_t id, int position = 0) {
        mGraphicSynopticChart* c = chart(position);
        if (c)
            for (mGraphicComponent* e : c->children)
                if (e->id == id) return e;
        return nullptr;
    }
    // A straight isoline (147) along 30 N, highlighted.
    mGraphicComponent* highlighted_isoline() {
        const float lons[] = {100, 105, 110, 115, 120}, lats[] = {30, 30, 30, 30, 30};
        mGraphicComponent* line = layers.add_graphic_element(147, 5, lons, lats);
        layers.set_highlight(line);
        return line;
    }

    mgral_recording* rec = nullptr;
    graphicsLayerManager layers;
    commandManager commands;
    mguiRubberbandClient client;
    mguiNavigateView nav;
    ScriptedAdaptor adaptor;
    std::unique_ptr<mguiRubberbandView> view;
};

// The undo history on real charts, one step after another.
TEST_F(DrawingTools, UndoHistoryScenario) {
    EXPECT_FALSE(commands.canUndo());
    mGraphicComponent* symbol = client.add_weather_symbol(101, 120, 30);
    ASSERT_NE(symbol, nullptr);
    const std::uint64_t id = symbol->id;

    struct Step {
        const char* what;
        std::function<void()> run;
        bool present;
        float x, y;  // where the symbol is when present
        bool can_undo, can_redo;
    };
    const Step steps[] = {
        {"undo the add", [&] { commands.undoCommand(); }, false, 0, 0, false, true},
        {"redo the add", [&] { commands.redoCommand(); }, true, 120, 30, true, false},
        {"remove",
         [&] {
             layers.set_highlight(with_id(id));
             client.remove_highlighted();
         },
         false, 0, 0, true, false},
        {"undo the removal", [&] { commands.undoCommand(); }, true, 120, 30, true, true},
        {"redo the removal", [&] { commands.redoCommand(); }, false, 0, 0, true, false},
        {"undo it again", [&] { commands.undoCommand(); }, true, 120, 30, true, true},
        {"move by (2, 1)",
         [&] {
             layers.set_highlight(with_id(id));
             client.move_highlighted(2, 1);
         },
         true, 122, 31, true, false},
        {"undo the move", [&] { commands.undoCommand(); }, true, 120, 30, true, true},
        {"redo the move", [&] { commands.redoCommand(); }, true, 122, 31, true, false},
        {"undo the move again", [&] { commands.undoCommand(); }, true, 120, 30, true, true},
        {"a new edit ends redo", [&] { client.add_weather_symbol(112, 100, 20); }, true, 120, 30,
         true, false},
        {"undo the new edit", [&] { commands.undoCommand(); }, true, 120, 30, true, true},
        {"then the add before the undone move", [&] { commands.undoCommand(); }, false, 0, 0, false,
         true},
        {"redo the add", [&] { commands.redoCommand(); }, true, 120, 30, true, true},
        {"File > New", [&] { commands.addCommand(new mNewGraphicsCommand(&layers)); }, true, 120,
         30, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        auto* found = dynamic_cast<mGraphicWhetherSymbol*>(with_id(id));
        ASSERT_EQ(found != nullptr, s.present);
        if (found) {
            EXPECT_FLOAT_EQ(found->x, s.x);
            EXPECT_FLOAT_EQ(found->y, s.y);
        }
        EXPECT_EQ(commands.canUndo(), s.can_undo);
        EXPECT_EQ(commands.canRedo(), s.can_redo);
    }
    EXPECT_EQ(elements(0), 1u);  // the second symbol was undone and dropped
    EXPECT_EQ(layers.layer_count(), 2);
}

// Undo and redo change the chart the edit was made on, and nothing once it is gone.
TEST_F(DrawingTools, CommandsKeepTheirChart) {
    const std::uint64_t first = client.add_weather_symbol(101, 120, 30)->id;
    commands.addCommand(new mNewGraphicsCommand(&layers));  // chart 1, the drawing layer now
    ASSERT_EQ(layers.drawing_layer, 1);
    client.add_weather_symbol(101, 110, 20);
    commands.undoCommand();
    EXPECT_EQ(elements(1), 0u);
    layers.set_drawing_layer(0);
    commands.redoCommand();
    EXPECT_EQ(elements(0), 1u);
    EXPECT_EQ(elements(1), 1u);          // back in chart 1
    EXPECT_EQ(layers.drawing_layer, 0);  // the user's drawing layer stays

    // An edit in chart 0 with chart 1 drawing: undo empties chart 0 only.
    mDrawAddSymbolCommand* made = new mDrawAddSymbolCommand(&layers, 112, 115, 25);
    commands.addCommand(made);
    layers.set_drawing_layer(1);
    commands.undoCommand();
    EXPECT_EQ(elements(0), 1u);
    EXPECT_NE(with_id(first, 0), nullptr);
    EXPECT_EQ(elements(1), 1u);

    // Chart 0 deleted (as the layer window's Delete does): its commands do nothing.
    layers.remove_layer(0, false);
    ASSERT_EQ(layers.layer_count(), 1);
    commands.redoCommand();
    commands.undoCommand();
    commands.undoCommand();
    commands.redoCommand();
    commands.redoCommand();
    EXPECT_EQ(layers.layer_count(), 1);
    EXPECT_EQ(elements(0), 1u);
}

TEST_F(DrawingTools, AddsThatMakeNothingAreNotRecorded) {
    EXPECT_EQ(client.add_weather_symbol(155, 120, 30), nullptr);
    EXPECT_EQ(client.move_highlighted(1, 1), nullptr);  // nothing highlighted
    client.remove_highlighted();
    EXPECT_FALSE(commands.canUndo());
}

// 101: the symbol goes where the button is released; a right press does nothing.
TEST_F(DrawingTools, SymbolAtTheRelease) {
    view->changeDrawState(101);
    EXPECT_FALSE(send(BUTTON_DOWN, BUTTON_RIGHT, 100, 30));
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_LEFT, 100, 30));
    send(MOTION, BUTTON_NULL, 120, 30);
    EXPECT_TRUE(send(BUTTON_UP, BUTTON_LEFT, 130, 30));
    auto* symbol = last<mGraphicWhetherSymbol>();
    ASSERT_NE(symbol, nullptr);
    EXPECT_FLOAT_EQ(symbol->x, 130);
    EXPECT_FLOAT_EQ(symbol->y, 30);
    EXPECT_EQ(elements(), 1u);
    EXPECT_FALSE(view->stroke_open);
    EXPECT_TRUE(commands.canUndo());
}

// 102: two left clicks; the release between them does not finish the wind.
TEST_F(DrawingTools, VectorTakesTwoClicks) {
    view->changeDrawState(102);
    EXPECT_TRUE(click(BUTTON_LEFT, 100, 30));
    EXPECT_EQ(elements(), 0u);
    EXPECT_TRUE(view->stroke_open);
    rec->clear();
    send(MOTION, BUTTON_NULL, 105, 32);
    ASSERT_EQ(rec->count("drawGeometricObject"), 1);
    EXPECT_EQ(rec->last("drawGeometricObject")->points.size(), 2u);
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_LEFT, 110, 35));
    EXPECT_EQ(elements(), 1u);
    EXPECT_FALSE(view->stroke_open);
}

// 141: one point per left press, ended by a right press that is not part of the line; the
// preview is the stroke and the pointer, smoothed when the preview flag is set.
TEST_F(DrawingTools, LineCollectsPresses) {
    view->changeDrawState(141);
    for (int x : {100, 105, 110, 115}) EXPECT_TRUE(click(BUTTON_LEFT, x, 30 + (x - 100) / 5));
    EXPECT_EQ(view->stroke_lons.size(), 4u);
    rec->clear();
    send(MOTION, BUTTON_NULL, 118, 36);
    ASSERT_EQ(rec->count("drawGeometricObject"), 1);
    EXPECT_EQ(rec->last("drawGeometricObject")->points.size(), 5u);
    view->isoline_preview = 1;
    rec->clear();
    send(MOTION, BUTTON_NULL, 119, 36);
    ASSERT_EQ(rec->count("drawGeometricObject"), 1);
    EXPECT_GT(rec->last("drawGeometricObject")->points.size(), 5u);
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_RIGHT, 150, 50));
    ASSERT_EQ(elements(), 1u);
    mGraphicComponent* line = chart()->children.back();
    EXPECT_TRUE(line->PointOnObject(100, 30, 0.2f));
    EXPECT_FALSE(line->PointOnObject(150, 50, 5));
    EXPECT_FALSE(view->stroke_open);
}

// 153: "G" (161) on a left click, "D" (162) on a right click.
TEST_F(DrawingTools, HighAndLowCentres) {
    view->changeDrawState(153);
    const struct {
        mgui_button button;
        int code;
        const char* text;
    } cases[] = {{BUTTON_LEFT, 161, "G"}, {BUTTON_RIGHT, 162, "D"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(click(c.button, 110, 30));
        auto* text = last<mGraphicText>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->code, c.code);
    }
}

// 157: no stroke without a highlighted line (the press is taken all the same, so it does not
// pan); a two-point reshape changes nothing.
TEST_F(DrawingTools, ReshapeNeedsALineAndThreePoints) {
    view->changeDrawState(157);
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_LEFT, 100, 30));
    EXPECT_FALSE(view->stroke_open);
    layers.set_highlight(client.add_weather_symbol(101, 100, 30));
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_LEFT, 100, 30));
    EXPECT_FALSE(view->stroke_open);
    commands.undoCommand();
    ASSERT_FALSE(commands.canUndo());
    auto* line = dynamic_cast<mGraphicIsoline*>(highlighted_isoline());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_LEFT, 104, 30));
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_LEFT, 106, 33));
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_RIGHT, 108, 30));
    EXPECT_FALSE(view->stroke_open);
    EXPECT_FALSE(commands.canUndo());
}

// 158: a remembered label goes on at once on a right click; a left click asks, on that label.
TEST_F(DrawingTools, IsolineLabels) {
    mGraphicComponent* line = highlighted_isoline();
    view->changeDrawState(158);
    layers.set_highlight(line);  // choosing the tool dropped it
    adaptor.answers = {"5880"};
    EXPECT_TRUE(click(BUTTON_LEFT, 110, 30));
    ASSERT_EQ(adaptor.titles.size(), 1u);
    EXPECT_EQ(adaptor.titles[0], "Add isoline label:");
    EXPECT_TRUE(click(BUTTON_RIGHT, 112, 30));
    EXPECT_EQ(adaptor.titles.size(), 1u);  // no dialog
    adaptor.answers = {nullptr};           // cancelled: the remembered label
    EXPECT_TRUE(click(BUTTON_LEFT, 114, 30));
    EXPECT_EQ(adaptor.titles.size(), 2u);
    auto* isoline = dynamic_cast<mGraphicCompositeComponent*>(line);
    ASSERT_NE(isoline, nullptr);
    int labels = 0;
    for (mGraphicComponent* child : isoline->children)
        if (auto* t = dynamic_cast<mGraphicText*>(child)) labels += t->text == "5880";
    EXPECT_EQ(labels, 3);
    // Undo and redo of a label: it goes back under the isoline.
    const std::size_t before = isoline->children.size();
    commands.undoCommand();
    EXPECT_EQ(isoline->children.size(), before - 1);
    commands.redoCommand();
    EXPECT_EQ(isoline->children.size(), before);
}

// 159: a right click deletes the highlighted element, a left drag moves it by the drag.
TEST_F(DrawingTools, DeleteAndMove) {
    mGraphicComponent* keep = client.add_weather_symbol(101, 100, 30);
    mGraphicComponent* gone = client.add_weather_symbol(112, 120, 40);
    view->changeDrawState(159);
    EXPECT_TRUE(view->edit_mode);
    EXPECT_FALSE(send(BUTTON_DOWN, BUTTON_LEFT, 100, 30));  // nothing highlighted
    layers.set_highlight(gone);
    EXPECT_TRUE(click(BUTTON_RIGHT, 120, 40));
    EXPECT_EQ(elements(), 1u);
    layers.set_highlight(keep);
    EXPECT_TRUE(send(BUTTON_DOWN, BUTTON_LEFT, 100, 30));
    send(MOTION, BUTTON_NULL, 102, 31);
    send(MOTION, BUTTON_NULL, 103, 32);
    EXPECT_TRUE(send(BUTTON_UP, BUTTON_LEFT, 110, 50));  // the last position seen counts
    auto* moved = last<mGraphicWhetherSymbol>();
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->x, 103);
    EXPECT_FLOAT_EQ(moved->y, 32);
    commands.undoCommand();
    commands.undoCommand();
    EXPECT_EQ(elements(), 2u);
}

// 160 sets the roam flag, also twice; 101 clears it. 161 keeps the current state, and as the
// first choice leaves none, so events pass to navigation.
TEST_F(DrawingTools, ToolChoice) {
    view->changeDrawState(161);
    EXPECT_FALSE(view->has_state());
    EXPECT_FALSE(send(BUTTON_DOWN, BUTTON_LEFT, 100, 30));
    view->changeDrawState(160);
    EXPECT_TRUE(nav.roam);
    view->changeDrawState(160);
    EXPECT_TRUE(nav.roam);
    EXPECT_FALSE(send(BUTTON_DOWN, BUTTON_LEFT, 100, 30));
    view->changeDrawState(101);
    EXPECT_FALSE(nav.roam);
    view->changeDrawState(161);
    EXPECT_TRUE(view->has_state());
    EXPECT_TRUE(click(BUTTON_LEFT, 100, 30));  // still the symbol tool's gestures, code 161
    EXPECT_EQ(elements(), 0u);                 // which makes no symbol
}

// 234: the typed speed; "abc", zero and a cancelled dialog add nothing.
TEST_F(DrawingTools, WindWithTypedSpeed) {
    view->changeDrawState(234);
    const struct {
        const char* answer;
        std::size_t elements;
    } cases[] = {{"abc", 0}, {"0", 0}, {nullptr, 0}, {"12", 1}};
    for (const auto& c : cases) {
        adaptor.answers = {c.answer};
        click(BUTTON_LEFT, 100, 30);
        send(BUTTON_DOWN, BUTTON_LEFT, 110, 30);
        EXPECT_EQ(elements(), c.elements) << (c.answer ? c.answer : "cancelled");
        EXPECT_FALSE(view->stroke_open);
    }
    EXPECT_EQ(adaptor.titles.back(), "Enter wind velocity:");
}

}  // namespace
