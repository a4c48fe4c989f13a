// Colour bars in the running window: a file of each kind whose colours carry values, opened as
// File > Open opens it, shows its bar with numbers and unit in the flat chart, the box and on
// the globe, clear of the layer manager; several bars stand one above the other.
#include "support/gltest_context.h"
#include "support/satellite_files.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "awx_file_support.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicColorbar.h"
#include "graphics/layoutManager.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "util/mColorTables.h"

namespace {

// Opens files of several data kinds in a live window and compares the legend bars held in
// gMainWindowLayoutMan with the pixels of a captured frame. The helpers at the top write input
// files or change the first layer after opening, and kCases pairs each file with such a step and
// the unit expected. A frame has to be captured before the bars are read, because drawing brings
// them up to date. The layers live in the global gl_man, which is emptied between tests so that
// index 0 is the file just opened.
const std::string kFixtures = std::string(TALVIX_FIXTURE_DIR) + "/micaps/";

// A mosaic of 20 x 30 cells rising from 0 to 72 dBZ (tenths in the file).
std::string radar_mosaic() {
    std::vector<int> cells;
    // Integer steps over 20 x 30 = 600 cells: i = 0 gives 1 and i = 599 gives 1 + 718 = 719, or
    // 71.9 dBZ. The added 1 keeps the first cell off zero.
    for (int i = 0; i < 600; ++i) cells.push_back(1 + (i * 720) / 600);
    BinaryWriter w = radar_file(false, 20, 30, 10, cells);
    w.put_i16(242, 750);  // the colour scale runs to 75 dBZ
    return write_own_file("mosaic.bin", w.data());
}

// A 500 hPa temperature field in kelvin, written with ncgen.
std::string netcdf_temperature() {
    const std::string cdl = testing::TempDir() + own_file_name("t.cdl");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and closed before ncgen reads it.
    std::ofstream(cdl)
        << "netcdf t {\n"
           "dimensions: time = 1 ; lev = 1 ; lat = 5 ; lon = 6 ;\n"
           "variables:\n"
           " double time(time) ; time:units = \"hours since 2024-03-01 00:00:00\" ;\n"
           " float lev(lev) ; lev:units = \"millibar\" ;\n"
           " float lat(lat) ; lat:units = \"degrees_north\" ;\n"
           " float lon(lon) ; lon:units = \"degrees_east\" ;\n"
           " float T(time, lev, lat, lon) ; T:units = \"K\" ;\n"
           " T:long_name = \"Temperature\" ;\n"
           "data:\n time = 0 ;\n lev = 500 ;\n lat = 20, 25, 30, 35, 40 ;\n"
           " lon = 95, 100, 105, 110, 115, 120 ;\n T = "
        << [] {
               std::string v;
               // One value for each of the 1 x 1 x 5 x 6 grid points, 240 to 269 K; the last one
               // ends the list and closes the CDL block instead of adding a comma.
               for (int i = 0; i < 30; ++i)
                   v += std::to_string(240 + i) + (i < 29 ? ", " : " ;\n}\n");
               return v;
           }();
    const std::string nc = testing::TempDir() + own_file_name("t.nc");
    // A failing ncgen yields an empty path, which the test checks before it tries to open the
    // file.
    return std::system(("ncgen -o '" + nc + "' '" + cdl + "'").c_str()) == 0 ? nc : "";
}

// The first layer's grid shaded in the scheme, by polygons or as a raster; step > 0 sets the
// levels' interval.
void shade_first_grid_as(int scheme, bool vector, double step) {
    auto* grid = dynamic_cast<mGraphicLayerGrid*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(grid, nullptr);
    // Works on a copy of the current settings, so whatever is not set below stays as the file's
    // opening left it.
    isoline_analysis_param ia = *grid->get_ia_param(1);
    if (step > 0) ia.level_step = step;
    ia.shade = 1;
    ia.vector_shade = vector;
    ASSERT_TRUE(grid->ComputeIsoline(1, *grid->get_oa_param(1), ia));
    // Taken after ComputeIsoline and written back whole. The polygon or raster choice goes into
    // both sets of parameters, so that analysis and drawing agree.
    tagGraphicContourParam p = *grid->get_contour_param(1);
    p.shade_scheme = scheme;
    p.shade_vector = vector;
    grid->set_contour_param(1, p);
}

// Has no parameters so that it fits BarCase::then; the 0 keeps the level interval the grid already
// has.
void shade_first_grid() { shade_first_grid_as(1, true, 0); }

void show_particles() {
    auto* wind = dynamic_cast<mGraphicLayerStream*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(wind, nullptr);
    // Set directly on the layer; the change shows in the next captured frame.
    wind->param.graphics_type = 3;
}

void add_raster_sublayer() {
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(model, nullptr);
    // Takes the first element, which needs a model with at least one; the file written above has T
    // as its one data field beside the coordinates.
    const tagUniversalModelElement& t = *model->model.elements.begin();
    ASSERT_TRUE(
        model->CreateNephogramLayer(model->model.MakeCommonIndex(t.id, t.level_type, 0, 0)));
}

// One row of the table test. `file` is called when its turn comes, so files are written during the
// test, and `then` runs after the file is open and before the first view is captured.
struct BarCase {
    const char* kind;
    std::function<std::string()> file;
    std::function<void()> then;  // what the user does next in the window
    const char* unit;
};

const BarCase kCases[] = {
    {"radar mosaic", radar_mosaic, [] {}, "dBZ"},
    {"AWX grid", [] { return write_own_file("ctt.awx", awx_test_grid().data()); }, [] {}, "K"},
    {"AWX cloud-motion winds", [] { return write_own_file("cmw.awx", awx_test_winds().data()); },
     [] {}, "hPa"},
    {"particles of a wind grid", [] { return kFixtures + "type11/17041020.000"; }, show_particles,
     "m/s"},
    {"shaded grid", [] { return kFixtures + "type4/15021208.000"; }, shade_first_grid, ""},
    // "[optimal]-[r24](mm)(2023-04-17_20:00.036:1908)": the unit the description names.
    {"shaded grid with a unit", [] { return kFixtures + "type4/23041808.024"; }, shade_first_grid,
     "mm"},
    // Snow depth ("...（厘米）", centimetres) in the colours of its value classes.
    {"station value classes", [] { return kFixtures + "type3/15012908.dat"; }, [] {}, "cm"},
    {"raster sub-layer", netcdf_temperature, add_raster_sublayer, "K"},
};

// Needs all three channels low, so a strong colour such as pure red (255, 0, 0) does not pass for
// dark text.
bool dark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }

