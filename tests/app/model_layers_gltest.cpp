// Model datasets opened in the running program: the GrADS sample's 500 hPa
// heights and winds on the flat map and the globe, the GFS GRIB2 sample, and
// polar-stereographic and Lambert conformal GRIB fields drawn in their own projections.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <grib_api.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/settingsFile.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicLayer.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "support/polar_grib.h"

namespace {

// Temperature (K) of a smooth field of geographic position, several isolines across China.
double field_at(double lat, double lon) {
    // Degrees are divided and then taken as radians, so the pattern repeats about every 57 degrees
    // of longitude and 44 of latitude. Values stay within 22 K of 273.15.
    return 273.15 + 12 * std::sin(lon / 9) + 10 * std::cos(lat / 7);
}

// The field on a grid of ecCodes' edition 2 sample made by keys; its values from each point's
// latitude and longitude as ecCodes places them.
std::string field_grib2(const std::string& path,
                        const std::vector<std::pair<const char*, double>>& keys,
                        const char* grid_type, long points) {
    // The handle belongs to this function and is deleted before the last return. A missing sample
    // gives an empty path, which callers test for.
    grib_handle* h = grib_handle_new_from_samples(nullptr, "GRIB2");
    if (!h) return "";
    size_t length = std::strlen(grid_type);
    // The grid type comes first because it selects the grid definition that the keys set next
    // belong to.
    grib_set_string(h, "gridType", grid_type, &length);
    for (const auto& k : keys) grib_set_double(h, k.first, k.second);
    const char* name = "t";
    length = std::strlen(name);
    grib_set_string(h, "shortName", name, &length);
    // A constant field first gives the message as many values as the grid has points; the iterator
    // is made on it in that state, and the real values replace it afterwards.
    std::vector<double> values(size_t(points), 273.15);
    grib_set_double_array(h, "values", values.data(), values.size());
    int err = 0;
    grib_iterator* it = grib_iterator_new(h, 0, &err);
    double lat, lon, v;
    // The iterator visits points in the order in which the message stores its values, so the k-th
    // position belongs to the k-th value. Points it does not reach keep 273.15.
    for (size_t k = 0; it && k < values.size() && grib_iterator_next(it, &lat, &lon, &v); ++k)
        values[k] = field_at(lat, lon);
    if (it) grib_iterator_delete(it);
    grib_set_double_array(h, "values", values.data(), values.size());
    // An error from making the iterator is kept and the file is not written, so the function
    // returns an empty path.
    err = err ? err : grib_write_message(h, path.c_str(), "w");
    grib_handle_delete(h);
    return err == 0 ? path : "";
}

// Pixels of a picture that differ from the bare map, in the part of the chart both grids cover.
std::vector<QPoint> drawn_pixels(const QImage& shown, const QImage& base) {
    // Only the middle half of each direction is looked at: in a 1000 by 700 picture, x from 250 to
    // 749 and y from 175 to 524. The two pictures must have the same size.
    std::vector<QPoint> out;
    for (int y = shown.height() / 4; y < shown.height() * 3 / 4; ++y)
        for (int x = shown.width() / 4; x < shown.width() * 3 / 4; ++x)
            if (shown.pixel(x, y) != base.pixel(x, y)) out.push_back(QPoint(x, y));
    return out;
}

// Share of the pixels of a that have a pixel of b within r pixels.
double matched_share(const std::vector<QPoint>& a, const std::vector<QPoint>& b, const QSize& size,
                     int r) {
    // Marks a square of 2r + 1 pixels a side around each point of b, 7 by 7 for r = 3, clipped at
    // the picture's edges. Each point of a then needs one lookup instead of a search through b.
    // The points of a are not checked against size, so they must lie inside it.
    std::vector<char> near(size_t(size.width() * size.height()), 0);
    for (const QPoint& p : b)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int x = p.x() + dx, y = p.y() + dy;
                if (x >= 0 && y >= 0 && x < size.width() && y < size.height())
                    near[size_t(y * size.width() + x)] = 1;
            }
    size_t hit = 0;
    for (const QPoint& p : a) hit += near[size_t(p.y() * size.width() + p.x())];
    // An empty a gives 0, which avoids dividing by zero and makes a picture with nothing drawn
    // fail a minimum share.
    return a.empty() ? 0 : double(hit) / double(a.size());
}

