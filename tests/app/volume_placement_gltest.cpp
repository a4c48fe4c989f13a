// Volumes of the made bubble dataset (70..140 E, 15..55 N, 1000..100 hPa,
// a warm and moist bubble at 110 E 32 N 600 hPa) in the running window:
// voxels over the map points they belong to in the box (Lambert map) and on
// the globe, levels at their stretched heights, the isosurface in the
// layer's colour, and two volumes turning.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/tlogp_thermo.h"
#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "map/core/mMapProjection.h"
#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/IsosurfaceMeshGL.h"
#include "mgral/opengl3/glReducedTarget.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "util/mGlobe.h"
#include "support/bubble_dataset.h"
#include "volume/mGraphicLayerIsosurface.h"

namespace {

class VolumePlacementWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1000, 700);
        path = bubble::write_dataset(testing::TempDir());
    }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        ASSERT_FALSE(path.empty()) << "ncgen could not write the dataset";
        use_projection(window, 1, 105, 35, 40, HomeView::stopped);
        ASSERT_TRUE(window->openFile(path.c_str()));
        ASSERT_EQ(gl_man.layer_count(), 1);
        model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < model->layers->layer_count(); ++i)
            model->layers->graphics_layers[i].visible = false;
    }
    void TearDown() override {
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
    }
    int index_of(const char* name) {
        for (const auto& e : model->model.elements)
            if (std::string(e.name) == name && e.level_type == 100)
                return model->model.MakeCommonIndex(e.id, 100, 0, 0);
        return -1;
    }
    // A new volume (120) or isosurface (121) sub-layer of an element, its box not drawn (only
    // the volume changes the picture).
    template <class Layer>
    Layer* sub_layer(const char* element, int type) {
        const int index = index_of(element);
        EXPECT_GE(index, 0) << element;
        EXPECT_TRUE(model->CreateVolumeLayer(index, type));
        auto* made = dynamic_cast<Layer*>(
            model->layers->graphics_layers[model->layers->layer_count() - 1].layer);
        if (!made) return nullptr;
        tagGraphicVolumeParam p = made->param;
        p.showBoundingBox = false;
        made->setVolumeParam(p);
        return made;
    }
    // An isosurface of an element in one colour, over the whole dataset.
    mGraphicLayerIsosurface* isosurface(const char* element, float value, float r, float g,
                                        float b) {
        auto* iso = sub_layer<mGraphicLayerIsosurface>(element, 121);
        if (iso) iso->isoParam = {value, r, g, b, 1.0f};
        return iso;
    }
    // A volume of an element, drawn by slicing (0) or ray casting (2).
    mGraphicLayerVolume* volume(const char* element, int renderer) {
        auto* v = sub_layer<mGraphicLayerVolume>(element, 120);
        if (!v) return nullptr;
        tagGraphicVolumeParam p = v->param;
        p.rendererType = renderer;
        v->setVolumeParam(p);
        return v;
    }
    void hide_last() {
        model->layers->graphics_layers[model->layers->layer_count() - 1].visible = false;
    }
    // The box from above or from the south, at a scale that shows the whole dataset.
    void box(bool fromSouth) {
        switch_view(window, "3D Cube");
        window->canvas()->stopViewAnimation();
        const double b = (fromSouth ? -90 : 0) * M_PI / 360;
        viewer3d.quaternion[0] = float(std::sin(b));
        viewer3d.quaternion[1] = viewer3d.quaternion[2] = 0;
        viewer3d.quaternion[3] = float(std::cos(b));
    }
    void globe() {
        switch_view(window, "3D Sphere");
        window->canvas()->stopViewAnimation();
        face_globe_on(110, 35);
    }
    QImage save(const std::string& name) { return export_picture(window, own_file_name(name)); }

    static std::string path;
    mGraphicLayerUniversalModel* model = nullptr;
};

std::string VolumePlacementWindow::path;

// The window pixel of a map point at a height in metres above the volume's
// bottom (1000 hPa), stretched as the layer stretches, in the view drawn last.
QPoint pixel_of(float lon, float lat, float height, float stretch) {
    const float R = mGraphicComponent::sphere_radius;
    const float bottom = float(pressure2altitude(100000));
    const float h = bottom + stretch * (height - bottom);
    int dx = 0, dy = 0;
    if (mGraphicComponent::dimension == GRAPHICS_3D_CUBE) {
        float x = 0, y = 0;
        project_world2image(hMP3d, x, y, 1, lon, lat);
        mGraphicComponent::convertCoordImage2Dev(x, y, h / R, &dx, &dy);
    } else {
        float x, y, z;
        geographic2cardisian(R + h, lon, lat, &x, &y, &z);
        mGraphicComponent::convertCoordImage2Dev(x, y, z, &dx, &dy);
    }
    return QPoint(dx, dy);
}

bool changed_at(const QImage& a, const QImage& b, QPoint p) {
    if (!a.rect().contains(p)) return false;
    return (a.pixel(p) & 0xffffff) != (b.pixel(p) & 0xffffff);
}

