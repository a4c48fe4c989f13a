// The GFS temperature as volume and isosurface sub-layers in the running
// window: in the box and on the globe (slicing and ray casting), as a flat
// composite on the map, the freezing level as an isosurface, and a sphere
// field's isosurface. Pictures for a person, with checks that the layers
// changed the frame where they should.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include "mgral/RegularGrid.h"
#include <cstdlib>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/settingsFile.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "volume/mGraphicLayerIsosurface.h"

namespace {

const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

// The window is opened once for the suite. Each test opens the data file afresh and removes its
// layers, so sub-layers never pass from one test to the next.
class VolumeLayersWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        if (FILE* f = std::fopen(kGfs, "rb")) {
            std::fclose(f);
        } else {
            GTEST_SKIP() << "python-grib-doc is not installed";
        }
        view("2D Plane");
        GLWidget* canvas = window->canvas();
        set_projection(canvas, 1, 105, 35, 40);
        ASSERT_TRUE(window->openFile(kGfs));
        ASSERT_EQ(gl_man.layer_count(), 1);
        model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
        ASSERT_NE(model, nullptr);
        // Only the 3D sub-layers made here are shown.
        for (int i = 0; i < model->layers->layer_count(); ++i)
            model->layers->graphics_layers[i].visible = false;
        // The temperature may go by either name, so both are tried. The test on t keeps the first
        // match, and t stays -1 when there is none, which the assertion below catches.
        for (const auto& e : model->model.elements)
            if ((std::string(e.name) == "TMP" || std::string(e.name) == "t") &&
                e.level_type == 100 && t < 0)
                t = model->model.MakeCommonIndex(e.id, 100, 0, 0);
        ASSERT_GE(t, 0);
    }
    void TearDown() override {
        gl_man.remove_all_layers();
        view("2D Plane");
    }
    void view(const char* name) {
        // The switch and its events come first so that the orientation set below is the one that
        // holds.
        window->action(name)->trigger();
        QApplication::processEvents();
        // Tilted back in the box, so that the volume's height shows.
        const bool box = std::string(name) == "3D Cube";
        // For views other than the box b is 0, which gives the quaternion 0, 0, 0, 1, no rotation,
        // at scale 1. A tilt from an earlier box view is thereby undone.
        const double b = (box ? -55 : 0) * M_PI / 360;
        viewer3d.quaternion[0] = float(std::sin(b));
        viewer3d.quaternion[1] = viewer3d.quaternion[2] = 0;
        viewer3d.quaternion[3] = float(std::cos(b));
        viewer3d.scale = box ? 0.8f : 1.0f;
    }
    QImage save(const std::string& name) { return export_picture(window, own_file_name(name)); }
    // The newest sub-layer, made from the temperature.
    template <class T>
    T* add(int kind) {
        // A new sub-layer is looked for at the end of the list. The result is null if it is not of
        // type T, so callers check it before use.
        EXPECT_TRUE(model->CreateVolumeLayer(t, kind));
        return dynamic_cast<T*>(
            model->layers->graphics_layers[model->layers->layer_count() - 1].layer);
    }
    // The settings are copied, changed and handed back through setVolumeParam, so those not named
    // here are kept. Latitude runs from north to south: the start is 60 and the end 10. Isosurface
    // layers can be passed too.
    static void east_asia(mGraphicLayerVolume* v, int renderer) {
        tagGraphicVolumeParam p = v->param;
        p.lonStart = 70, p.lonEnd = 140, p.latStart = 60, p.latEnd = 10;
        p.rendererType = renderer;
        v->setVolumeParam(p);
    }
    // Points into gl_man's layer and is valid until TearDown removes the layers.
    mGraphicLayerUniversalModel* model = nullptr;
    int t = -1;
};

}  // namespace

TEST_F(VolumeLayersWindow, TemperatureVolumeInTheBoxByBothRenderers) {
    view("3D Cube");
    // Taken before the volume exists, so whatever differs later is the volume's doing.
    QImage base = save("volume_box_base.png");
    mGraphicLayerVolume* v = add<mGraphicLayerVolume>(120);
    ASSERT_NE(v, nullptr);
    // The same layer is drawn by slicing (0) and then by ray casting (2).
    for (int renderer : {0, 2}) {
        east_asia(v, renderer);
        QImage shown = save("volume_gfs_temperature_box_kind" + std::to_string(renderer) + ".png");
        // The grid is looked at after a picture has been drawn, not straight after the settings
        // change.
        ASSERT_NE(v->grid(), nullptr);
        // In the box over a limited region the renderer asked for is kept; over the whole globe it
        // is replaced, as the next test shows.
        EXPECT_EQ(v->param.rendererType, renderer);
        EXPECT_GT(changed_share(shown, base), 0.03) << renderer;
    }
}

TEST_F(VolumeLayersWindow, GlobalTemperatureFollowsTheGlobeOnAShell) {
    view("3D Sphere");
    QImage base = save("volume_globe_base.png");
    mGraphicLayerVolume* v = add<mGraphicLayerVolume>(120);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->largeRegion);  // the whole globe
    for (int renderer : {0, 2}) {
        // The region is left alone, since the change of renderer below depends on it covering the
        // globe.
        tagGraphicVolumeParam p = v->param;
        p.rendererType = renderer;
        v->setVolumeParam(p);
        QImage shown =
            save("volume_gfs_temperature_globe_kind" + std::to_string(renderer) + ".png");
        ASSERT_NE(v->grid(), nullptr);
        // The layer itself raises the number: 0 becomes 1 and 2 becomes 3. The loop therefore sets
        // the wanted renderer anew each round.
        EXPECT_EQ(v->param.rendererType, renderer + 1) << "a shell for the visible hemisphere";
        EXPECT_GT(changed_share(shown, base), 0.05) << renderer;
    }
}

