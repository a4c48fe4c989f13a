// The page view of the main window under Xvfb: View > Layout switches it, and
// a shaded real type-4 grid shows with frame, title, legend and frame ticks in
// the three colour themes.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "map/core/mMapProjection.h"
#include "map/mGraphicMap.h"
#include "map/tagGraphicMapParam.h"

namespace {

bool dark(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
bool white(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }

// Pixels of a rectangle that pass the test.
template <class Test>
int count(const QImage& img, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            n += test(img.pixel(x, y));
    return n;
}

// The real 850 hPa temperature grid opened as File > Open does, its bands shaded.
void open_shaded_grid(MainWindow* window, mGraphicLayerGrid** out) {
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";
    ASSERT_TRUE(window->openFile(QString::fromStdString(sample)));
    ASSERT_EQ(gl_man.layer_count(), 1);
    auto* grid = dynamic_cast<mGraphicLayerGrid*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(grid, nullptr);
    window->canvas()->makeCurrent();
    isoline_analysis_param ia = *grid->get_ia_param(1);
    ia.shade = 1;
    ia.vector_shade = true;
    ASSERT_TRUE(grid->ComputeIsoline(1, *grid->get_oa_param(1), ia));
    tagGraphicContourParam shading = *grid->get_contour_param(1);
    shading.shade_scheme = 1;
    shading.shade_vector = true;
    grid->set_contour_param(1, shading);
    *out = grid;
}

class PageViewTest : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 760); }
    static void TearDownTestSuite() {
        gMainWindowLayoutMan.LayoutView = 0;
        close_window();
    }
};

TEST_F(PageViewTest, LayoutCommandsSwitchThePageView) {
    QAction* browse = window->action("Browse View");
    QAction* page = window->action("Image Export View");
    ASSERT_NE(browse, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(browse->isEnabled());
    EXPECT_TRUE(page->isEnabled());
    page->trigger();
    EXPECT_EQ(gMainWindowLayoutMan.LayoutView, 1);
    EXPECT_TRUE(page->isChecked());
    EXPECT_FALSE(browse->isChecked());
    browse->trigger();
    EXPECT_EQ(gMainWindowLayoutMan.LayoutView, 0);
    EXPECT_TRUE(browse->isChecked());
    EXPECT_FALSE(page->isChecked());
}

TEST_F(PageViewTest, ShadedGridWithTitleLegendAndTicksInEveryTheme) {
    window->action("2D Plane")->trigger();
    // China's chart: a resize renews the handles, the home view is taken again.
    set_map_projection(156);
    window->resize(1000, 761);
    QApplication::processEvents();
    window->canvas()->makeCurrent();
    window->canvas()->FindGLZoomScaleOffset(window->canvas()->width(), window->canvas()->height());
    mGraphicLayerGrid* grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_shaded_grid(window, &grid));
    tagGraphicMapParam mp = map_graph->get_map_graph_param();
    mp.ShowLonLatGrid = mp.ShowScale = mp.ShowChinaSouthSea = true;
    map_graph->set_map_graph_param(mp);

    layoutManager& layout = gMainWindowLayoutMan;
    layout.SetTitleGraphicsLayerIndex(0, 0);
    layout.LegendLayerIndex = 0;
    layout.SetLegendUnit("C");
    window->action("Image Export View")->trigger();
    ASSERT_EQ(layout.LayoutView, 1);
    const tagLayoutRect c = layout.CanvasRect, t = layout.TitleRect, l = layout.LegendRect;
    ASSERT_GT(c.width, 0);

    const char* names[] = {"page_view_operation.png", "page_view_publish.png",
                           "page_view_modern.png"};
    for (int theme = 0; theme < 3; ++theme) {
        window->canvas()->makeCurrent();
        gl_man.set_graphics_theme(tagGraphicsTheme(theme));
        window->updateWindow();
        QApplication::processEvents();
        std::string path = gltest_output_dir() + "/" + names[theme];
        ASSERT_TRUE(window->exportImage(QString::fromStdString(path)));
        QImage img(QString::fromStdString(path));
        ASSERT_FALSE(img.isNull());
        // Outside the canvas the page stays white: the mask holds the map in.
        int margin = count(img, 0, c.y + 10, c.x - 2, c.y + c.height - 10, white);
        EXPECT_GT(margin, (c.x - 2) * (c.height - 20) * 9 / 10) << names[theme];
        // The frame: a dark line along the canvas's top edge.
        EXPECT_GT(count(img, c.x, c.y - 1, c.x + c.width, c.y + 2, dark), c.width / 2)
            << names[theme];
        // The title in the title strip, the legend's boxes in the legend strip.
        EXPECT_GT(count(img, t.x, t.y, t.x + t.width, t.y + t.height, dark), 200) << names[theme];
        int coloured = count(img, l.x + 2, l.y + 2, l.x + l.width - 2, l.y + l.height - 2,
                             [](QRgb p) { return !white(p) && !dark(p); });
        EXPECT_GT(coloured, (l.width - 4) * (l.height - 4) / 2) << names[theme];
        // Tick labels under the canvas's bottom edge.
        EXPECT_GT(count(img, c.x, c.y + c.height + 2, c.x + c.width, c.y + c.height + 30, dark),
                  100)
            << names[theme];
    }
    gl_man.set_graphics_theme(tagGraphicsTheme(2));
    window->action("Browse View")->trigger();
    QApplication::processEvents();
    QImage browse = window->canvas()->grabFrameBuffer();
    // The map fills the whole window again.
    EXPECT_LT(count(browse, 0, c.y + 10, c.x - 2, c.y + c.height - 10, white),
              (c.x - 2) * (c.height - 20) / 2);
    window->canvas()->makeCurrent();
    gl_man.remove_all_layers();
}

}  // namespace