// The centre of the pixels that changed between two pictures.
QPointF centre_of_change(const QImage& a, const QImage& b) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) sx += x, sy += y, n += 1;
    return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// Pixels a grid step (one degree) from a place.
double grid_step_pixels(float lon, float lat, float height, float stretch) {
    const QPoint a = pixel_of(lon, lat, height, stretch),
                 b = pixel_of(lon, lat + 1, height, stretch);
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

// The four corners of the dataset (those south of `northmost`): a grid step inside the
// isosurface that covers it shows, a grid step and a half outside it does not.
void expect_corners_in_place(const QImage& shown, const QImage& base, float northmost = 90) {
    const float h = float(pressure2altitude(40000));
    struct Corner {
        float lon, lat, inLon, inLat;
    } corners[] = {{70, 15, 1, 1}, {140, 15, -1, 1}, {70, 55, 1, -1}, {140, 55, -1, -1}};
    for (const Corner& c : corners) {
        if (c.lat > northmost) continue;
        EXPECT_TRUE(changed_at(shown, base, pixel_of(c.lon + c.inLon, c.lat + c.inLat, h, 10)))
            << "inside " << c.lon << " " << c.lat;
        EXPECT_FALSE(changed_at(shown, base,
                                pixel_of(c.lon - 1.5f * c.inLon, c.lat - 1.5f * c.inLat, 0, 10)))
            << "outside " << c.lon << " " << c.lat;
    }
}

// The moist bubble's surface is centred over 110 E 32 N at 600 hPa, within a grid step.
void expect_bubble_in_place(const QImage& bubble, const QImage& base) {
    const float h600 = float(pressure2altitude(60000));
    const QPointF centre = centre_of_change(bubble, base);
    const QPoint expected = pixel_of(110, 32, h600, 10);
    EXPECT_LT(std::hypot(centre.x() - expected.x(), centre.y() - expected.y()),
              grid_step_pixels(110, 32, h600, 10))
        << centre.x() << ", " << centre.y() << " for " << expected.x() << ", " << expected.y();
}

}  // namespace

TEST_F(VolumePlacementWindow, BoxVoxelsStandOverTheirMapPoints) {
    box(false);
    const QImage base = save("box_base.png");
    ASSERT_NE(isosurface("T", 250, 1, 0, 1), nullptr);
    expect_corners_in_place(save("box_t250.png"), base);
    hide_last();
    ASSERT_NE(isosurface("RH", 65, 1, 1, 1), nullptr);
    expect_bubble_in_place(save("box_bubble.png"), base);
}

// Over a latitude-longitude map the box keeps the dataset's lattice whole: the surface is
// extracted as triangles once and stands where the caster's stood.
TEST_F(VolumePlacementWindow, OverALatLonMapTheSurfaceIsExtractedOnceAndInPlace) {
    use_projection(window, 5, 105, 35, 40, HomeView::stopped);
    box(false);
    float x = 0, y = 0;  // the dataset's middle in the window's middle
    ASSERT_EQ(project_world2image(hMP3d, x, y, 1, 105, 35), 0);
    viewer3d.translation[0] = -x * viewer3d.scale;
    viewer3d.translation[1] = y * viewer3d.scale;
    const QImage base = save("latlon_base.png");
    mGraphicLayerIsosurface* t = isosurface("T", 250, 1, 0, 1);
    ASSERT_NE(t, nullptr);
    const QImage shown = save("latlon_t250.png");
    ASSERT_NE(t->grid(), nullptr);
    EXPECT_FALSE(t->grid()->hasMissingData);
    expect_corners_in_place(shown, base);
    auto* tk = static_cast<mgral_opengl3*>(mgral::_instance);
    ASSERT_NE(tk->isosurfaceMeshes(), nullptr);
    const unsigned extractions = tk->isosurfaceMeshes()->extractions();
    save("latlon_t250_again.png");
    EXPECT_EQ(tk->isosurfaceMeshes()->extractions(), extractions);
    hide_last();
    ASSERT_NE(isosurface("RH", 65, 1, 1, 1), nullptr);
    expect_bubble_in_place(save("latlon_bubble.png"), base);
}

TEST_F(VolumePlacementWindow, LevelsStandAtTheirStretchedHeights) {
    box(true);  // from the south, heights across the window
    const QImage base = save("side_base.png");
    mGraphicLayerIsosurface* rh = isosurface("RH", 65, 1, 1, 1);
    ASSERT_NE(rh, nullptr);
    tagGraphicVolumeParam p = rh->param;
    p.verticalStretch = 150;  // the bubble's height measurable in pixels
    rh->setVolumeParam(p);
    const QImage bubble = save("side_bubble.png");
    const QPointF centre = centre_of_change(bubble, base);
    const QPoint at600 = pixel_of(110, 32, float(pressure2altitude(60000)), 150);
    const QPoint at700 = pixel_of(110, 32, float(pressure2altitude(70000)), 150);
    const QPoint at500 = pixel_of(110, 32, float(pressure2altitude(50000)), 150);
    ASSERT_GT(std::abs(at500.y() - at700.y()), 8) << "the levels must stand apart";
    EXPECT_LT(std::fabs(centre.y() - at600.y()), 0.5 * std::abs(at500.y() - at700.y()));
    // The upper face: ten times (here 150 times) the 100 hPa height above the bottom.
    const float R = mGraphicComponent::sphere_radius, bottom = float(pressure2altitude(100000));
    float e[6];
    rh->grid()->GetUserExtents(e);
    EXPECT_NEAR(e[5] * R - bottom, 150 * (float(pressure2altitude(10000)) - bottom), 1000);
}

