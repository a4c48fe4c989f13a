// Contour entries of a layer: colours, selection, carrying over, session block.
#include <sstream>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicContour.h"
#include "layer_fixture.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "util/mColorTables.h"

namespace {

// Checks how a grid layer's contour entries hold their colours, are drawn and selected, pass to a
// replacing layer and survive a session block. Layers are built on the fixture's bowl grid,
// entries are made with ComputeIsoline, and the results are read from the entries, the recorder or
// the written text. Automatic colours come from one static pool, a bit mask plus the last index
// given out, which all layers share. The expected numbers therefore need a pool with nothing held
// when a test starts, and each layer left alive in a test keeps its colour occupied.
obj_analysis_param no_oa() { return {0, 0, 0, 0, 0, 0, 0, false}; }

class ContourLayer : public LayerFixture {};

TEST_F(ContourLayer, AutomaticColoursAreUniqueAndTheLowestFreedComesBack) {
    mGraphicLayerGrid a("a", bowl());
    ASSERT_TRUE(a.ComputeIsoline(1, no_oa(), isoline_analysis_param()));
    // On the heap, so that the delete further down can free this layer's colour in the middle of
    // the test while a still holds its own.
    mGraphicLayerGrid* b = new mGraphicLayerGrid("b", bowl());
    ASSERT_TRUE(b->ComputeIsoline(1, no_oa(), isoline_analysis_param()));
    EXPECT_EQ(a.contours[0].param.color_index, 0);
    EXPECT_EQ(b->contours[0].param.color_index, 1);
    EXPECT_EQ(b->contours[0].param.color, 0xff00b050u);
    EXPECT_EQ(b->color(), 0xff00b050u);
    // The two layers hold 0 and 1, so the loop takes the other sixteen, 2 to 17. The next request
    // finds none and gets -1, leaving the last index at 17.
    for (int i = 2; i < 18; ++i) EXPECT_EQ(mGraphicLayerContour::assign_contour_color(), i);
    EXPECT_EQ(mGraphicLayerContour::assign_contour_color(), -1);
    EXPECT_EQ(mGraphicLayerContour::_contour_color_index, 17);
    a.ComputeIsoline(2, no_oa(), isoline_analysis_param());
    EXPECT_EQ(a.contours[1].param.color_index, -1);  // all taken: black
    EXPECT_EQ(a.contours[1].param.color, 0xff000000u);
    // Colour 5 is released before 1, yet 1 must come back first: the lowest free index wins, not
    // the one that was freed earliest.
    mGraphicLayerContour::release_contour_color(5);
    delete b;  // frees 1
    EXPECT_EQ(mGraphicLayerContour::assign_contour_color(), 1);
    EXPECT_EQ(mGraphicLayerContour::assign_contour_color(), 5);
}

// New display settings on an entry holding an automatic colour: a picked colour (-1) or
// another index gives it back, the same one changes nothing, an index that is no automatic
// colour is not taken.
TEST_F(ContourLayer, DisplaySettingsGiveBackOrKeepTheAutomaticColour) {
    // Layer a starts with colour 0 and b with 1, which gives next_free. Asking for 5 frees 0, so 0
    // comes next; keeping 0 leaves 0 and 1 held, so 2 comes next. Indices 19 and 99 are refused
    // together with their colour, but the line width in the same settings still applies.
    struct Case {
        const char* what;
        int asked;
        int held_after, next_free;  // the entry's index, then the next one handed out
        unsigned int colour_after;
    } cases[] = {
        {"picked colour", -1, -1, 0, 0x00123456u},
        {"the same index", 0, 0, 2, MCOLOR_ISOLINE[0]},
        {"a free index", 5, 5, 0, MCOLOR_ISOLINE[5]},
        {"the other layer's index", 1, 1, 0, MCOLOR_ISOLINE[1]},
        {"an index never handed out", 19, 0, 2, MCOLOR_ISOLINE[0]},
        {"a damaged index", 99, 0, 2, MCOLOR_ISOLINE[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row counts on a getting 0 and b getting 1, so the pool is emptied before the layers
        // are made.
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        mGraphicLayerGrid a("a", bowl()), b("b", bowl());
        ASSERT_TRUE(a.ComputeIsoline(1, no_oa(), isoline_analysis_param()));
        ASSERT_TRUE(b.ComputeIsoline(1, no_oa(), isoline_analysis_param()));
        tagGraphicContourParam p = a.contours[0].param;
        p.color_index = c.asked;
        // Index 99 lies outside the colour table, so the picked colour stands in and the table is
        // not read past its end.
        p.color = c.asked >= 0 && c.asked < 20 ? MCOLOR_ISOLINE[c.asked] : 0x00123456u;
        p.line_width = 3;
        a.set_contour_param(1, p);
        EXPECT_EQ(a.contours[0].param.color_index, c.held_after);
        EXPECT_EQ(a.contours[0].param.color, c.colour_after);
        EXPECT_EQ(a.contours[0].param.line_width, 3);
        // Whatever a asks for, b keeps its index, even in the row where a asks for that same index
        // 1.
        EXPECT_EQ(b.contours[0].param.color_index, 1);
        const int next = mGraphicLayerContour::assign_contour_color();
        EXPECT_EQ(next, c.next_free);
        mGraphicLayerContour::release_contour_color(next);
    }
    // Eighteen entries recoloured and gone: every automatic colour is free again.
    mGraphicLayerContour::_contour_color_in_use = 0;
    mGraphicLayerContour::_contour_color_index = 0;
    // One round for each automatic colour: if every round lost one, the pool would be used up at
    // the end and the mask would not be zero.
    for (int i = 0; i < 18; ++i) {
        mGraphicLayerGrid g("g", bowl());
        ASSERT_TRUE(g.ComputeIsoline(1, no_oa(), isoline_analysis_param()));
        tagGraphicContourParam p = g.contours[0].param;
        p.color_index = -1;
        g.set_contour_param(-1, p);
    }
    EXPECT_EQ(mGraphicLayerContour::_contour_color_in_use, 0u);
    EXPECT_EQ(mGraphicLayerContour::assign_contour_color(), 0);
}

TEST_F(ContourLayer, KindsDrawnAndCarriedByMask) {
    // The mask is not simply and-ed with the kind: 16 shares no bit with 46 (32+8+4+2) and is
    // drawn, while 8 shares one and is not. Drawing and selecting also differ: kind 3 is selected
    // by 0xff but not drawn by 255.
    struct Case {
        int kind;
        bool drawn255, drawn46, selected2, selected_all;
    } cases[] = {
        {0, true, false, false, true},  {1, true, true, true, true},
        {2, true, true, false, true},   {3, false, false, false, true},
        {4, true, true, false, true},   {5, false, false, false, false},
        {8, true, false, false, true},  {16, true, true, false, true},
        {17, true, false, false, true}, {30, true, false, false, true},
        {31, false, false, true, true}, {40, false, false, true, true},
        {46, true, true, true, true},   {-1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(mGraphicLayerContour::kind_drawn(c.kind, 255), c.drawn255);
        EXPECT_EQ(mGraphicLayerContour::kind_drawn(c.kind, 46), c.drawn46);
        EXPECT_EQ(mGraphicLayerContour::kind_selected(c.kind, 2), c.selected2);
        EXPECT_EQ(mGraphicLayerContour::kind_selected(c.kind, 0xff), c.selected_all);
    }
    // Through the components: a hidden entry is not drawn.
    mGraphicLayerGrid layer("g", bowl());
    // Only kind 1 can reach the screen: kind 3 is not a drawn kind and 46 gets hidden, so a single
    // list is executed, that of the first entry.
    for (int k : {1, 3, 46}) layer.ComputeIsoline(k, no_oa(), isoline_analysis_param());
    layer.HideIsoline(46);
    rec->clear();
    layer.Draw();
    EXPECT_EQ(rec->count("executeBatchList"), 1);
    EXPECT_EQ(rec->last("executeBatchList")->args[0], layer.contours[0].contour->isoline_list);
    std::ostringstream out;
    out << layer;
    // A hidden entry is still written to the session; its line ends in 0.
    EXPECT_NE(out.str().find("46 1 0\n"), std::string::npos) << out.str();
}

TEST_F(ContourLayer, ReplacingKeepsTheDisplaySettingsAndFreesTheFreshColour) {
    graphicsLayerManager list;
    mGraphicLayerGrid* first = new mGraphicLayerGrid("t0", bowl());
    first->ComputeIsoline(1, no_oa(), isoline_analysis_param());
    tagGraphicContourParam p = first->contours[0].param;
    // Values unlike those of a new entry (whose line width is 2), so that the comparison below can
    // tell carried settings from fresh ones.
    p.line_width = 4;
    p.line_style = 3;
    p.shade_scheme = 2;
    first->set_contour_param(1, p);
    list.add_graphic_layer(4, first);

    mGraphicLayerGrid* next = new mGraphicLayerGrid("t1", bowl());
    // The first pointer is not to be used after this call; p is a copy and stays valid.
    list.replace_graphic_layer(next);  // the old layer goes
    ASSERT_EQ(next->contour_count, 1);
    const tagGraphicContourParam& q = next->contours[0].param;
    EXPECT_EQ(q, p);
    // The contour object keeps settings of its own, which have to follow those of the entry.
    EXPECT_EQ(next->contours[0].contour->param, p);
    // A mask of 3 would mean that the new entry's own colour was never given back, and 0 that the
    // old layer's end freed the colour its successor had taken over.
    EXPECT_EQ(mGraphicLayerContour::_contour_color_in_use, 1u);  // only colour 0 is held
    EXPECT_EQ(mGraphicLayerContour::assign_contour_color(), 1);
}

TEST_F(ContourLayer, CarryingOverNeedsTheNewEntryToBeMade) {
    mGraphicLayerGrid old("t0", bowl());
    old.ComputeIsoline(1, no_oa(), isoline_analysis_param());
    tagGraphicContourParam p = old.contours[0].param;
    p.line_width = 7;
    old.set_contour_param(1, p);
    // Changing the stored analysis settings through the pointer does not recompute, so the old
    // layer keeps its entry although the same settings can trace nothing on the next grid.
    isoline_analysis_param* ia = old.get_ia_param(1);
    ia->by_range = false;
    ia->levels = {1e6};  // traces nothing on the next grid

    mGraphicLayerGrid fresh("t1", bowl());
    // The new layer already has an entry of kind 0. If the carrying over did not check that kind 1
    // was made, width 7 could land on this one.
    fresh.ComputeIsoline(0, no_oa(), isoline_analysis_param());
    testing::internal::CaptureStderr();
    fresh.update_graph_param(&old, 2);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(fresh.contour_count, 1);
    EXPECT_EQ(fresh.contours[0].contour_kind, 0);
    EXPECT_EQ(fresh.contours[0].param.line_width, 2);  // not the failed entry's settings
}

TEST_F(ContourLayer, FromAnEmptyOldLayerOnlyKindOneIsComputed) {
    mGraphicLayerGrid old("t0", bowl());
    mGraphicLayerGrid fresh("t1", bowl());
    EXPECT_EQ(fresh.update_graph_param(&old, 2), 0);
    ASSERT_EQ(fresh.contour_count, 1);
    EXPECT_EQ(fresh.contours[0].contour_kind, 1);
    // Removing a kind the layer does not have returns 1, a successful removal 0. The colour is
    // freed at removal, while the layer itself lives on.
    EXPECT_EQ(fresh.RemoveIsoline(8), 1);
    EXPECT_EQ(fresh.RemoveIsoline(1), 0);
    EXPECT_EQ(mGraphicLayerContour::_contour_color_in_use, 0u);
}

TEST_F(ContourLayer, SessionBlockRoundTripsThroughTheLayerList) {
    micaps_data4 g = bowl();
    std::string text;
    tagGraphicContourParam p;
    isoline_analysis_param ia;
    {
        // The inner scope ends the first list and its layer, so their colour is free again before
        // the restored layer takes its own.
        graphicsLayerManager list;
        mGraphicLayerGrid* layer = new mGraphicLayerGrid("/data/grid.000", g);
        ia.shade = 1;
        ia.vector_shade = true;
        layer->ComputeIsoline(1, no_oa(), ia);
        p = layer->contours[0].param;
        p.line_style = 5;
        layer->set_contour_param(1, p);
        // Taken from the entry rather than from what was passed in, so the restored settings are
        // compared with those that were written.
        ia = layer->contours[0].ia;
        list.add_graphic_layer(4, layer);
        std::ostringstream out;
        out << list;
        text = out.str();
    }
    EXPECT_NE(text.find("No.0 4 0 1\n/data/grid.000\nContourCount 1\n1 1 1\n"), std::string::npos)
        << text;
    graphicsLayerManager restored;
    std::istringstream in(text);
    int added =
        read_graphics_layers(in, restored, [&](std::istream& s, int type, const std::string& name) {
            EXPECT_EQ(type, 4);
            // The block is read with the name and settings only; the grid values come from g, and
            // reading the entries then computes the contours from them.
            mGraphicLayerGrid* layer = new mGraphicLayerGrid(name.c_str(), g);
            EXPECT_TRUE(layer->read_contour_block(s));
            return layer;
        });
    ASSERT_EQ(added, 1);
    mGraphicLayerGrid* back = dynamic_cast<mGraphicLayerGrid*>(restored.graphics_layers[0].layer);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->contour_count, 1);
    EXPECT_EQ(back->contours[0].param, p);
    EXPECT_EQ(back->contours[0].ia, ia);
    ASSERT_NE(back->contours[0].contour, nullptr);  // recomputed on reading
    EXPECT_FALSE(back->contours[0].contour->clipped_shades.empty());
    EXPECT_TRUE(back->has_shaded_contours());
    // Exactly one bit is set: reading back claims the stored colour and leaves no second one held
    // from the recomputing. With index 0 the mask is 1.
    EXPECT_EQ(mGraphicLayerContour::_contour_color_in_use, 1u << p.color_index);
}

TEST_F(ContourLayer, DamagedContourBlocksAreRefused) {
    // The last text announces two entries but ends early. A refused block must leave the layer
    // without any entry, not with those read so far.
    for (const char* text :
         {"ContourCount -1\n", "Count 1\n", "ContourCount 2\n1 1 1\n0 1 0 1 1 3 1 1\n"}) {
        mGraphicLayerGrid layer("g", bowl());
        std::istringstream in(text);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(layer.read_contour_block(in)) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("read_contour_block"),
                  std::string::npos);
        EXPECT_EQ(layer.contour_count, 0);
    }
}

// The one reader of contour blocks (layers, model and cross-section sessions) fails the
// stream on a damaged block, so nothing after it is read as a layer.
TEST_F(ContourLayer, DamagedContourBlocksFailTheStream) {
    for (const char* text : {"ContourCount -1\n", "Count 1\n", "ContourCount 5000\n",
                             "ContourCount x\n", "ContourCount 2\n1 1 1\n0 1 0 1 1 3 1 1\n"}) {
        std::istringstream in(text);
        std::vector<mContourData> entries;
        EXPECT_FALSE(mGraphicLayerContour::read_contour_entries(in, entries)) << text;
        EXPECT_TRUE(in.fail()) << text;
    }
    // A count of zero is a valid block, unlike -1, and the line after it belongs to whatever
    // follows.
    std::istringstream empty("ContourCount 0\nNo.1\n");
    std::vector<mContourData> none;
    EXPECT_TRUE(mGraphicLayerContour::read_contour_entries(empty, none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
