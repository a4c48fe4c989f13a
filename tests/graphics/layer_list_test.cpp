/*
 * Exercises graphicsLayerManager by building small lists of test layers, changing them, and
 * checking the entries, the current and drawing positions and the layer objects that remain. What
 * is drawn is judged from the toolkit calls captured in rec, so a test clears rec when it wants to
 * see only what follows. The view dimension, theme, scale and offsets are statics of
 * mGraphicComponent shared by the whole program. SetUp resets the dimension and theme, while a
 * test that alters scale or offsets has to put them back itself.
 */
#include <gtest/gtest.h>

#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicThumbnail.h"
#include "support/mgral_recording.h"
#include "test_layers.h"

namespace {

// Gives each test a fresh recording toolkit and a flat 1000 x 800 view. The title tests depend on
// that height: their first line starts at device y 750.
class LayerList : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
        mgral::setDimension(GRAPHICS_2D_PLANE);
        mgral::setupProjectionViewport(1000, 800);
        // Drops whatever the setup calls above recorded, so counts and first-call checks start
        // with the test's own calls.
        rec->clear();
    }
    void TearDown() override {
        mgral::uninit();
        // The lists are locals of the test body and are destroyed before TearDown runs, so any
        // other count means a layer was not deleted exactly once.
        EXPECT_EQ(TestLayer::alive, 0);
    }
    // Adds a test layer whose marker is its position + 1.
    TestLayer* add(graphicsLayerManager& list, int type, const char* name = "layer") {
        // The list takes ownership of the layer; no test deletes one itself. Emptied slots count
        // towards layer_count(), so the marker follows the position and not the number of live
        // layers.
        auto* l = new TestLayer(name, static_cast<unsigned>(list.layer_count() + 1));
        list.add_graphic_layer(type, l);
        return l;
    }
    std::vector<int> types(const graphicsLayerManager& list) const {
        std::vector<int> out;
        for (auto& e : list.graphics_layers) out.push_back(e.layer_type);
        return out;
    }
    mgral_recording* rec = nullptr;
};

TEST_F(LayerList, AddingSetsCurrentAndDrawingLayer) {
    graphicsLayerManager list;
    // The return value is the zero-based position of the new entry. Type 14 is editable, so this
    // layer becomes both current and drawing layer.
    EXPECT_EQ(list.add_graphic_layer(14, new TestLayer("chart", 1)), 0);
    EXPECT_EQ(list.current_layer, 0);
    EXPECT_EQ(list.drawing_layer, 0);
    // Type 4 is not editable: the current position moves to 1 while the drawing position stays at
    // 0.
    EXPECT_EQ(list.add_graphic_layer(4, new TestLayer("grid", 2)), 1);
    EXPECT_EQ(list.current_layer, 1);
    EXPECT_EQ(list.drawing_layer, 0);
    EXPECT_TRUE(list.graphics_layers[0].editable);
    EXPECT_FALSE(list.graphics_layers[1].editable);
    // A hidden editable layer still becomes the drawing layer.
    EXPECT_EQ(list.add_graphic_layer(18, false, new TestLayer("section", 3)), 2);
    EXPECT_EQ(list.drawing_layer, 2);
    EXPECT_FALSE(list.graphics_layers[2].visible);
    EXPECT_EQ(list.get_layer_type(1), 4);
    // Positions outside the list are answered with neutral values, 0 for the type and an empty
    // name, so callers may ask without a range check.
    EXPECT_EQ(list.get_layer_type(7), 0);
    EXPECT_EQ(list.get_layer_filename(0), "chart");
    EXPECT_EQ(list.get_layer_filename(-1), "");
    // Only entry 0 qualifies: entry 1 is visible but not editable, and entry 2 is editable but
    // hidden.
    EXPECT_EQ(list.get_all_drawn_graphics(),
              (std::vector<mGraphicLayer*>{list.graphics_layers[0].layer}));
}