const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";
const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

class ModelLayersWindow : public MainWindowSuite {
  protected:
    // One window serves the whole suite. Layers are removed after each test, but projection and
    // view carry over, so each test sets its projection and returns to the flat map if it left it.
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void TearDown() override { gl_man.remove_all_layers(); }
    // The leading :: is needed because this member hides the free function of the same name and
    // would otherwise be the one found.
    void use_projection(int type, float lon, float lat, int ruler) {
        ::use_projection(window, type, lon, lat, ruler, HomeView::stopped);
    }
    QImage save(const char* name) { return export_picture(window, own_file_name(name)); }
};

// Null when no layer is open, so layer 0 is not read from an empty list. The lookup is done afresh
// on each call and does not hold on to an earlier layer.
graphicsLayerManager* sub_layers_of_first() {
    return gl_man.layer_count() ? gl_man.graphics_layers[0].layer->sub_layers() : nullptr;
}

}  // namespace

TEST_F(ModelLayersWindow, GradsHeightsAndWindsOnTheFlatMapAndTheGlobe) {
    use_projection(1, 105, 35, 40);
    // Taken after the projection is set and before the file is opened, so that the layer is the
    // only intended difference between the pictures.
    QImage base = save("model_base_lambert.png");
    ASSERT_TRUE(window->openFile(kGrads));
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 109);
    ASSERT_NE(sub_layers_of_first(), nullptr);
    EXPECT_EQ(sub_layers_of_first()->layer_count(), 2);
    QImage flat = save("model_grads_500hPa_lambert.png");
    EXPECT_GT(changed_share(flat, base), 0.03);

    switch_view(window, "3D Sphere");
    QImage globe = save("model_grads_500hPa_globe.png");
    // Goes back to the flat map before the check, since the tests that follow use the same window.
    switch_view(window, "2D Plane");
    EXPECT_FALSE(globe.isNull());
}

TEST_F(ModelLayersWindow, GfsGribFieldOverTheMap) {
    use_projection(1, 105, 35, 40);
    QImage base = save("model_base_lambert.png");
    ASSERT_TRUE(window->openFile(kGfs));
    ASSERT_EQ(gl_man.layer_count(), 1);
    QImage shown = save("model_gfs_first_field_lambert.png");
    EXPECT_GT(changed_share(shown, base), 0.03);
}

TEST_F(ModelLayersWindow, PolarStereographicFieldInItsOwnProjection) {
    // An empty path means that the file could not be made, which is a failure of the setup and not
    // of the opener.
    std::string file = polar_stereographic_grib2(testing::TempDir() + "polar_t500.grib2");
    ASSERT_FALSE(file.empty());
    use_projection(3, 105, 70, 30);
    QImage base = save("model_base_polar.png");
    ASSERT_TRUE(window->openFile(QString::fromStdString(file)));
    ASSERT_EQ(gl_man.layer_count(), 1);
    ASSERT_NE(sub_layers_of_first(), nullptr);
    // Stops on a wrong count before sub-layer 0 is read below.
    ASSERT_EQ(sub_layers_of_first()->layer_count(), 1);
    EXPECT_EQ(sub_layers_of_first()->graphics_layers[0].layer_type, 4);
    QImage shown = save("model_polar_stereographic_t500.png");
    EXPECT_GT(changed_share(shown, base), 0.005);
}

