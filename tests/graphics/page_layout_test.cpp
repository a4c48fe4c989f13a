/*
 * Checks where a page puts its title strip, canvas and legend in a window, and what it draws
 * there. The plain tests drive a layoutManager alone and read its fields; the PageView tests let
 * the page draw on a recording toolkit and turn the logged calls back into device pixels. A layer
 * reference is one int: the layer's position in the list in the upper 16 bits and k in the lower
 * ones, where k = 0 is the layer itself, k = 1 its first sub-layer, and -1 is no layer. The log
 * keeps growing, so tests clear it before a drawing whose calls they count.
 */
#include <gtest/gtest.h>

#include <utility>

#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "test_layers.h"

namespace {

// Uses EXPECT rather than ASSERT, so one wrong rectangle reports all its wrong sides at once;
// `what` tells the calls within a test apart.
void expect_rect(const tagLayoutRect& r, int x, int y, int w, int h, const char* what) {
    EXPECT_EQ(r.x, x) << what;
    EXPECT_EQ(r.y, y) << what;
    EXPECT_EQ(r.width, w) << what;
    EXPECT_EQ(r.height, h) << what;
}

// The first usable size sets the default shares: across, the title and canvas start at 5% of the
// width and span 80% of it; down, the title takes an eighth of the height and the canvas 80% from
// 15% on. For 1000 x 800 that is 50 and 800 across, and 120 and 640 down for the canvas.
TEST(PageLayout, FirstWindowSizeLaysThePageOut) {
    layoutManager page;
    // A size with a zero side must not count as the first one, or the later shares would be taken
    // of nothing.
    page.SetWindowRect(0, 0, 0, 800);  // ignored
    expect_rect(page.WindowRect, 0, 0, 0, 0, "zero width");
    page.SetWindowRect(0, 0, 1000, 800);
    expect_rect(page.TitleRect, 50, 0, 800, 100, "title");
    expect_rect(page.CanvasRect, 50, 120, 800, 640, "canvas");
    expect_rect(page.LegendRect, 900, 120, 20, 640, "legend");
    // LayoutView is still off here, so the canvas reported is the whole window although CanvasRect
    // already holds its page place.
    expect_rect(page.GetActualCanvasRect(), 0, 0, 1000, 800, "actual canvas outside the page view");
    expect_rect(page.GetActualLegendRect(), 10, 790, 800, 10,
                "actual legend outside the page view");
    // A page set by hand keeps each rectangle's share of a resized window; the legend strip
    // keeps its width.
    page.SetCanvasRect(100, 200, 600, 400);
    // Both sides halve, so the hand-set canvas 100, 200, 600, 400 becomes 50, 100, 300, 200. The
    // legend's left edge moves from 900 to 450, while its width stays 20.
    page.SetWindowRect(0, 0, 500, 400);
    expect_rect(page.WindowRect, 0, 0, 500, 400, "window");
    expect_rect(page.CanvasRect, 50, 100, 300, 200, "canvas at its share");
    expect_rect(page.TitleRect, 25, 0, 400, 50, "title at its share");
    expect_rect(page.LegendRect, 450, 60, 20, 320, "legend at its share");
    page.LayoutView = 1;
    expect_rect(page.GetActualCanvasRect(), 50, 100, 300, 200, "actual canvas in the page view");
    // Doubling the window again brings the canvas back exactly, so the share survives a shrink and
    // a growth.
    page.SetWindowRect(0, 0, 1000, 800);
    expect_rect(page.CanvasRect, 100, 200, 600, 400, "back at the first size");
    // With this switch on, a resize drops the hand-set rectangle and works out the default shares
    // again: 5% of 500 is 25, 15% of 400 is 60, and 80% of each side gives 400 x 320.
    page.RelayoutOnResize = true;
    page.SetWindowRect(0, 0, 500, 400);
    expect_rect(page.CanvasRect, 25, 60, 400, 320, "canvas laid out again");
}

// Removals are collected first and applied to references later. Each pair uses the numbering from
// before the removals: the second call still says layer 6 although layer 2 has already gone.
TEST(PageLayout, RemovedLayersReindexReferences) {
    layoutManager page;
    page.TitleLayerIndex = 5 << 16;
    page.LegendLayerIndex = (6 << 16) | 2;
    page.RemoveGraphicsLayer(2, 0, false);
    page.RemoveGraphicsLayer(6, 1, false);
    int gone = 2 << 16, below = 1 << 16, none = -1;
    // The reference is changed in place. Layer 2 itself was removed and turns into -1, layer 1
    // lies before it and stays, and -1 passes through unchanged.
    page.UpdateGraphLayerIndex(gone);
    page.UpdateGraphLayerIndex(below);
    page.UpdateGraphLayerIndex(none);
    EXPECT_EQ(gone, -1);
    EXPECT_EQ(below, 1 << 16);
    EXPECT_EQ(none, -1);
    // The last argument true applies the collected removals to the page's own title and legend
    // references and empties the list. The pair 0, 0 passed with it does not count as a removal:
    // the title goes from 5 to 4, not to 3. The legend loses one for layer 2 and one for sub-layer
    // 1, from 6, 2 to 5, 1.
    page.RemoveGraphicsLayer(0, 0, true);
    EXPECT_EQ(page.TitleLayerIndex, 4 << 16);
    EXPECT_EQ(page.LegendLayerIndex, (5 << 16) | 1);
    EXPECT_TRUE(page.removed_layers.empty());
}

// A removed sub-layer moves only its siblings; a removed model layer takes
// its sub-layers with it.
TEST(PageLayout, SubLayerRemovalsDoNotMoveOtherLayers) {
    // In a removed pair the second number 0 means the whole layer. With 3, 2 and 3, 0 both
    // removed, layer 4 moves down by one and not by two, since the sub-layer's removal does not
    // count for other layers.
    struct Case {
        std::vector<std::pair<int, int>> removed;
        int layer, k;
        int want;  // -1: gone
    } cases[] = {
        {{{6, 1}}, 7, 0, 7 << 16},       {{{6, 1}}, 6, 3, (6 << 16) | 2},   {{{6, 0}}, 6, 2, -1},
        {{{6, 0}}, 8, 1, (7 << 16) | 1}, {{{3, 2}, {3, 0}}, 4, 0, 3 << 16},
    };
    for (const Case& c : cases) {
        layoutManager page;
        // A fresh page for each case keeps removals of an earlier case from piling up.
        for (auto r : c.removed) page.RemoveGraphicsLayer(r.first, r.second, false);
        int reference = (c.layer << 16) | c.k;
        page.UpdateGraphLayerIndex(reference);
        EXPECT_EQ(reference, c.want) << c.layer << ", " << c.k;
    }
}

// A title or unit keeps at most 127 bytes, and a character that would cross that limit is dropped
// whole, because half of it would show as a wrong character.
TEST(PageLayout, TextsAreCutBetweenCharacters) {
    layoutManager page;
    // 126 ASCII bytes and a GBK pair: the pair would end at byte 128.
    std::string gbk(126, 'a');
    gbk += "\xb1\xb1\xbe\xa9";
    page.SetPrimaryTitle(gbk.c_str());
    EXPECT_EQ(std::string(page.PrimaryTitle), std::string(126, 'a'));
    // UTF-8: a three-byte character across byte 127 is left out whole.
    std::string utf8(125, 'b');
    utf8 += "\xe5\x8c\x97";
    // 125 bytes plus three make 128, one too many, so the text ends after the 125th byte.
    page.SetLegendUnit(utf8.c_str());
    EXPECT_EQ(std::string(page.LegendUnit), std::string(125, 'b'));
    // 125 bytes plus a pair make exactly 127, the longest text that still fits, so the pair must
    // stay.
    std::string fits(125, 'c');
    fits += "\xb1\xb1";
    page.SetSecondaryTitle(fits.c_str());
    EXPECT_EQ(std::string(page.SecondaryTitle), fits);
}

// The page drawn on the recording toolkit: a 1000 x 800 window in the page view.
class PageView : public ::testing::Test {
  protected:
    // The recorder goes in before the page gets its size, because sizing the page already makes
    // toolkit calls such as building the canvas mask list. The final clear keeps those calls out
    // of the tests' counts.
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mgral::setDimension(0);
        mgral::setupProjectionViewport(1000, 800);
        page.layers = &list;
        page.LayoutView = 1;
        page.SetWindowRect(0, 0, 1000, 800);  // title (50, 0, 800, 100)
        rec->clear();
    }
    void TearDown() override {
        // The mask list belongs to the toolkit, so it is given back before uninit takes the
        // toolkit away.
        page.canvas.delete_mask_list();
        mgral::uninit();
    }
    // Texts drawn, with their device positions and font slots.
    struct Text {
        std::string text;
        int x, y, font;
    };
    // Walks the log in order and gives each drawn text the font slot set last before it, or 0 if
    // none was set. Image coordinates are converted back to device pixels so that tests can
    // compare with the layout's rectangles.
    std::vector<Text> texts() const {
        std::vector<Text> out;
        int font = 0;
        // The loop runs over a copy because each conversion may append to rec->calls, which would
        // invalidate the iterators of a loop over the original.
        std::vector<mgral_recorded_call> calls = rec->calls;  // conversions log calls too
        for (const auto& c : calls) {
            if (c.name == "setFont") font = int(c.args[0]);
            if (c.name != "drawString") continue;
            int x = 0, y = 0;
            mGraphicComponent::convertCoordImage2Dev(c.args[0], c.args[1], 0, &x, &y);
            out.push_back({c.text, x, y, font});
        }
        return out;
    }
    mgral_recording* rec = nullptr;
    graphicsLayerManager list;
    layoutManager page;
};

