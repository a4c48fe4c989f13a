// The page legend: the caption and colour bar of a layer's shaded contour entry.
#include <cstdlib>
#include <string>

#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicContour.h"
#include "layer_fixture.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

// Holds the layer list and the page as members, joined in SetUp, so a test only adds layers, picks
// a legend reference and reads back what DrawLegend recorded.
class PageLegend : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        page.layers = &list;
        page.LayoutView = 1;
        page.SetWindowRect(0, 0, 800, 600);  // legend strip (720, 90, 20, 480)
        page.SetLegendUnit("gpm");
    }
    void TearDown() override {
        // The list is emptied before the base fixture is torn down, so no layer outlives the state
        // that fixture set up.
        list.remove_all_layers();
        page.canvas.delete_mask_list();
        LayerFixture::TearDown();
    }
    // A shaded real type-4 grid, or the bowl when the sample cannot be read.
    mGraphicLayerGrid* shaded_grid(bool shade) {
        std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";
        micaps_data4 g;
        EXPECT_EQ(read_datatype4(path.c_str(), g), 0);
        auto* layer = new mGraphicLayerGrid(path.c_str(), g);
        isoline_analysis_param ia;
        // Isolines are computed either way; with shade at 0 the layer still gets a contour entry,
        // but one without filled classes.
        ia.shade = shade ? 1 : 0;
        ia.vector_shade = true;
        EXPECT_TRUE(layer->ComputeIsoline(1, _upperair_oa_param, ia));
        layer->SetLayout(&page);
        return layer;
    }
    static micaps_data11 calm() {
        micaps_data11 w;
        w.nx = w.ny = 2;
        w.lon_start = 100;
        w.lon_end = 101;
        w.lat_start = 30;
        w.lat_end = 31;
        w.lon_step = w.lat_step = 1;
        // calloc zero-fills one double for each node of the 2 by 2 grid, so both wind components
        // are 0 everywhere. The count of 4 must stay equal to nx * ny.
        w.set_gridPtrU(static_cast<double*>(std::calloc(4, sizeof(double))));
        w.set_gridPtrV(static_cast<double*>(std::calloc(4, sizeof(double))));
        return w;
    }
    graphicsLayerManager list;
    layoutManager page;
};

TEST_F(PageLegend, CaptionAndColourBarOfAShadedGrid) {
    mGraphicLayerGrid* grid = shaded_grid(true);
    list.add_graphic_layer(4, grid);
    page.LegendLayerIndex = 0;
    page.LegendStyle = 2;  // vertical bar
    mGraphicContour* contour = grid->legend_contour();
    ASSERT_NE(contour, nullptr);
    int classes = contour->legend_count();
    // A floor on the class count keeps the later comparisons from passing on an empty or trivial
    // colour bar.
    ASSERT_GT(classes, 2);
    rec->clear();
    page.DrawLegend();
    std::vector<mgral_recorded_call> calls = rec->calls;  // conversions log calls too
    ASSERT_FALSE(calls.empty());
    std::vector<std::string> texts;
    // Points into the local copy, so it stays valid when the coordinate conversion below appends
    // to the recording.
    const mgral_recorded_call* caption = nullptr;
    int boxes = 0;
    for (const auto& c : calls) {
        if (c.name == "drawString" || c.name == "drawStringW") texts.push_back(c.text);
        if (c.name == "drawString" && !caption) caption = &c;
        if (c.name == "drawGeometricObject" && c.args[0] == 9) ++boxes;
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Legend(gpm)");
    int x = 0, y = 0;
    // The caption was recorded in image coordinates. Converted back to window pixels it must start
    // at the strip's left edge, 720, and 10 pixels above its top: 90 - 10 = 80.
    mGraphicComponent::convertCoordImage2Dev(caption->args[0], caption->args[1], 0, &x, &y);
    EXPECT_EQ(x, 720);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(caption->args[2], 0);  // left aligned
    EXPECT_EQ(boxes, classes);
    // One label per class plus the caption.
    EXPECT_EQ(int(texts.size()), classes + 1);

    // With Chinese texts the caption is the GBK word for "legend".
    mGraphicComponent::use_chinese_charset = true;
    rec->clear();
    page.DrawLegend();
    // The flag is static, so it is reset before the assertions: a failing ASSERT returns at once
    // and would leave it set for later tests.
    mGraphicComponent::use_chinese_charset = false;
    ASSERT_NE(rec->named("drawString").size(), 0u);
    EXPECT_EQ(rec->named("drawString")[0]->text, "\xe5\x9b\xbe\xe4\xbe\x8b(gpm)");
}

TEST_F(PageLegend, NothingWithoutAShownShadedEntry) {
    list.add_graphic_layer(4, shaded_grid(false));                     // 0: isolines only
    list.add_graphic_layer(11, new mGraphicLayerStream("w", calm()));  // 1: barbs only
    list.add_graphic_layer(4, shaded_grid(true));                      // 2: shaded, hidden
    list.hide_layer(2);
    // The layer index sits above the low 16 bits: 1 << 16 means layer 1, and 3 << 16 lies past the
    // three layers in the list. The last value names the hidden layer again, with a low half of 1.
    for (int reference : {0, 1 << 16, 2 << 16, 3 << 16, (2 << 16) | 1}) {
        page.LegendLayerIndex = reference;
        rec->clear();
        page.DrawLegend();
        EXPECT_EQ(rec->count("drawString") + rec->count("drawGeometricObject"), 0) << reference;
    }
    // The shaded grid's entry hidden: no legend either.
    list.show_layer(2);
    // The cast holds because index 2 was filled from shaded_grid; the order of the add calls above
    // matters.
    auto* grid = static_cast<mGraphicLayerGrid*>(list.graphics_layers[2].layer);
    grid->HideIsoline(1);
    EXPECT_EQ(grid->legend_contour(), nullptr);
    // Showing the entry again must bring the contour back, which proves the null above came from
    // hiding it.
    grid->ShowIsoline(1);
    EXPECT_NE(grid->legend_contour(), nullptr);
}

}  // namespace