template <class Test>
int count(const QImage& img, const tagLayoutRect& r, Test test) {
    int n = 0;
    // The rectangle is clipped to the image, since pixel() needs valid coordinates: x = -5 with
    // width 20 counts columns 0 to 14. One wholly outside gives 0.
    for (int y = std::max(0, r.y); y < std::min(img.height(), r.y + r.height); ++y)
        for (int x = std::max(0, r.x); x < std::min(img.width(), r.x + r.width); ++x)
            n += test(img.pixel(x, y));
    return n;
}

// Strict comparisons let rectangles touch: one from 0 with width 10 and one starting at 10 do not
// overlap.
bool overlaps(const tagLayoutRect& a, const tagLayoutRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

class ColourBarsWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1000, 700);
        // The manager stays open for the whole suite, so the bars have to find room beside it; the
        // events are processed to get it on screen before a test measures it.
        window->viewGraphslayerManager();
        QApplication::processEvents();
    }
    static void TearDownTestSuite() { close_window(); }
    void TearDown() override {
        // OpenGL deletions act on the current context, so the canvas's own is made current before
        // the layers go.
        window->canvas()->makeCurrent();
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
    }
    // The layer manager's rectangle on the canvas.
    static tagLayoutRect layer_manager() {
        // Searches by class name among the visible top-level windows. The frame geometry includes
        // the title bar and is moved from screen to canvas coordinates, so it may start at
        // negative values; with no manager the rectangle is empty.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && w->inherits("GraphlayerDialog")) {
                const QPoint at = window->canvas()->mapFromGlobal(w->frameGeometry().topLeft());
                return {at.x(), at.y(), w->frameGeometry().width(), w->frameGeometry().height()};
            }
        return {0, 0, 0, 0};
    }
};