// Moving the canvas must renew its mask list and not leave old ones behind. After three layouts,
// one from SetUp and two here, a single list may be alive among the ids looked at.
TEST_F(PageView, CanvasMaskIsOneListAndTheFrameItsRectangle) {
    unsigned int list_id = page.canvas.mask_list;
    ASSERT_NE(list_id, 0u);
    page.SetCanvasRect(40, 110, 820, 650);
    page.SetCanvasRect(50, 120, 800, 640);
    page.EnableCanvasMask(true);
    int live = 0;
    for (unsigned int id = 1; id < 16; ++id) live += rec->isLiveList(id);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(rec->count("executeBatchList"), 1);
    EXPECT_TRUE(rec->stencilApplied);
    page.EnableCanvasMask(false);
    EXPECT_FALSE(rec->stencilTest);
    rec->clear();
    page.DrawCanvas();
    ASSERT_EQ(rec->count("drawGeometricObject"), 1);
    mgral_recorded_call frame = *rec->last("drawGeometricObject");
    EXPECT_EQ(frame.args[0], 2);
    int x = 0, y = 0;
    // The third corner is the one opposite the canvas origin: 50 + 800 across and 120 + 640 down.
    mGraphicComponent::convertCoordImage2Dev(frame.points[2].x, frame.points[2].y, 0, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(850, 760));
    EXPECT_EQ(rec->color[0] + rec->color[1] + rec->color[2], 0);  // black
}