// The same field on a Lambert grid (its own parallels 25 and 47 N, orientation 120 E) and on a
// 0.5 degree lon-lat grid: their isolines fall on the same pixels of the chart.
TEST_F(ModelLayersWindow, LambertFieldIsDrawnWhereTheLonLatFieldIs) {
    // The last argument must equal Nx times Ny, here 2700 points. At 60 km spacing the grid spans
    // 59 x 60 = 3540 km by 44 x 60 = 2640 km, with its rows running north from the first point.
    // Its orientation of 120 E differs from the chart's 105, so a grid placed without being turned
    // would not line up.
    const std::string lambert = field_grib2(testing::TempDir() + "lambert_t.grib2",
                                            {{"Nx", 60},
                                             {"Ny", 45},
                                             {"DxInMetres", 60000},
                                             {"DyInMetres", 60000},
                                             {"latitudeOfFirstGridPointInDegrees", 15},
                                             {"longitudeOfFirstGridPointInDegrees", 85},
                                             {"LoVInDegrees", 120},
                                             {"LaDInDegrees", 25},
                                             {"Latin1InDegrees", 25},
                                             {"Latin2InDegrees", 47},
                                             {"jScansPositively", 1},
                                             {"shapeOfTheEarth", 6}},
                                            "lambert", 60 * 45);
    // The counts follow from the corners: (150 - 65) / 0.5 + 1 = 171 columns and (60 - 5) / 0.5 +
    // 1 = 111 rows, running from north to south.
    const std::string lonlat = field_grib2(testing::TempDir() + "lonlat_t.grib2",
                                           {{"Ni", 171},
                                            {"Nj", 111},
                                            {"iDirectionIncrementInDegrees", 0.5},
                                            {"jDirectionIncrementInDegrees", 0.5},
                                            {"latitudeOfFirstGridPointInDegrees", 60},
                                            {"longitudeOfFirstGridPointInDegrees", 65},
                                            {"latitudeOfLastGridPointInDegrees", 5},
                                            {"longitudeOfLastGridPointInDegrees", 150}},
                                           "regular_ll", 171 * 111);
    ASSERT_FALSE(lambert.empty());
    ASSERT_FALSE(lonlat.empty());
    use_projection(1, 105, 35, 40);
    QImage base = save("model_base_lambert.png");
    ASSERT_TRUE(window->openFile(QString::fromStdString(lambert)));
    ASSERT_EQ(gl_man.layer_count(), 1);
    ASSERT_NE(sub_layers_of_first(), nullptr);
    ASSERT_EQ(sub_layers_of_first()->layer_count(), 1);
    QImage on_lambert = save("model_lambert_t_lambert_chart.png");
    // The box and the globe, for the eye.
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        switch_view(window, view);
        // The fourth character of the view name tells the two apart: 'C' in "3D Cube" gives "box",
        // 'S' in "3D Sphere" gives "globe".
        EXPECT_FALSE(
            save((std::string("model_lambert_t_") + (view[3] == 'C' ? "box" : "globe") + ".png")
                     .c_str())
                .isNull());
    }
    // The view is restored and the first layer removed, so the second picture can be compared with
    // the same base and shows only the lon-lat field.
    switch_view(window, "2D Plane");
    gl_man.remove_all_layers();
    ASSERT_TRUE(window->openFile(QString::fromStdString(lonlat)));
    QImage on_lonlat = save("model_lonlat_t_lambert_chart.png");
    const std::vector<QPoint> a = drawn_pixels(on_lambert, base), b = drawn_pixels(on_lonlat, base);
    // A share worked out from a handful of pixels would say little, so both pictures must first
    // show a fair amount of drawing.
    ASSERT_GT(a.size(), 500u);
    ASSERT_GT(b.size(), 500u);
    // Over 90 percent of the Lambert pixels need a lon-lat pixel at most 3 away in x and in y. The
    // test runs one way only: lon-lat pixels without a Lambert partner do not count against it.
    EXPECT_GT(matched_share(a, b, base.size(), 3), 0.9);
}