TEST_F(ColourBarsWindow, EveryValueColouredKindShowsItsBarInTheThreeViews) {
    const tagLayoutRect manager = layer_manager();
    // An empty rectangle would let the overlap check below pass without testing anything.
    ASSERT_GT(manager.width, 0) << "the layer manager is shown over the canvas";
    for (const BarCase& c : kCases) {
        SCOPED_TRACE(c.kind);
        const std::string path = c.file();
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(window->openFile(QString::fromStdString(path))) << path;
        window->canvas()->makeCurrent();
        c.then();
        for (const char* view : {"2D Plane", "3D Cube", "3D Sphere"}) {
            SCOPED_TRACE(view);
            switch_view(window, view);
            // A view still moving would make the captured frame depend on timing.
            window->canvas()->stopViewAnimation();
            const QImage frame = window->canvas()->captureFrame();
            const mLegendStrips& bars = gMainWindowLayoutMan.colorbars;
            // Fatal, because bar(0) and placed()[0] below need the one bar to exist.
            ASSERT_EQ(bars.size(), 1u);
            EXPECT_EQ(bars.bar(0).unit, c.unit);
            const tagLayoutRect r = bars.placed()[0];
            EXPECT_FALSE(overlaps(r, manager)) << "under the layer manager";
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.y + r.height, frame.height());
            // Offsets inside the panel: the boxes take 10 rows from 7 down, and the numbers run
            // from 20 down to 2 above the bottom edge.
            const tagLayoutRect boxes{r.x + 8, r.y + 7, r.width - 16, 10};
            const tagLayoutRect numbers{r.x + 4, r.y + 20, r.width - 8, r.height - 22};
            // The boxes stand out from the light panel.
            const QRgb panel = frame.pixel(r.x + 3, r.y + 3);
            auto boxed = [panel](QRgb p) {
                return std::abs(qRed(p) - qRed(panel)) + std::abs(qGreen(p) - qGreen(panel)) +
                           std::abs(qBlue(p) - qBlue(panel)) >
                       30;
            };
            // Asks for more than 6 of the 10 rows on average: a panel 200 wide has boxes 184 wide,
            // so over 1104 of 1840 pixels must differ from it.
            EXPECT_GT(count(frame, boxes, boxed), boxes.width * 6) << "the boxes";
            EXPECT_GT(count(frame, numbers, dark), 40) << "the numbers";
            gltest_save_png(frame, std::string("colour_bar_") + c.kind + "_" + view);
        }
        // Emptied inside the loop too, or the next case would find two bars and a different first
        // layer.
        window->canvas()->makeCurrent();
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
    }
}

TEST_F(ColourBarsWindow, BarsOfSeveralLayersStandOneAboveTheOther) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(radar_mosaic())));
    ASSERT_TRUE(window->openFile(
        QString::fromStdString(write_own_file("ctt.awx", awx_test_grid().data()))));
    ASSERT_TRUE(window->openFile(
        QString::fromStdString(write_own_file("cmw.awx", awx_test_winds().data()))));
    for (const char* view : {"2D Plane", "3D Sphere"}) {
        SCOPED_TRACE(view);
        switch_view(window, view);
        const QImage frame = window->canvas()->captureFrame();
        const std::vector<tagLayoutRect> placed = gMainWindowLayoutMan.colorbars.placed();
        ASSERT_EQ(placed.size(), 3u);
        // Compares each pair once; three bars make three pairs.
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(overlaps(placed[i], placed[j])) << i << " and " << j;
        gltest_save_png(frame, std::string("colour_bars_three_") + view);
    }
}

}  // namespace