namespace {

// Pixels inside the rectangle whose grey differs by more than thin grey lines make it.
int darkened(const QImage& a, const QImage& b, const tagLayoutRect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 90;
    return n;
}

}  // namespace

// With nothing chosen in the layer manager the page takes its title (the layer's name with
// its date) and its legend from the layers shown; inside the frame the graticule's own numbers
// give way to the frame's.
// A smaller window takes the page along: the saved picture holds the canvas's frame whole.
TEST_F(PageViewTest, ThePageFollowsTheWindowsSize) {
    window->action("2D Plane")->trigger();
    mGraphicLayerGrid* grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_shaded_grid(window, &grid));
    window->action("Image Export View")->trigger();
    ASSERT_EQ(gMainWindowLayoutMan.LayoutView, 1);
    const QSize first = window->size();
    window->resize(first - QSize(250, 180));
    QApplication::processEvents();
    const std::string path = gltest_output_dir() + "/page_view_after_resize.png";
    ASSERT_TRUE(window->exportImage(QString::fromStdString(path)));
    const QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    const tagLayoutRect c = gMainWindowLayoutMan.CanvasRect;
    EXPECT_LE(c.x + c.width, img.width()) << "the canvas lies in the picture";
    EXPECT_LE(c.y + c.height, img.height());
    const int right = c.x + c.width - 1, bottom = c.y + c.height - 1;
    EXPECT_GT(count(img, right - 2, c.y, right + 3, bottom, dark), c.height / 2)
        << "the right frame";
    EXPECT_GT(count(img, c.x, bottom - 2, right, bottom + 3, dark), c.width / 2)
        << "the bottom frame";
    window->resize(first);
    QApplication::processEvents();
    gl_man.remove_all_layers();
    gMainWindowLayoutMan.LayoutView = 0;
}

TEST_F(PageViewTest, ThePageShowsTitleAndLegendUnchosenAndNumbersOnlyOnItsFrame) {
    window->action("2D Plane")->trigger();
    set_map_projection(156);
    window->canvas()->makeCurrent();
    layoutManager& layout = gMainWindowLayoutMan;
    layout.TitleLayerIndex = -1;
    layout.UseGraphLayerTitle = true;
    layout.LegendLayerIndex = -1;
    layout.UseMapGrid = true;
    tagGraphicMapParam mp = map_graph->get_map_graph_param();
    mp.ShowLonLatGrid = true;
    map_graph->set_map_graph_param(mp);
    window->action("Image Export View")->trigger();
    const tagLayoutRect c = layout.CanvasRect, t = layout.TitleRect, l = layout.LegendRect;
    const tagLayoutRect inside{c.x + 40, c.y + 10, c.width - 80, c.height - 80};
    auto page = [&](const char* name) {
        window->updateWindow();
        QApplication::processEvents();
        const std::string path = gltest_output_dir() + "/" + name;
        EXPECT_TRUE(window->exportImage(QString::fromStdString(path)));
        return QImage(QString::fromStdString(path));
    };
    const QImage numbered = page("page_default_map.png");
    mp.ShowLonLatGrid = false;
    map_graph->set_map_graph_param(mp);
    const QImage bare = page("page_default_map_without_grid.png");
    EXPECT_LT(darkened(numbered, bare, inside), 20) << "graticule numbers inside the frame";
    EXPECT_GT(count(numbered, c.x, c.y + c.height + 2, c.x + c.width, c.y + c.height + 30, dark),
              100)
        << "the frame's own numbers";
    mp.ShowLonLatGrid = true;
    map_graph->set_map_graph_param(mp);

    mGraphicLayerGrid* grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_shaded_grid(window, &grid));
    const QImage img = page("page_default_title_and_legend.png");
    EXPECT_EQ(layout.shown_title_reference(), 0);
    EXPECT_NE(grid->name().find("15021208"), std::string::npos) << "the title carries the date";
    EXPECT_GT(count(img, t.x, t.y + t.height / 3, t.x + t.width, t.y + t.height, dark), 200)
        << "the title";
    EXPECT_EQ(layout.shown_legend_reference(), 0);
    int legend = count(img, l.x + 2, l.y + 2, l.x + l.width - 2, l.y + l.height - 2,
                       [](QRgb p) { return !white(p) && !dark(p); });
    EXPECT_GT(legend, (l.width - 4) * (l.height - 4) / 2) << "the legend strip";
    EXPECT_EQ(layout.colorbars.size(), 0u) << "the legend's bar is not drawn twice";
    window->action("Browse View")->trigger();
    window->canvas()->makeCurrent();
    gl_man.remove_all_layers();
}