// Follows the drawing position through a list with one grid at 0 and two editable layers at 1 and
// 2. A drawing layer that gets hidden hands its role to another visible editable layer, or leaves
// -1 when there is none.
TEST_F(LayerList, HideAndShowMoveTheDrawingLayer) {
    graphicsLayerManager list;
    add(list, 4);
    TestLayer* first = add(list, 14);
    TestLayer* second = add(list, 14);
    EXPECT_EQ(list.get_drawing_graphics(), second);
    list.hide_layer(2);
    EXPECT_EQ(list.drawing_layer, 1);
    EXPECT_EQ(list.get_drawing_graphics(), first);
    list.hide_layer(1);
    EXPECT_EQ(list.drawing_layer, -1);
    EXPECT_EQ(list.get_drawing_graphics(), nullptr);
    list.show_layer(0);  // not editable
    EXPECT_EQ(list.drawing_layer, -1);
    // With the position at -1, the first editable layer to be shown takes the role.
    list.show_layer(2);
    EXPECT_EQ(list.drawing_layer, 2);
    list.show_layer(1);  // a drawing layer exists already
    EXPECT_EQ(list.drawing_layer, 2);
    list.set_drawing_layer(0);  // not editable: ignored
    EXPECT_EQ(list.drawing_layer, 2);
    // Looks the entry up by type and object together. The next call passes the same object with
    // type 4 and finds no match, so the position stays at 1.
    list.set_drawing_graphics(14, first);
    EXPECT_EQ(list.drawing_layer, 1);
    list.set_drawing_graphics(4, first);  // wrong type: nothing
    EXPECT_EQ(list.drawing_layer, 1);
    // Positions 9 and -3 are outside the list, and both calls must leave it unchanged.
    list.hide_layer(9);
    list.show_layer(-3);
    list.hide_layer(0);
    // Entry 0 has just been hidden, so the search settles on 1, the first visible entry, which
    // here is also the drawing layer.
    list.find_current_layer();
    EXPECT_EQ(list.current_layer, 1);
}

// Removal comes in two forms. With keep_slot true the layer object is deleted but its entry stays,
// so other positions remain valid until remove_zombie_layers() closes the gaps. With false the
// entry goes at once and later positions drop by one.
TEST_F(LayerList, RemovingWithSlotsKeepsPositionsUntilZombiesGo) {
    graphicsLayerManager list;
    add(list, 4);
    TestLayer* chart = add(list, 14);
    add(list, 3);
    add(list, 2);
    TestLayer* last = add(list, 1);
    list.set_drawing_layer(1);
    list.remove_layer(0, true);
    // Position 2 still names the type 3 layer, because removing entry 0 left its slot behind.
    list.remove_layer(2, true);
    EXPECT_EQ(list.layer_count(), 5);
    EXPECT_EQ(list.graphics_layers[0].layer, nullptr);
    EXPECT_FALSE(list.graphics_layers[0].visible);
    // Two of the five objects are already gone although all five entries are still counted.
    EXPECT_EQ(TestLayer::alive, 3);
    // Dropping slots 0 and 2 moves the chart from 1 to 0 and the last layer from 4 to 2. The
    // drawing and current positions have to shift with them to keep naming the same objects.
    list.remove_zombie_layers(false);
    EXPECT_EQ(types(list), (std::vector<int>{14, 2, 1}));
    EXPECT_EQ(list.get_drawing_graphics(), chart);
    EXPECT_EQ(list.drawing_layer, 0);
    EXPECT_EQ(list.current_layer, 2);  // moved down with its entry
    EXPECT_EQ(list.get_current_graphics(), last);

    // Without a slot the entry goes at once; the chart goes, so does the drawing layer.
    list.remove_layer(0, false);
    EXPECT_EQ(types(list), (std::vector<int>{2, 1}));
    EXPECT_EQ(list.drawing_layer, -1);
    EXPECT_EQ(list.current_layer, 1);
    // This removes the current entry itself. The current position becomes -1 and does not fall
    // back to the layer left at 0.
    list.remove_layer(1, false);
    EXPECT_EQ(list.current_layer, -1);
    EXPECT_EQ(list.get_current_graphics(), nullptr);
    list.remove_layer(5, false);  // invalid: nothing
    list.remove_all_layers();
    EXPECT_EQ(list.layer_count(), 0);
    EXPECT_EQ(list.current_layer, -1);
}

TEST_F(LayerList, ZombieWalkKeepsTheDrawingLayerObjectOrPicksAnother) {
    graphicsLayerManager list;
    add(list, 4);
    TestLayer* a = add(list, 14);
    TestLayer* b = add(list, 14);
    list.set_drawing_layer(2);
    list.hide_layer(2);                // drawing layer moves to a
    list.set_drawing_graphics(14, b);  // hidden, yet set directly
    // The slot at 0 makes the walk move b from position 2 to 1, so the drawing position must be
    // worked out again.
    list.remove_layer(0, true);
    list.remove_zombie_layers(false);
    EXPECT_EQ(list.get_drawing_graphics(), a);  // b is hidden: the first visible editable one
}