// The strip runs from 50 to 850, so each line is centred on x = 450. The height depends on which
// titles exist: a lone primary title stands at 100 and a lone secondary one at 50, while together
// the primary moves up to 50 and the secondary goes below it.
TEST_F(PageView, TitlesAreCentredInTheTitleStrip) {
    // A reference of -1 turns layer titles off, so DrawTitle takes the page's own two texts.
    page.SetTitleGraphicsLayerIndex(-1);
    struct Case {
        const char *primary, *secondary;
        std::vector<std::pair<std::string, int>> want;  // text and device y
    } cases[] = {
        {"Primary", "", {{"Primary", 100}}},
        {"", "Secondary", {{"Secondary", 50}}},
        {"Primary", "Secondary", {{"Primary", 50}, {"Secondary", 100}}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        page.SetPrimaryTitle(c.primary);
        page.SetSecondaryTitle(c.secondary);
        rec->clear();
        page.DrawTitle();
        auto t = texts();
        ASSERT_EQ(t.size(), c.want.size()) << c.primary << "/" << c.secondary;
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].text, c.want[i].first);
            EXPECT_EQ(t[i].y, c.want[i].second) << t[i].text;
            EXPECT_EQ(t[i].x, 450) << t[i].text;
        }
        if (!t.empty()) {
            // The large font belongs to the primary title, not to the first line drawn: a lone
            // secondary title keeps slot 0.
            EXPECT_EQ(t[0].font, c.primary[0] ? 5 : 0);
        }  // the big font for 32 points
    }
}

