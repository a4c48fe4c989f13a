#include <gtest/gtest.h>

#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "test_layers.h"

namespace {

void expect_rect(const tagLayoutRect& r, int x, int y, int w, int h, const char* what) {
    EXPECT_EQ(r.x, x) << what;
    EXPECT_EQ(r.y, y) << what;
    EXPECT_EQ(r.width, w) << what;
    EXPECT_EQ(r.height, h) << what;
}

TEST(PageLayout, FirstWindowSizeLaysThePageOut) {
    layoutManager page;
    page.SetWindowRect(0, 0, 0, 800);  // ignored
    expect_rect(page.WindowRect, 0, 0, 0, 0, "zero width");
    page.SetWindowRect(0, 0, 1000, 800);
    expect_rect(page.TitleRect, 50, 0, 800, 100, "title");
    expect_rect(page.CanvasRect, 50, 120, 800, 640, "canvas");
    expect_rect(page.LegendRect, 900, 120, 20, 640, "legend");
    expect_rect(page.GetActualCanvasRect(), 0, 0, 1000, 800, "actual canvas outside the page view");
    expect_rect(page.GetActualLegendRect(), 10, 790, 800, 10,
                "actual legend outside the page view");
    page.SetWindowRect(0, 0, 500, 400);
    expect_rect(page.WindowRect, 0, 0, 500, 400, "window");
    expect_rect(page.CanvasRect, 50, 120, 800, 640, "canvas kept");
    page.LayoutView = 1;
    expect_rect(page.GetActualCanvasRect(), 50, 120, 800, 640, "actual canvas in the page view");
    page.RelayoutOnResize = true;
    page.SetWindowRect(0, 0, 500, 400);
    expect_rect(page.CanvasRect, 25, 60, 400, 320, "canvas laid out again");
}

TEST(PageLayout, RemovedLayersReindexReferences) {
    layoutManager page;
    page.TitleLayerIndex = 5 << 16;
    page.LegendLayerIndex = (6 << 16) | 2;
    page.RemoveGraphicsLayer(2, 0, false);
    page.RemoveGraphicsLayer(6, 1, false);
    int gone = 2 << 16, below = 1 << 16, none = -1;
    page.UpdateGraphLayerIndex(gone);
    page.UpdateGraphLayerIndex(below);
    page.UpdateGraphLayerIndex(none);
    EXPECT_EQ(gone, -1);
    EXPECT_EQ(below, 1 << 16);
    EXPECT_EQ(none, -1);
    page.RemoveGraphicsLayer(0, 0, true);
    EXPECT_EQ(page.TitleLayerIndex, 4 << 16);
    EXPECT_EQ(page.LegendLayerIndex, (5 << 16) | 1);
    EXPECT_TRUE(page.removed_layers.empty());
}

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
    page.SetPrimaryTitle(nullptr);
    EXPECT_STREQ(page.PrimaryTitle, "");
}

}  // namespace