// Covers entries that hold a list of their own. Calls with a second index reach into the inner
// list, and the page's title and legend indices have to follow when sub-layers disappear.
TEST_F(LayerList, ModelLayersAndTheirSubLayers) {
    graphicsLayerManager list;
    layoutManager page;
    page.layers = &list;
    add(list, 3);
    auto* model = new TestModelLayer("model", 9);
    model->SetLayout(&page);
    list.add_graphic_layer(107, model);
    for (int i = 0; i < 3; ++i) model->inner.add_graphic_layer(4, new TestLayer("sub", 20 + i));
    // Both indices pack two numbers: the model layer's position 1 in the upper half and a
    // sub-layer number in the lower 16 bits, so this one is 65536 + 2 = 65538.
    page.TitleLayerIndex = (1 << 16) | 2;
    page.LegendLayerIndex = (1 << 16) | 1;

    // For hiding and showing, the second index is the zero-based position in the inner list. The
    // model layer's own visibility is left alone.
    list.hide_layer(1, 1);
    EXPECT_TRUE(list.graphics_layers[1].visible);
    EXPECT_FALSE(model->inner.graphics_layers[1].visible);
    list.show_layer(1, 1);
    EXPECT_TRUE(model->inner.graphics_layers[1].visible);

    // For selection the second index is shifted by one: 0 means the model layer itself and 1 to 3
    // mean inner entries 0 to 2. Toggling 0 carries the new state to every sub-layer.
    list.toggle_layer_selection_state(1, 0);
    EXPECT_TRUE(list.is_layer_selected(1, 0));
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(list.is_layer_selected(1, k));
    list.toggle_layer_selection_state(1, 2);
    EXPECT_FALSE(list.is_layer_selected(1, 2));
    // Sub-layer 2 is already off here and must stay off, so the sub-layers take over the model
    // layer's new state instead of each being flipped.
    list.toggle_layer_selection_state(1, 0);
    for (int k = 0; k <= 3; ++k) EXPECT_FALSE(list.is_layer_selected(1, k));
    list.select_all_layers();
    EXPECT_TRUE(list.is_layer_selected(1, 3));
    EXPECT_EQ(list.get_selected_layers(), (std::vector<int>{0, 1}));
    // Replaces the outer selection: entry 0 loses its mark, and position 7, which does not exist,
    // is ignored.
    list.set_selected_layers({1, 7});
    EXPECT_EQ(list.get_selected_layers(), (std::vector<int>{1}));
    EXPECT_TRUE(list.is_layer_selected(1, 1));  // inner lists are not touched
    list.deselect_all_layers();
    EXPECT_FALSE(list.is_layer_selected(1, 1));

    // Removing sub-layers leaves slots in the inner list, whatever keep_slot says.
    for (int k = 0; k < 3; ++k) list.remove_layer(1, k, false);
    // The slots are what let the loop count k upwards, since each removal leaves the remaining
    // sub-layers at their positions.
    EXPECT_EQ(model->inner.layer_count(), 3);
    // Passing false clears the inner slots but keeps the model layer they emptied. The title and
    // legend indices named sub-layers that are gone, so they return to -1.
    list.remove_zombie_layers(false);
    EXPECT_EQ(model->inner.layer_count(), 0);
    EXPECT_EQ(list.layer_count(), 2);
    EXPECT_EQ(page.TitleLayerIndex, -1);
    EXPECT_FALSE(page.UseGraphLayerTitle);
    EXPECT_EQ(page.LegendLayerIndex, -1);

    // Passing true also drops model layers without any sub-layers, which leaves only the type 3
    // layer.
    list.remove_zombie_layers(true);
    EXPECT_EQ(types(list), (std::vector<int>{3}));
    // A model layer whose inner list is empty goes as a whole.
    auto* empty = new TestModelLayer("empty", 10);
    list.add_graphic_layer(109, empty);
    // There is no sub-layer 0 to take out, so the call empties the outer entry. The walk then
    // removes that slot even with false.
    list.remove_layer(1, 0, true);
    list.remove_zombie_layers(false);
    EXPECT_EQ(list.layer_count(), 1);
}