// The title goes away with its layer, and a sub-layer's title also goes when the model layer
// holding it is hidden. A reference to a layer or sub-layer that does not exist draws nothing.
TEST_F(PageView, LayerTitleOnlyWhileItsLayerIsShown) {
    auto* model = new TestModelLayer("model", 1);
    list.add_graphic_layer(4, new TestLayer("500 hPa height", 2));
    list.add_graphic_layer(105, model);
    model->inner.add_graphic_layer(4, new TestLayer("sub field", 3));
    page.SetTitleGraphicsLayerIndex(0, 0);
    page.DrawTitle();
    auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "500 hPa height");
    EXPECT_EQ(t[0].y, 75);
    EXPECT_EQ(t[0].x, 450);

    struct Case {
        int reference;
        bool hide_first, hide_model;
        size_t drawn;
    } cases[] = {{0, true, false, 0},
                 {(1 << 16) | 1, false, false, 1},
                 {(1 << 16) | 1, false, true, 0},
                 {(1 << 16) | 2, false, false, 0},
                 {7 << 16, false, false, 0}};
    for (const Case& c : cases) {
        // Both layers are set in each case, since the list keeps the visibility left by the case
        // before.
        c.hide_first ? list.hide_layer(0) : list.show_layer(0);
        c.hide_model ? list.hide_layer(1) : list.show_layer(1);
        page.TitleLayerIndex = c.reference;
        rec->clear();
        page.DrawTitle();
        EXPECT_EQ(texts().size(), c.drawn) << c.reference;
    }
}

// A layer that knows what it shows, and a model layer that names its sub-layers.
class TitledLayer : public TestLayer {
  public:
    TitledLayer(const char* name, tagPageTitle title) : TestLayer(name, 2), title(title) {}
    // Gives the page a heading and a detail line, which take the place of the layer's name; an
    // empty second part leaves one line.
    tagPageTitle page_title() const override { return title; }
    tagPageTitle title;
};

class TitledModelLayer : public TestModelLayer {
  public:
    TitledModelLayer() : TestModelLayer("dataset title", 1) {}
    // The model layer words the title for an entry of its inner list, so a plain sub-layer without
    // a title of its own still gets two lines.
    tagPageTitle sub_layer_title(const tag_graphics_layer& entry) const override {
        return {"field of " + entry.layer->name(), "500 hPa"};
    }
};