TEST_F(ModelLayersWindow, GoToStepsTheOpenedSubLayers) {
    use_projection(1, 105, 35, 40);
    ASSERT_TRUE(window->openFile(kGrads));
    graphicsLayerManager* subs = sub_layers_of_first();
    ASSERT_NE(subs, nullptr);
    ASSERT_EQ(subs->layer_count(), 2);
    // Looks the layer up on each call, because a step may put another layer object in the same
    // place.
    auto id = [&](int k) { return subs->graphics_layers[k].layer->id; };
    const auto heights = id(0), wind = id(1);
    gAppPreferences.AnimationInterval = 0;
    window->action("Next Time Instance")->trigger();
    // One action must move both sub-layers. Stepping back must bring the first id again, so an id
    // has to stand for the field shown and cannot be a new number for each step.
    EXPECT_NE(id(0), heights);
    EXPECT_NE(id(1), wind);
    // The second sub-layer must still be of the wind's type after the step, not just a different
    // layer.
    EXPECT_EQ(subs->graphics_layers[1].layer_type, 11);
    window->action("Previous Time Instance")->trigger();
    EXPECT_EQ(id(0), heights);
    window->action("Higher Level")->trigger();
    EXPECT_NE(id(0), heights);
    window->action("Lower Level")->trigger();
    EXPECT_EQ(id(0), heights);
    EXPECT_EQ(id(1), wind);
    save("model_grads_after_steps_lambert.png");
}

// Lower Level and Higher Level step the model's sub-layer through the levels of its element
// and say which field is shown; at the last level the status bar says there is none further.
TEST_F(ModelLayersWindow, LevelStepsOfASubLayerChangeItAndSaySo) {
    window->viewGraphslayerManager();  // as at start: the layer window shows the list
    for (const char* file : {kGfs, kGrads}) {
        SCOPED_TRACE(file);
        // Clears the first file's layer before the second pass, so that layer 0 is the file under
        // test.
        gl_man.remove_all_layers();
        use_projection(1, 105, 35, 40);
        ASSERT_TRUE(window->openFile(file));
        graphicsLayerManager* subs = sub_layers_of_first();
        ASSERT_NE(subs, nullptr);
        ASSERT_GE(subs->layer_count(), 1);
        // Kept as a copy, since the layer it came from may be gone after the step.
        const std::string first = subs->graphics_layers[0].layer->name();
        window->action("Lower Level")->trigger();
        const std::string lower = subs->graphics_layers[0].layer->name();
        EXPECT_NE(lower, first);
        EXPECT_TRUE(window->statusMessage().contains(QString::fromStdString(lower)))
            << window->statusMessage().toStdString() << " / " << lower;
        window->action("Higher Level")->trigger();
        EXPECT_EQ(subs->graphics_layers[0].layer->name(), first);
        // Forty steps are far more than the seven levels of the GrADS sample; the surplus ones
        // must leave the message in place and do no harm.
        for (int i = 0; i < 40; ++i) window->action("Higher Level")->trigger();
        EXPECT_TRUE(window->statusMessage().contains("No higher level"))
            << window->statusMessage().toStdString();

        // The model's own row selected (its sub-layers with it), and no level directories beside
        // its file: the sub-layers step inside the dataset.
        const std::string top = subs->graphics_layers[0].layer->name();
        // This call toggles, so the check after it makes sure that the row ended up selected and
        // not cleared.
        gl_man.toggle_layer_selection_state(0, 0);
        ASSERT_TRUE(gl_man.graphics_layers[0].selected);
        window->action("Lower Level")->trigger();
        // Fetched again because the step was made on the model's own row, and the earlier pointer
        // is not relied on after it.
        subs = sub_layers_of_first();
        ASSERT_NE(subs, nullptr);
        EXPECT_NE(subs->graphics_layers[0].layer->name(), top);
        EXPECT_TRUE(window->statusMessage().startsWith("Lower level: "))
            << window->statusMessage().toStdString();
    }
}