// After sorting, order[i] holds the old position of the entry now at i. Here order[0] is 1,
// because the type 101 layer moved from position 1 to the front.
TEST_F(LayerList, SortOrdersByDrawingClass) {
    graphicsLayerManager list;
    add(list, 3, "station");
    add(list, 101, "awx");
    TestLayer* shaded = add(list, 4, "shaded");
    shaded->shaded = true;
    add(list, 120, "volume");
    add(list, 4, "plain");
    list.current_layer = 0;
    list.drawing_layer = -1;
    // Starts with a leftover value to show that sortLayers() replaces the contents and does not
    // append.
    std::vector<int> order{42};
    list.sortLayers(order);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 0, 3}));
    std::vector<std::string> names;
    for (auto& e : list.graphics_layers) names.push_back(e.layer->name());
    EXPECT_EQ(names, (std::vector<std::string>{"awx", "shaded", "plain", "station", "volume"}));
    EXPECT_EQ(list.current_layer, 3);  // the station layer's new position

    // The two trivial cases differ: a list with one entry leaves the caller's vector as it was,
    // while an empty list clears it.
    graphicsLayerManager one, none;
    add(one, 120);
    std::vector<int> untouched{7, 7};
    one.sortLayers(untouched);
    EXPECT_EQ(untouched, (std::vector<int>{7, 7}));
    none.sortLayers(untouched);
    EXPECT_TRUE(untouched.empty());
}

// Types 100, 13 and 102 are drawn before the type 4 grid although the grid comes first in the
// list; among themselves they keep list order. The test layers put their marker into the recorded
// call, which makes the order readable.
TEST_F(LayerList, DrawsImagesFirstEachInsideItsMask) {
    graphicsLayerManager list;
    TestMap map;
    layoutManager page;
    page.map = &map;
    add(list, 4);                       // marker 1
    add(list, 100)->apply_mask = true;  // radar mosaic, marker 2
    add(list, 3);                       // marker 3
    add(list, 13);                      // marker 4
    // This layer has a page with a map too, but without its mask flag it must be drawn with no
    // stencil calls around it.
    add(list, 102)->layout = &page;     // marker 5, no mask flag
    list.hide_layer(2);
    list.graphics_layers[1].layer->layout = &page;
    list.draw_graphics(false);
    std::vector<std::string> log;
    for (auto& c : rec->calls) log.push_back(c.line());
    // The stencil test is on for marker 2 alone and switched off before marker 4, so one layer's
    // mask cannot clip the next. Marker 3 is hidden and missing.
    EXPECT_EQ(log, (std::vector<std::string>{"enableStencilTest(1)", "executeBatchList(2)",
                                             "enableStencilTest(0)", "executeBatchList(4)",
                                             "executeBatchList(5)", "executeBatchList(1)"}));
    rec->clear();
    // Passing true takes the layers' other drawing path: the test layers then show up as setFont
    // calls with their markers, in the same order, and no batch list is executed.
    list.draw_graphics(true);
    std::vector<double> fonts;
    for (auto* c : rec->named("setFont")) fonts.push_back(c->args[0]);
    EXPECT_EQ(fonts, (std::vector<double>{2, 4, 5, 1}));
    EXPECT_EQ(rec->count("executeBatchList"), 0);
}

