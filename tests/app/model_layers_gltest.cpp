// Model datasets opened in the running program: the GrADS sample's 500 hPa
// heights and winds on the flat map and the globe, the GFS GRIB2 sample, and a
// polar-stereographic GRIB2 field drawn in its own projection.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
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

const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";
const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

class ModelLayersWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void TearDown() override { gl_man.remove_all_layers(); }
    void use_projection(int type, float lon, float lat, int ruler) {
        ::use_projection(window, type, lon, lat, ruler, HomeView::stopped);
    }
    QImage save(const char* name) { return export_picture(window, own_file_name(name)); }
};

graphicsLayerManager* sub_layers_of_first() {
    return gl_man.layer_count() ? gl_man.graphics_layers[0].layer->sub_layers() : nullptr;
}

}  // namespace

TEST_F(ModelLayersWindow, GradsHeightsAndWindsOnTheFlatMapAndTheGlobe) {
    use_projection(1, 105, 35, 40);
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
    std::string file = polar_stereographic_grib2(testing::TempDir() + "polar_t500.grib2");
    ASSERT_FALSE(file.empty());
    use_projection(3, 105, 70, 30);
    QImage base = save("model_base_polar.png");
    ASSERT_TRUE(window->openFile(QString::fromStdString(file)));
    ASSERT_EQ(gl_man.layer_count(), 1);
    ASSERT_NE(sub_layers_of_first(), nullptr);
    ASSERT_EQ(sub_layers_of_first()->layer_count(), 1);
    EXPECT_EQ(sub_layers_of_first()->graphics_layers[0].layer_type, 4);
    QImage shown = save("model_polar_stereographic_t500.png");
    EXPECT_GT(changed_share(shown, base), 0.005);
}

TEST_F(ModelLayersWindow, GoToStepsTheOpenedSubLayers) {
    use_projection(1, 105, 35, 40);
    ASSERT_TRUE(window->openFile(kGrads));
    graphicsLayerManager* subs = sub_layers_of_first();
    ASSERT_NE(subs, nullptr);
    ASSERT_EQ(subs->layer_count(), 2);
    auto id = [&](int k) { return subs->graphics_layers[k].layer->id; };
    const auto heights = id(0), wind = id(1);
    gAppPreferences.AnimationInterval = 0;
    window->action("Next Time Instance")->trigger();
    EXPECT_NE(id(0), heights);
    EXPECT_NE(id(1), wind);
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