namespace {

// The 500 hPa sample shaded at 8 dam in "BlueGreenRed": every class its own colour, the
// scheme's end colours at the ends, on the map as in the bar.
TEST_F(ColourBarsWindow, EveryShadingClassHasItsOwnColourOnTheMapAndInTheBar) {
    const std::string sample = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000";
    ASSERT_TRUE(window->openFile(QString::fromStdString(sample)));
    window->canvas()->makeCurrent();
    shade_first_grid_as(4, false, 8);  // "BlueGreenRed", 520 to 608 by 8
    switch_view(window, "2D Plane");
    window->canvas()->stopViewAnimation();
    QImage frame = window->canvas()->captureFrame();
    gltest_save_png(frame, "shading_classes_500hPa_8dam");

    const mLegendStrips& bars = gMainWindowLayoutMan.colorbars;
    ASSERT_EQ(bars.size(), 1u);
    const mGraphicColorbar& bar = bars.bar(0);
    // 520 to 608 by 8 makes 12 levels, but the bar holds those the field reaches, hence a lower
    // bound instead of an exact count.
    ASSERT_GE(bar.count, 9) << "the levels of 520 to 608 by 8 that the field crosses";
    const unsigned rgb = 0xffffff;
    // The mask drops the top byte, so the comparison is of the three colour channels alone.
    EXPECT_EQ(bar.items[0].color & rgb, MCOLOR_ColorMap_BlueGreenYellowRed[0] & rgb);
    EXPECT_EQ(bar.items[bar.count - 1].color & rgb, MCOLOR_ColorMap_BlueGreenYellowRed[20] & rgb);
    for (int i = 0; i < bar.count; ++i)
        for (int k = i + 1; k < bar.count; ++k)
            EXPECT_NE(bar.items[i].color & rgb, bar.items[k].color & rgb)
                << bar.items[i].value << " and " << bar.items[k].value;
    // The bands of the subtropical high, 568 and up, each show their own colour on the map
    // (the bar painted over).
    const tagLayoutRect placed = bars.placed()[0];
    // Without this the bar's own boxes would supply the colours looked for on the map.
    for (int y = std::max(0, placed.y); y < std::min(frame.height(), placed.y + placed.height); ++y)
        for (int x = std::max(0, placed.x); x < std::min(frame.width(), placed.x + placed.width);
             ++x)
            frame.setPixel(x, y, 0);
    const tagLayoutRect whole{0, 0, frame.width(), frame.height()};
    for (int i = 0; i < bar.count; ++i) {
        if (bar.items[i].value < 568) continue;
        const QRgb want = bar.items[i].color & rgb;
        // An exact match, with more than 20 pixels asked for so that a few stray ones do not count
        // as a band.
        EXPECT_GT(count(frame, whole, [want](QRgb px) { return (px & rgb) == want; }), 20)
            << "band from " << bar.items[i].value;
    }
}

// The key of a type-3 file's class colours: one box for each class from the lowest to the
// highest its values fall in, each in the colour the chart's labels of that class are drawn in.
TEST_F(ColourBarsWindow, StationValueKeyShowsTheClassColoursOfTheLabels) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(kFixtures + "type3/15012908.dat")));
    auto* layer = dynamic_cast<mGraphicLayerStation*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    switch_view(window, "2D Plane");
    window->canvas()->stopViewAnimation();
    QImage frame = window->canvas()->captureFrame();
    gltest_save_png(frame, "station_value_class_key");
    const mLegendStrips& bars = gMainWindowLayoutMan.colorbars;
    ASSERT_EQ(bars.size(), 1u);
    const mGraphicColorbar& key = bars.bar(0);
    // Start values beyond the classes expected, so the first valid station replaces both. With no
    // valid station the count asked for would be -1 - 99 + 1 = -99, and the check fails.
    int lowest = 99, highest = -1;
    for (const micapsData3Record& s : layer->data.stations) {
        if (s.value == micaps_data3::undef) continue;
        lowest = std::min(lowest, mGraphicLayerStation::value_class(s.value, layer->data.level));
        highest = std::max(highest, mGraphicLayerStation::value_class(s.value, layer->data.level));
    }
    // Both ends count, and so do classes in between that no station falls in: classes 2 to 6 would
    // need 5 boxes.
    ASSERT_EQ(key.count, highest - lowest + 1);
    ASSERT_EQ(int(key.texts.size()), key.count);
    EXPECT_EQ(key.texts.back(), ">40") << "the general classes' last range";
    const unsigned rgb = 0xffffff;
    const tagLayoutRect r = bars.placed()[0];
    const tagLayoutRect boxes{r.x, r.y, r.width, 20};
    for (int i = 0; i < key.count; ++i) {
        // Box i belongs to class lowest + i, so the key's colours are checked against the table
        // from the lowest class upward.
        const QRgb want = MCOLOR_HEIGHT[lowest + i] & rgb;
        EXPECT_EQ(key.items[i].color & rgb, want) << key.texts[size_t(i)];
        EXPECT_GT(count(frame, boxes, [want](QRgb p) { return (p & rgb) == want; }), 40)
            << "the box of " << key.texts[size_t(i)];
    }
    // Labels of the two ends' colours stand on the chart, outside the key.
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) frame.setPixel(x, y, 0);
    const tagLayoutRect whole{0, 0, frame.width(), frame.height()};
    for (int k : {lowest, highest}) {
        const QRgb want = MCOLOR_HEIGHT[k];
        // Thin lettering may blend with what lies behind it, so the channel differences may add up
        // to just under 40 instead of having to be zero.
        auto near = [want](QRgb p) {
            return std::abs(qRed(p) - qRed(want)) + std::abs(qGreen(p) - qGreen(want)) +
                       std::abs(qBlue(p) - qBlue(want)) <
                   40;
        };
        EXPECT_GT(count(frame, whole, near), 10) << "labels of class " << k;
    }
    // Labels in one colour need no key.
    layer->param.multi_color = false;
    // Captured just for its effect: drawing again rebuilds the list of bars, which must now be
    // empty.
    window->canvas()->captureFrame();
    EXPECT_EQ(gMainWindowLayoutMan.colorbars.size(), 0u);
}

}  // namespace