TEST_F(LayerList, ReplaceCarriesSettingsByEntryKind) {
    graphicsLayerManager list;
    TestLayer* old = add(list, 4);
    auto* fresh = new TestLayer("fresh", 7);
    // The replacement goes into the current entry. The new layer first takes over settings from
    // the old one, which is then deleted; each item in carried is the source layer and the entry
    // type.
    list.replace_graphic_layer(fresh);
    EXPECT_EQ(list.graphics_layers[0].layer, fresh);
    ASSERT_EQ(fresh->carried.size(), 1u);
    EXPECT_EQ(fresh->carried[0], std::make_pair(static_cast<mGraphicLayer*>(old), 4));
    EXPECT_EQ(TestLayer::alive, 1);
    list.replace_graphic_layer(
        fresh);  // the same object: carried over from itself, nothing deleted
    EXPECT_EQ(fresh->carried.size(), 2u);
    EXPECT_EQ(fresh->carried[1].first, fresh);
    EXPECT_EQ(TestLayer::alive, 1);

    // Model layers carry sub-layer by sub-layer when the lists line up, types 11 and 4 only.
    auto* m1 = new TestModelLayer("m", 1);
    // Adding makes this model layer current, so the following replacements act on it and not on
    // entry 0.
    list.add_graphic_layer(106, m1);
    std::vector<TestLayer*> olds, news;
    auto* m2 = new TestModelLayer("m", 2);
    for (int type : {11, 4, 24}) {
        olds.push_back(new TestLayer("o", 0));
        news.push_back(new TestLayer("n", 0));
        m1->inner.add_graphic_layer(type, olds.back());
        m2->inner.add_graphic_layer(type, news.back());
    }
    list.replace_graphic_layer(m2);
    // The model layer itself receives nothing; the pairs below belong to its sub-layers, matched
    // by position. The old pointers serve only as addresses to compare, since those objects have
    // been deleted.
    EXPECT_TRUE(m2->carried.empty());
    EXPECT_EQ(news[0]->carried, (std::vector<std::pair<mGraphicLayer*, int>>{{olds[0], 11}}));
    EXPECT_EQ(news[1]->carried, (std::vector<std::pair<mGraphicLayer*, int>>{{olds[1], 4}}));
    EXPECT_TRUE(news[2]->carried.empty());
    auto* m3 = new TestModelLayer("m", 3);  // two sub-layers against three: nothing carried
    auto* x = new TestLayer("x", 0);
    m3->inner.add_graphic_layer(4, x);
    m3->inner.add_graphic_layer(4, new TestLayer("y", 0));
    list.replace_graphic_layer(m3);
    EXPECT_TRUE(x->carried.empty());
    EXPECT_TRUE(m3->carried.empty());

    list.current_layer = -1;
    ::testing::internal::CaptureStderr();
    // Nothing is replaced without a current layer, yet the call still takes ownership: nobody else
    // holds the new layer, and TearDown expects none alive.
    list.replace_graphic_layer(new TestLayer("orphan", 0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "graphicsLayerManager::replace_graphic_layer(): no current layer.\n");
}

// The last layer's title is written first, and earlier layers follow on the rows above it.
// Position and text size are divided back through scale and offset so the titles stay put on the
// screen while the map is zoomed.
TEST_F(LayerList, TitlesRunUpFromTheLastLayer) {
    graphicsLayerManager list;
    add(list, 4, "first")->colour = 0xff00ff00;
    add(list, 3, "hidden");
    add(list, 2, "last");
    list.hide_layer(1);
    layoutManager page;
    page.SetWindowRect(0, 0, 1000, 800);
    list.layout = &page;
    mGraphicComponent::scale = 2.0f;
    mGraphicComponent::offsetx = 10.0f;
    mGraphicComponent::offsety = 0.0f;
    list.draw_layer_titles();
    auto texts = rec->named("drawString");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "last");
    EXPECT_EQ(texts[1]->text, "first");
    // Device (10, 750) into the image plane: ((10 - 10) / 2, 750 / 2); size 1 becomes 0.6.
    EXPECT_EQ(texts[0]->args, (std::vector<double>{0, 375, 0, 0, 0, 0.6f, 2}));
    // Each row is a step of -2 and the hidden layer keeps its row, so the first layer sits two
    // rows up, at -4.
    EXPECT_EQ(texts[1]->args[3], -4);  // the hidden layer leaves a gap
    auto colours = rec->named("foregroundColor3f");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0]->args, (std::vector<double>{1, 1, 1}));  // theme 0 and no colour: white
    // The layer's own colour 0xff00ff00 has a green byte of 255 and no red or blue, which gives
    // (0, 1, 0).
    EXPECT_EQ(colours[1]->args, (std::vector<double>{0, 1, 0}));
    rec->clear();
    // The theme decides the fallback colour for layers that have none: black titles when
    // publishing, white in operation.
    list.set_graphics_theme(GRAPHICS_THEME_PUBLISH);
    EXPECT_EQ(mGraphicComponent::highlight_color, 0xff7030a0u);
    list.draw_layer_titles();
    EXPECT_EQ(rec->named("foregroundColor3f")[0]->args, (std::vector<double>{0, 0, 0}));
    list.set_graphics_theme(GRAPHICS_THEME_OPERATION);
    EXPECT_EQ(mGraphicComponent::highlight_color, 0xffffffffu);
    // SetUp does not reset these, so leaving them changed would move the drawing in later tests.
    mGraphicComponent::scale = 1.0f;
    mGraphicComponent::offsetx = 0.0f;
}