// The layer names here, a file path and "dataset title", must not reach the page where a title is
// supplied. Two lines stand at 50 and 100, and a single one at 75, halfway between them.
TEST_F(PageView, LayerTitleNamesTheElementOverItsLevelAndTime) {
    list.add_graphic_layer(
        4, new TitledLayer("/disk2/wt121808.024", {"Synoptic chart", "valid 2015-02-05 03:00"}));
    list.add_graphic_layer(4, new TitledLayer("plain", {"plain", ""}));
    auto* model = new TitledModelLayer;
    list.add_graphic_layer(105, model);
    model->inner.add_graphic_layer(4, new TestLayer("Z", 3));
    struct Case {
        int reference;
        std::vector<std::pair<std::string, int>> want;  // text and device y
    } cases[] = {
        // Two lines where the Part puts a primary and a secondary title.
        {0, {{"Synoptic chart", 50}, {"valid 2015-02-05 03:00", 100}}},
        {1 << 16, {{"plain", 75}}},  // the element alone stays where the layer title stands
        {(2 << 16) | 1, {{"field of Z", 50}, {"500 hPa", 100}}},
    };
    for (const Case& c : cases) {
        page.TitleLayerIndex = c.reference;
        rec->clear();
        page.DrawTitle();
        auto t = texts();
        ASSERT_EQ(t.size(), c.want.size()) << c.reference;
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].text, c.want[i].first);
            EXPECT_EQ(t[i].y, c.want[i].second) << t[i].text;
            EXPECT_EQ(t[i].font == 5, i == 0) << t[i].text;  // 32 points, then 16
        }
    }
}

TEST_F(PageView, LegendNeedsAShadedContourEntry) {
    list.add_graphic_layer(4, new TestLayer("plain", 2));
    page.SetLegendUnit("hPa");
    // Three ways to have no legend: a layer without shaded contours, a position past the end of
    // the list, and no reference. Not even the unit text may be drawn.
    for (int reference : {0, 3 << 16, -1}) {
        page.LegendLayerIndex = reference;
        rec->clear();
        page.DrawLegend();
        EXPECT_TRUE(rec->calls.empty()) << reference;
    }
}

// The ordinate text sits at the middle of the canvas's left edge, 120 + 640 / 2 = 440 down, and
// the abscissa text at the middle of its bottom edge, 50 + 800 / 2 = 450 across and 760 down.
TEST_F(PageView, AxisTextsWithoutTheMapGrid) {
    page.SetOrdinateText("Latitude");
    page.SetAbscissaText("Longitude");
    page.DrawOrdinate();
    page.DrawAbscissa();
    EXPECT_TRUE(texts().empty());  // the map grid's ticks stand in for them, and there is no map
    page.UseMapGrid = false;
    page.DrawOrdinate();
    page.DrawAbscissa();
    auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, "Latitude");
    EXPECT_EQ(std::make_pair(t[0].x, t[0].y), std::make_pair(50, 440));
    EXPECT_EQ(t[1].text, "Longitude");
    EXPECT_EQ(std::make_pair(t[1].x, t[1].y), std::make_pair(450, 760));
}

// Choosing a layer copies its name into PrimaryTitle, here without a toolkit. The second argument
// is k, so 1, 1 names the first sub-layer of the model.
TEST(PageLayout, TitleReferenceTakesTheLayerName) {
    graphicsLayerManager list;
    auto* model = new TestModelLayer("model", 1);
    list.add_graphic_layer(4, new TestLayer("500 hPa height", 2));
    list.add_graphic_layer(105, model);
    model->inner.add_graphic_layer(4, new TestLayer("sub field", 3));
    layoutManager page;
    page.layers = &list;
    page.SetTitleGraphicsLayerIndex(0, 0);
    EXPECT_STREQ(page.PrimaryTitle, "500 hPa height");
    EXPECT_TRUE(page.UseGraphLayerTitle);
    page.SetTitleGraphicsLayerIndex(1, 1);
    EXPECT_STREQ(page.PrimaryTitle, "sub field");
    page.SetTitleGraphicsLayerIndex(7, 0);  // no such layer: the title text stays
    EXPECT_STREQ(page.PrimaryTitle, "sub field");
    page.SetTitleGraphicsLayerIndex(-1);
    EXPECT_FALSE(page.UseGraphLayerTitle);
    std::string longText(300, 'x');
    page.SetPrimaryTitle(longText.c_str());
    EXPECT_EQ(std::string(page.PrimaryTitle), longText.substr(0, 127));
    // Null clears the title instead of keeping the previous text.
    page.SetPrimaryTitle(nullptr);
    EXPECT_STREQ(page.PrimaryTitle, "");
}

}  // namespace
