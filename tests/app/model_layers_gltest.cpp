// Model datasets opened in the running program: the GrADS sample's 500 hPa
// heights and winds on the flat map and the globe, the GFS GRIB2 sample, and a
// polar-stereographic GRIB2 field drawn in its own projection.
#include "support/gltest_context.h"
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

int g_argc = 1;
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";
const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

std::string output_dir() {
    return gltest_output_dir();  // the build tree\'s test-output, gl32/ for the 3.2 run
}

class ModelLayersWindow : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
        window = new MainWindow;
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
        window->canvas()->grabFrameBuffer();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void TearDown() override { gl_man.remove_all_layers(); }
    void use_projection(int type, float lon, float lat, int ruler) {
        window->action("2D Plane")->trigger();
        QApplication::processEvents();
        proj_param.ProjectionType = type;
        proj_param.ProjectionCenterLon = lon;
        proj_param.ProjectionCenterLat = lat;
        proj_param.ScaleRuler = ruler;
        GLWidget* canvas = window->canvas();
        canvas->stopViewAnimation();  // a home view still animating holds the pictures back
        canvas->makeCurrent();
        get_proj_handle(0.25);
        canvas->FindGLZoomScaleOffset(canvas->width(), canvas->height());
        if (map_graph) map_graph->OnProjChange();
        gl_man.OnProjChange();
        canvas->updateGL();
        QApplication::processEvents();
    }
    QImage save(const char* name) {
        window->canvas()->updateGL();
        QApplication::processEvents();
        // Test processes run at once: each test writes files of its own.
        std::string path = output_dir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                           "_" + name;
        EXPECT_TRUE(window->exportImage(QString::fromStdString(path))) << name;
        return QImage(QString::fromStdString(path));
    }
    static MainWindow* window;
};

MainWindow* ModelLayersWindow::window = nullptr;

double changed_share(const QImage& image, const QImage& base) {
    if (image.size() != base.size()) return 0;
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (base.pixel(x, y) & 0xffffff)) ++n;
    return double(n) / (image.width() * image.height());
}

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

    window->action("3D Sphere")->trigger();
    QApplication::processEvents();
    QImage globe = save("model_grads_500hPa_globe.png");
    window->action("2D Plane")->trigger();
    QApplication::processEvents();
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