// Each kind's page title names what is shown under the large element line: level, valid time
// and forecast hour, never a path or a dataset's global title. A batch picture, drawn outside
// the page view, carries the same title on a light band at its top.
TEST_F(PageViewTest, TitlesNameElementLevelAndValidTime) {
    const std::string micaps = std::string(TALVIX_FIXTURE_DIR) + "/micaps";
    struct Case {
        std::string path;
        const char *element, *detail;
    } cases[] = {
        {micaps + "/type14/wt020508.024", "Synoptic chart", "2015-02-05 03:00"},
        {micaps + "/type4/17033108.240", nullptr,
         "500 hPa, valid 2017-04-10 08:00, 240 h forecast"},
        {"/usr/share/doc/grads/examples/model.ctl", nullptr, "500 hPa, 1987-01-02 00:00"},
        {"/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2",
         "Geopotential height [10gpm]", "10 hPa, valid 2011-01-15 12:00, 120 h forecast"},
    };
    window->action("2D Plane")->trigger();
    layoutManager& layout = gMainWindowLayoutMan;
    layout.TitleLayerIndex = -1;
    layout.UseGraphLayerTitle = true;
    for (const Case& c : cases) {
        window->canvas()->makeCurrent();
        gl_man.remove_all_layers();
        ASSERT_TRUE(window->openFile(QString::fromStdString(c.path))) << c.path;
        const tagPageTitle title = layout.shown_page_title();
        if (c.element) {
            EXPECT_EQ(title.element, c.element) << c.path;
        }
        EXPECT_EQ(title.element.find('/'), std::string::npos) << c.path;
        EXPECT_EQ(title.detail, c.detail) << c.path;
    }
    // On the page: the element's line and the detail's small line under it.
    window->action("Image Export View")->trigger();
    const tagLayoutRect t = layout.TitleRect;
    const QImage page = export_picture(window, "page_title_grib2.png");
    EXPECT_GT(
        count(page, t.x, t.y + t.height / 2 - 24, t.x + t.width, t.y + t.height / 2 + 4, dark), 200)
        << "the element";
    EXPECT_GT(count(page, t.x, t.y + t.height - 12, t.x + t.width, t.y + t.height + 3, dark), 60)
        << "level and time";
    window->action("Browse View")->trigger();
    for (const char* view : {"2D Plane", "3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        switch_view(window, view);
        window->canvas()->stopViewAnimation();
        const std::string name = std::string("batch_titled_") + view + ".png";
        const QImage plain = export_picture(window, "browse_untitled.png");
        gBatchMode = true;
        const QImage batch = export_picture(window, name);
        gBatchMode = false;
        ASSERT_EQ(plain.size(), batch.size());
        const int w = plain.width();
        int title = 0, band = 0, below = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb b = batch.pixel(x, y), p = plain.pixel(x, y);
                // The band lightens what is under it, even the black about the globe.
                if (y < 62) title += dark(b);
                if (y < 62) band += qGray(b) > 200;
                if (y >= 70) below += b != p;
            }
        EXPECT_GT(title, 300) << "the title's text";
        EXPECT_GT(band, w * 62 * 2 / 3) << "on a light band";
        EXPECT_LT(below, w / 10) << "the chart below it as exported by hand";
    }
    switch_view(window, "2D Plane");
    window->canvas()->makeCurrent();
    gl_man.remove_all_layers();
}
