// Flow lines of the GFS wind (python-grib-doc's 2.5 degree sample: u, v
// and omega on the isobaric levels) as a sub-layer of the opened file, in
// the running window: red tubes of the default 64 random seeds on the globe
// and in the box, arrows coloured by position, and points.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>

#include <cstdio>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/settingsFile.h"
#include "dialogs/tools/modelSubLayerCreation.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "volume/flow/FlowLineData.h"
#include "volume/mGraphicLayerIsosurface.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

namespace {

const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

class FlowLayersWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1280, 720); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        FILE* f = std::fopen(kGfs, "rb");
        if (!f) GTEST_SKIP() << "python-grib-doc is not installed";
        std::fclose(f);
    }
    void TearDown() override {
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
    }
    void use_projection(int type, float lon, float lat, int ruler) {
        switch_view(window, "2D Plane");
        set_projection(window->canvas(), type, lon, lat, ruler);
        gl_man.OnProjChange();
    }
    void view(const char* dimension) { switch_view(window, dimension); }
    QImage save(const std::string& name) { return export_picture(window, name); }
    // The flow sub-layer of u, v and omega at the first time, made by the
    // model browser's Create Graphics step.
    mGraphicLayerVectorFieldFlow* open_gfs_flow() {
        if (!window->openFile(kGfs) || gl_man.layer_count() != 1) return nullptr;
        auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
        return model ? add_flow(model) : nullptr;
    }
    static mGraphicLayerVectorFieldFlow* add_flow(mGraphicLayerUniversalModel* model) {
        int indices[3] = {-1, -1, -1};
        const char* names[3] = {"u", "v", "w"};  // ecCodes short names; w is omega
        for (const tagUniversalModelElement& e : model->model.elements) {
            for (int c = 0; c < 3; ++c)
                if (std::string(e.name) == names[c] && e.level_type == 100)
                    indices[c] = model->model.MakeCommonIndex(e.id, e.level_type, 0, 0);
        }
        for (int c = 0; c < 3; ++c)
            if (indices[c] < 0) return nullptr;
        graphicsLayerManager* subs = model->sub_layers();
        const int before = subs->layer_count();
        const tagFlowComponents uvw =
            find_flow_components(model->model, {indices[0], indices[1], indices[2]});
        if (!uvw.usable || create_flow_sublayers(*model, uvw, {0}, nullptr) != 1) return nullptr;
        if (subs->layer_count() != before + 1) return nullptr;
        // Only the flow lines over the map.
        for (int k = 0; k < before; ++k) subs->hide_layer(k);
        return dynamic_cast<mGraphicLayerVectorFieldFlow*>(subs->graphics_layers[before].layer);
    }
    // The isobaric temperature as an isosurface sub-layer over East Asia, at `value` degrees.
    static mGraphicLayerIsosurface* add_temperature_isosurface(mGraphicLayerUniversalModel* model,
                                                               float value) {
        int t = -1;
        for (const tagUniversalModelElement& e : model->model.elements)
            if ((std::string(e.name) == "TMP" || std::string(e.name) == "t") &&
                e.level_type == 100 && t < 0)
                t = model->model.MakeCommonIndex(e.id, 100, 0, 0);
        if (t < 0 || !model->CreateVolumeLayer(t, 121)) return nullptr;
        graphicsLayerManager* subs = model->sub_layers();
        auto* iso = dynamic_cast<mGraphicLayerIsosurface*>(
            subs->graphics_layers[subs->layer_count() - 1].layer);
        if (!iso) return nullptr;
        for (int k = 0; k + 1 < subs->layer_count(); ++k) subs->hide_layer(k);
        tagGraphicVolumeParam p = iso->param;
        p.lonStart = 70, p.lonEnd = 140, p.latStart = 60, p.latEnd = 10;
        iso->setVolumeParam(p);
        iso->isoParam.isoValue = value;
        return iso;
    }
};

// Pixels clearly red: the tubes' constant colour under light.
int reddish(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 120 && qRed(p) > 2 * qGreen(p) + 20 && qRed(p) > 2 * qBlue(p) + 20;
        }
    return n;
}

}  // namespace

TEST_F(FlowLayersWindow, GfsWindAsTubesArrowsAndPoints) {
    use_projection(1, 105, 35, 40);
    view("3D Sphere");
    const QImage base = save("flow_gfs_base_globe.png");
    mGraphicLayerVectorFieldFlow* flow = open_gfs_flow();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->levelType, 100);
    const QImage tubes = save("flow_gfs_tubes_globe.png");
    ASSERT_NE(flow->steadyLines, nullptr);
    EXPECT_EQ(flow->steadyLines->lineCount, 64);
    EXPECT_GT(reddish(tubes), reddish(base) + 500);

    mGraphicVectorFieldFlowParams p = flow->flowParams;
    p.flowShape = 3;
    p.colorMappedEntity = 1;
    flow->setFlowParam(p);
    const QImage arrows = save("flow_gfs_arrows_by_position_globe.png");
    EXPECT_GT(changed_pixels(arrows, tubes), 2000);

    p.flowShape = 2;
    p.colorMappedEntity = 0;
    p.shapeDiameter = 3;
    flow->setFlowParam(p);
    const QImage points = save("flow_gfs_points_globe.png");
    EXPECT_GT(changed_pixels(points, base), 200);

    // The box: the same lines again through the box's projection.
    p.flowShape = 0;
    p.shapeDiameter = 1;
    flow->setFlowParam(p);
    view("3D Cube");
    const QImage box = save("flow_gfs_tubes_box.png");
    EXPECT_GT(reddish(box), 100);  // the lines inside the box's walls, at the flat view's size
    // Over East Asia only: the rake remakes the grids.
    p.rakeLonStart = 70;
    p.rakeLonEnd = 140;
    p.rakeLatStart = 60;
    p.rakeLatEnd = 10;
    flow->setFlowParam(p);
    const QImage region = save("flow_gfs_tubes_east_asia_box.png");
    EXPECT_GT(reddish(region), 500);
    p.flowShape = 3;
    p.colorMappedEntity = 1;
    flow->setFlowParam(p);
    const QImage regionArrows = save("flow_gfs_arrows_by_position_east_asia_box.png");
    EXPECT_GT(changed_pixels(regionArrows, region), 2000);
}

// The flow lines' constant colour is theirs alone: a white isosurface drawn after red tubes
// stays white, and stays so once the tubes are hidden again.
TEST_F(FlowLayersWindow, IsosurfaceKeepsItsColourBesideRedTubes) {
    use_projection(1, 105, 35, 40);
    view("3D Cube");
    ASSERT_TRUE(window->openFile(kGfs));
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(model, nullptr);
    mGraphicLayerIsosurface* iso = add_temperature_isosurface(model, 0.0f);
    ASSERT_NE(iso, nullptr);
    ASSERT_EQ(iso->color(), 0xffffffffu);
    const QImage white = save("flow_isosurface_alone_box.png");
    ASSERT_EQ(reddish(white), 0);
    mGraphicLayerVectorFieldFlow* flow = add_flow(model);
    ASSERT_NE(flow, nullptr);
    graphicsLayerManager* subs = model->sub_layers();
    const int iso_row = subs->layer_count() - 2;
    subs->show_layer(iso_row);
    const QImage both = save("flow_isosurface_beside_tubes_box.png");
    EXPECT_GT(changed_pixels(both, white), 500);  // the tubes
    subs->hide_layer(subs->layer_count() - 1);
    const QImage again = save("flow_isosurface_after_tubes_box.png");
    EXPECT_EQ(reddish(again), 0);
    EXPECT_LT(changed_pixels(again, white), 50);
}