TEST_F(VolumeLayersWindow, FlatCompositeOnTheMapAndNothingForTheIsosurface) {
    QImage base = save("volume_flat_base.png");
    mGraphicLayerIsosurface* iso = add<mGraphicLayerIsosurface>(121);
    ASSERT_NE(iso, nullptr);
    QImage withIso = save("volume_flat_isosurface.png");
    // Exactly zero: an isosurface has nothing to show on the flat map. The same base can therefore
    // serve for the volume, though the isosurface is still in the list.
    EXPECT_EQ(changed_share(withIso, base), 0.0);
    EXPECT_EQ(iso->image(), nullptr);
    mGraphicLayerVolume* v = add<mGraphicLayerVolume>(120);
    east_asia(v, 0);
    QImage shown = save("volume_gfs_temperature_flat_composite.png");
    ASSERT_NE(v->image(), nullptr);
    EXPECT_GT(changed_share(shown, base), 0.05);
}

TEST_F(VolumeLayersWindow, FreezingLevelIsosurfaceInTheBoxAndOnTheGlobe) {
    view("3D Cube");
    QImage base = save("volume_box_base.png");
    mGraphicLayerIsosurface* iso = add<mGraphicLayerIsosurface>(121);
    ASSERT_NE(iso, nullptr);
    east_asia(iso, 2);
    // The first number is the value of the surface, the next three its red, green and blue.
    iso->isoParam = {0.0f, 0.55f, 0.8f, 1.0f, 1.0f};
    QImage shown = save("volume_gfs_freezing_level_box.png");
    ASSERT_NE(iso->grid(), nullptr);
    // Zero must lie strictly between the least and greatest value, or there would be no surface to
    // draw.
    EXPECT_LT(iso->dataMin, 0);
    EXPECT_GT(iso->dataMax, 0);
    EXPECT_GT(changed_share(shown, base), 0.015);
    // On the globe over a region that is not large: the box caster is drawn on the sphere.
    view("3D Sphere");
    // Two turns combined, set after the view switch because view() resets the orientation. The
    // length stays 1: the squares are about 0.087, 0.560, 0 and 0.353.
    viewer3d.quaternion[0] = float(std::sin(-0.3));
    viewer3d.quaternion[1] = float(std::sin(0.9)) * float(std::cos(-0.3));
    viewer3d.quaternion[2] = 0;
    viewer3d.quaternion[3] = float(std::cos(0.9)) * float(std::cos(-0.3));
    QImage globe = save("volume_gfs_freezing_level_globe.png");
    // Unlike the volume of the whole globe, this limited region keeps renderer 2.
    EXPECT_EQ(iso->param.rendererType, 2);
    // The first base shows the box, so the globe needs its own. Hiding the surface and drawing
    // again gives one from the same turned view.
    model->layers->graphics_layers[model->layers->layer_count() - 1].visible = false;
    EXPECT_GT(changed_share(globe, save("volume_globe_base.png")), 0.002);
}

TEST_F(VolumeLayersWindow, SphereFieldIsosurfaceShowsInTheBox) {
    // Distance (degrees-equivalent) from 105 E, 35 N at mid-height: 12 levels.
    tagUniversalModelTemporalData field;
    for (int k = 0; k < 12; ++k) {
        // From 1000 at k = 0 down in steps of 75 to 175 at k = 11.
        const int level = 1000 - 75 * k;
        field.levels.push_back(level);
        micaps_data4 g;
        std::snprintf(g.description, sizeof g.description, "distance %d", level);
        g.level = level;
        // Sixty-one points from 75 to 135 and forty-one from 15 to 55, both ends included, at a
        // step of 1.
        g.nx = 61, g.ny = 41;
        g.lon_start = 75, g.lon_step = 1, g.lon_end = 135;
        g.lat_start = 15, g.lat_step = 1, g.lat_end = 55;
        double* v = static_cast<double*>(std::malloc(sizeof(double) * g.nx * g.ny));
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                // The centre is i = 30 (75 + 30 = 105 E) and j = 20 (15 + 20 = 35 N). Vertically
                // it lies between levels 5 and 6: dz runs from -15 at k = 0 to 15 at k = 11.
                const double dx = i - 30.0, dy = j - 20.0, dz = (k - 5.5) * 30.0 / 11;
                v[j * g.nx + i] = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
        g.set_gridPtr(v);
        field.grids.push_back(g);
    }
    // Must agree with the number of levels and grids pushed above.
    field.level_count = 12;
    view("3D Cube");
    QImage base = save("volume_box_base.png");
    auto* iso = new mGraphicLayerIsosurface("");
    iso->SetLayout(&gMainWindowLayoutMan);
    iso->set_field_source(nullptr, 0, 0);  // heights of 1000 to 20 hPa
    iso->setVolumeData(field);
    // A radius of 12 fits inside the grid, which reaches 30, 20 and 15 from the centre, so the
    // sphere is closed and not cut by an edge.
    iso->isoParam = {12.0f, 1.0f, 0.75f, 0.3f, 1.0f};
    // Added to the main manager and not under the model, whose own sub-layers stay hidden. It goes
    // in once its field and settings are complete.
    gl_man.add_graphic_layer(121, iso);
    QImage shown = save("volume_sphere_field_isosurface_box.png");
    ASSERT_NE(iso->grid(), nullptr);
    EXPECT_GT(changed_share(shown, base), 0.004);
}