TEST_F(VolumePlacementWindow, GlobeVoxelsStandOverTheirMapPoints) {
    globe();
    const QImage base = save("globe_base.png");
    mGraphicLayerIsosurface* t = isosurface("T", 250, 1, 0, 1);
    ASSERT_NE(t, nullptr);
    expect_corners_in_place(save("globe_t250.png"), base);
    EXPECT_EQ(t->param.rendererType, 2);
    hide_last();
    ASSERT_NE(isosurface("RH", 65, 1, 1, 1), nullptr);
    expect_bubble_in_place(save("globe_bubble.png"), base);
}

TEST_F(VolumePlacementWindow, IsosurfaceTakesTheLayersColour) {
    struct Case {
        float r, g, b;
    } cases[] = {{1, 1, 1}, {0.1f, 0.8f, 0.2f}, {0.2f, 0.3f, 1}};
    box(false);
    const QImage base = save("colour_base.png");
    for (const Case& c : cases) {
        mGraphicLayerIsosurface* t = isosurface("T", 250, c.r, c.g, c.b);
        ASSERT_NE(t, nullptr);
        const QImage shown = save("colour.png");
        const QPoint at = pixel_of(100, 35, float(pressure2altitude(40000)), 10);
        ASSERT_TRUE(changed_at(shown, base, at));
        const QColor got(shown.pixel(at));
        // Lit, so darker or lighter, but of the chosen hue.
        const QColor chosen = QColor::fromRgbF(c.r, c.g, c.b);
        if (chosen.saturation() < 10) {
            EXPECT_LT(got.saturation(), 40) << got.name().toStdString();
        } else {
            const int d = std::abs(got.hue() - chosen.hue());
            EXPECT_LT(std::min(d, 360 - d), 20)
                << got.name().toStdString() << " for " << chosen.name().toStdString();
            EXPECT_GT(got.saturation(), 60) << got.name().toStdString();
        }
        gl_man.remove_all_layers();
        ASSERT_TRUE(window->openFile(path.c_str()));
        model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
        for (int i = 0; i < model->layers->layer_count(); ++i)
            model->layers->graphics_layers[i].visible = false;
    }
}

// Two volumes (slicing and ray casting) in the box while the view moves: they are drawn at half
// resolution, the same picture at a coarser grain; the frame after the motion and the exported
// pictures are the full ones.
TEST_F(VolumePlacementWindow, TwoVolumesTurnAtHalfResolutionAndStandStillInFull) {
    box(false);
    GLWidget* canvas = window->canvas();
    // The frame as drawn still, and as drawn while the view moves (aliased, volumes reduced).
    auto frame = [canvas](bool moving) {
        QElapsedTimer waited;
        waited.start();
        while (!moving && canvas->viewMoving() && waited.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (moving) canvas->noteViewMotion();
        canvas->updateGL();
        EXPECT_EQ(canvas->lastFrameAliased(), moving);
        return canvas->grabFrameBuffer();
    };
    const QImage base = frame(false), movingBase = frame(true);
    ASSERT_NE(volume("T", 0), nullptr);
    ASSERT_NE(volume("RH", 2), nullptr);
    auto* tk = static_cast<mgral_opengl3*>(mgral::_instance);
    const QImage still = frame(false);
    const QImage exported = save("turning_still.png");
    const unsigned before = tk->reducedTarget() ? tk->reducedTarget()->pictures() : 0;
    const QImage moving = frame(true);
    gltest_save_png(moving, own_file_name("turning_moving"));
    ASSERT_NE(tk->reducedTarget(), nullptr);
    EXPECT_EQ(tk->reducedTarget()->pictures(), before + 2) << "both volumes, reduced";
    EXPECT_FALSE(tk->viewMoving()) << "only for the frame";
    // The volumes cover what they cover still, the bubble's colours where they were.
    const double covered = changed_share(still, base);
    EXPECT_GT(covered, 0.04);
    EXPECT_NEAR(changed_share(moving, movingBase), covered, 0.1 * covered);
    const QPointF a = centre_of_change(still, base), b = centre_of_change(moving, movingBase);
    EXPECT_LT(std::hypot(a.x() - b.x(), a.y() - b.y()), 2.0);
    // An export while the view moves is the full picture.
    canvas->noteViewMotion();
    EXPECT_EQ(changed_pixels(canvas->captureFrame(), exported), 0);
    // The view stands: the frame after is the still one again.
    EXPECT_EQ(changed_pixels(frame(false), still), 0);
}