TEST_F(LayerList, TitlesInThe3DViewsAreScreenFixed) {
    graphicsLayerManager list;
    add(list, 4, "a");
    add(list, 3, "b");
    // The dimension is held both by the components and by the toolkit, and the two must agree
    // before anything is drawn.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    mgral::setDimension(GRAPHICS_3D_CUBE);
    mgral::setupProjectionViewport(1000, 800);
    rec->clear();
    list.draw_layer_titles();  // no layout: the viewport
    auto texts = rec->named("drawString3ti");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "b");
    EXPECT_EQ(texts[0]->args[9], 0.025f);
    EXPECT_GT(texts[1]->args[1], texts[0]->args[1]);  // the earlier layer one line higher up
    auto planes = rec->named("convertCoordDev2Toolkit");
    ASSERT_EQ(planes.size(), 2u);
    // The 800 pixel high viewport gives the same start as the page in the flat view, device y 750.
    // The next title is 15 pixels higher, at 735, as device y grows downwards.
    EXPECT_EQ(planes[0]->args, (std::vector<double>{10, 750}));
    EXPECT_EQ(planes[1]->args, (std::vector<double>{10, 735}));
    EXPECT_EQ(rec->named("foregroundColor3f")[0]->args, (std::vector<double>{1, 1, 1}));
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
}

TEST_F(LayerList, NotificationsReachEveryLayer) {
    graphicsLayerManager list;
    TestLayer* a = add(list, 4);
    TestLayer* b = add(list, 3);
    // Hidden on purpose: a layer left out of these notifications would be out of date when shown
    // again. The particle count below includes it as well.
    list.hide_layer(1);
    b->particles = true;
    list.OnProjChange();
    list.OnDimensionChanged();
    list.OnRenderToolkitChanged();
    EXPECT_EQ(a->projChanges + b->projChanges, 2);
    EXPECT_EQ(a->dimensionChanges + b->dimensionChanges, 2);
    EXPECT_EQ(a->batchLists + b->batchLists, 2);
    EXPECT_EQ(list.get_number_particle_layers(), 1);
    list.current_layer = 1;
    // The shade count goes to the current layer only. One step up and two down end at -1, so the
    // manager sets no lower limit.
    list.IncreContourShadeCount();
    list.DecreContourShadeCount();
    list.DecreContourShadeCount();
    EXPECT_EQ(b->shadeCount, -1);
    list.set_graphics_dimension(GRAPHICS_3D_SPHERE);
    EXPECT_EQ(mGraphicComponent::dimension, GRAPHICS_3D_SPHERE);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
}

TEST_F(LayerList, ThumbnailsDrawOnTheThemeBackground) {
    graphicsLayerManager list;
    list.draw_thumbnails(true);
    EXPECT_TRUE(rec->calls.empty());
    // Two rows of two RGBA pixels, all with alpha 0. The thumbnail stores the rows in reverse
    // order and makes them opaque, so its first pixel is the caller's third, with alpha 255.
    unsigned char px[2 * 2 * 4] = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0, 4, 4, 4, 0};
    auto* t = new mGraphicThumbnail("view 1", px, 2, 2, 5, 6, 50, 60);
    list.add_thumbnail(t);
    EXPECT_EQ(t->pixel_copy()[0], 3);  // the caller's last row first
    EXPECT_EQ(t->pixel_copy()[3], 255);
    list.set_graphics_theme(GRAPHICS_THEME_PUBLISH);
    // The argument is handed on to the thumbnails as their title flag, which is why no string is
    // drawn in this pass.
    list.draw_thumbnails(false);
    EXPECT_FALSE(t->get_show_title());
    EXPECT_NEAR(rec->last("backgroundColor")->args[0], 0x20 / 255.0, 1e-6);
    EXPECT_EQ(rec->last("backgroundColor")->args[3], 0);
    EXPECT_EQ(rec->count("updateBackgroundColor"), 1);
    EXPECT_EQ(rec->count("drawString"), 0);
    list.set_graphics_theme(GRAPHICS_THEME_OPERATION);
    list.draw_thumbnails(true);
    EXPECT_EQ(rec->last("backgroundColor")->args[0], 1);
    EXPECT_EQ(rec->last("drawString")->text, "view 1");
    EXPECT_EQ(rec->last("drawString")->args[3], -1.5);
    // The picture is drawn on its rectangle each time, after the title.
    ASSERT_EQ(rec->count("drawTexture"), 2);
    const auto* quad = rec->last("drawTexture");
    // Arguments 1 to 4 are the rectangle given to the constructor: 5, 6, 50 and 60.
    EXPECT_EQ(quad->args[1], 5);
    EXPECT_EQ(quad->args[2], 6);
    EXPECT_EQ(quad->args[3], 50);
    EXPECT_EQ(quad->args[4], 60);
}

}  // namespace
