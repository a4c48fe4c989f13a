// The canvas's view changes in the running window under Xvfb: home views and their animation,
// the carry-over between the flat map, the box and the globe, the zoom area, upright meridians,
// thumbnails, and pictures of the canvas in files and on the clipboard.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>

#include <cmath>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/trackball.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicLayer.h"
#include "graphics/mGraphicThumbnail.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "util/mGlobe.h"
#include "util/mViewTransform.h"

namespace {

// A layer that fills a rectangle of window pixels in one colour, whatever the view (flat map).
class SquareLayer : public mGraphicLayer {
  public:
    SquareLayer(const char* name, unsigned colour, int x0, int y0, int x1, int y1)
        : mGraphicLayer(name), colour_(colour), x0_(x0), y0_(y0), x1_(x1), y1_(y1) {}
    std::string name() const override { return layer_name; }
    void Draw() override {
        if (dimension != GRAPHICS_2D_PLANE) return;
        float ax, ay, bx, by;
        convert_coordinate_gl2im(float(x0_), float(y0_), &ax, &ay, offsetx, offsety, scale);
        convert_coordinate_gl2im(float(x1_), float(y1_), &bx, &by, offsetx, offsety, scale);
        mgral::foregroundColor4f(((colour_ >> 16) & 255) / 255.0f, ((colour_ >> 8) & 255) / 255.0f,
                                 (colour_ & 255) / 255.0f, 1);
        tag_mpoint quad[6] = {{ax, ay, 0}, {bx, ay, 0}, {bx, by, 0},
                              {ax, ay, 0}, {bx, by, 0}, {ax, by, 0}};
        mgral::drawGeometricObject(4, quad, 6);
    }
    void OnProjChange() override {}

  private:
    unsigned colour_;
    int x0_, y0_, x1_, y1_;
};

// A model layer: a list of sub-layers and nothing of its own.
class FakeModelLayer : public mGraphicLayer {
  public:
    FakeModelLayer() : mGraphicLayer("model") {}
    graphicsLayerManager* sub_layers() override { return &subs; }
    void Draw() override { subs.draw_graphics(false); }
    void OnProjChange() override {}
    graphicsLayerManager subs;
};

class CanvasViews : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        start_app();
        window = new MainWindow;
        show_main_window(window, 1000, 760);
        window->canvas()->updateGL();
        animating_at_start = window->canvas()->viewAnimationRunning();
        content_updates_at_start = mGraphicComponent::update_content;
    }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        gl_man.remove_all_thumbnails();
        gMainWindowLayoutMan.LayoutView = 0;
        close_window();
    }
    void SetUp() override {
        ASSERT_TRUE(canvas()->initialised());
        finish_animation();
    }

    GLWidget* canvas() const { return window->canvas(); }
    int cw() const { return canvas()->width(); }
    int ch() const { return canvas()->height(); }
    void trigger(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    void switch_to(int dimension) {
        static const char* const names[] = {"2D Plane", "3D Cube", "3D Sphere"};
        trigger(names[dimension]);
        canvas()->updateGL();  // publishes the view and loads its transform
    }
    void finish_animation() {
        for (int i = 0; i < 31; ++i) canvas()->doViewAnimation();
    }
    // Device position of a place in the current view (its transform loaded by the last frame).
    void device_of(float lon, float lat, float* x, float* y) const {
        canvas()->makeCurrent();
        float p[3] = {0, 0, 0};
        if (gViewDimension == 0) {
            project_world2image(hMP, p[0], p[1], 1, lon, lat);
            convert_coordinate_im2gl(p[0], p[1], x, y, viewer.offset_x, viewer.offset_y,
                                     viewer.scale);
            return;
        }
        if (gViewDimension == 1) project_world2image(hMP3d, p[0], p[1], 1, lon, lat);
        else geographic2cardisian(mGraphicComponent::sphere_radius, lon, lat, &p[0], &p[1], &p[2]);
        // In fractions of pixels: sizes of a few pixels are compared.
        float q[4] = {p[0], gViewDimension == 1 ? -p[1] : p[1], p[2], 1};
        mgral::convertCoordModel2World(q);
        mgral::convertCoordWorld2View(q);
        const float tx = q[0] / -q[2], ty = q[1] / -q[2];
        float ax, ay, bx, by;  // toolkit coordinates follow window pixels linearly
        mgral::convertCoordDev2Toolkit(0, 0, &ax, &ay);
        mgral::convertCoordDev2Toolkit(cw(), ch(), &bx, &by);
        *x = (tx - ax) / (bx - ax) * cw();
        *y = (ty - ay) / (by - ay) * ch();
    }
    float distance(float lon1, float lat1, float lon2, float lat2) const {
        float ax, ay, bx, by;
        device_of(lon1, lat1, &ax, &ay);
        device_of(lon2, lat2, &bx, &by);
        return std::hypot(bx - ax, by - ay);
    }
    // The place the status bar reads out under a window pixel.
    bool place_at(QPoint at, double* lon, double* lat) {
        for (QPoint p : {at + QPoint(1, 0), at}) {
            QMouseEvent move(QEvent::MouseMove, p, canvas()->mapToGlobal(p), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(canvas(), &move);
        }
        const QString text = window->statusBar()->findChild<QLabel*>("pointerPosition")->text();
        QRegularExpressionMatch m =
            QRegularExpression("lon\\s?=\\s*(-?[0-9.]+), lat\\s?=\\s*(-?[0-9.]+)").match(text);
        if (!m.hasMatch()) return false;
        *lon = m.captured(1).toDouble();
        *lat = m.captured(2).toDouble();
        return true;
    }
    std::string picture(const char* name) {
        const std::string path = gltest_output_dir() + "/" + name;
        EXPECT_TRUE(window->exportImage(QString::fromStdString(path))) << name;
        return path;
    }
    static std::vector<float> view3d() {
        return {viewer3d.quaternion[0],  viewer3d.quaternion[1], viewer3d.quaternion[2],
                viewer3d.quaternion[3],  viewer3d.scale,         viewer3d.translation[0],
                viewer3d.translation[1], viewer3d.translation[2]};
    }
    static std::vector<float> view2d() { return {viewer.scale, viewer.offset_x, viewer.offset_y}; }

    static bool animating_at_start, content_updates_at_start;
};

bool CanvasViews::animating_at_start = false;
bool CanvasViews::content_updates_at_start = true;

TEST_F(CanvasViews, FirstStartWithoutSettingsAnimatesTheGlobeToItsHomeView) {
    // SetUp has driven the 31 ticks of the animation the first resize started.
    ASSERT_EQ(gViewDimension, 2);
    EXPECT_TRUE(animating_at_start);
    EXPECT_FALSE(content_updates_at_start);  // layers replay their lists meanwhile
    std::vector<float> target(8);
    canvas()->makeCurrent();
    canvas()->FindGLRotationScaleTranslation(cw(), ch(), &target[0], &target[4], &target[5]);
    EXPECT_FALSE(canvas()->viewAnimationRunning());
    EXPECT_TRUE(mGraphicComponent::update_content);
    EXPECT_EQ(view3d(), target);
    canvas()->doViewAnimation();  // a late tick moves nothing
    EXPECT_EQ(view3d(), target);
}

// Ten degrees of latitude about the projection's centre span the scale ruler in the flat
// map and half of it in the box and on the globe; the centre lies in the middle.
TEST_F(CanvasViews, DefaultViewInEachDimension) {
    finish_animation();
    proj_param.ScaleRuler = 500;
    const float lon0 = proj_param.ProjectionCenterLon, lat0 = proj_param.ProjectionCenterLat;
    struct Case {
        int dimension;
        float span, tolerance;
        const char* png;
    } cases[] = {
        {0, 500, 1, "home_flat.png"}, {1, 250, 25, "home_box.png"}, {2, 250, 25, "home_globe.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        switch_to(c.dimension);
        // Somewhere else first, so that the home view has to be found again.
        viewer.offset_x += 130;
        viewer.scale *= 0.5f;
        viewer3d.scale *= 0.6f;
        viewer3d.translation[0] += 0.2f;
        trigger("Default View");
        std::vector<float> target(8);
        if (c.dimension != 0) {
            EXPECT_TRUE(canvas()->viewAnimationRunning());
            canvas()->FindGLRotationScaleTranslation(cw(), ch(), &target[0], &target[4],
                                                     &target[5]);
            finish_animation();
            EXPECT_EQ(view3d(), target);
        }
        canvas()->updateGL();
        if (c.dimension == 1) {
            // Half the ruler at most: the whole box, its upper face too, stays in the window.
            EXPECT_LT(distance(lon0, lat0 - 5, lon0, lat0 + 5), c.span + c.tolerance);
            for (int corner = 0; corner < 8; ++corner) {
                int dx = 0, dy = 0;
                mGraphicComponent::convertCoordImage2Dev(corner & 1 ? 1.0f : -1.0f,
                                                         corner & 2 ? -1.0f : 1.0f,
                                                         corner & 4 ? 1.0f : 0.0f, &dx, &dy);
                EXPECT_TRUE(dx >= 0 && dx <= cw() && dy >= 0 && dy <= ch())
                    << corner << ": " << dx << ", " << dy;
            }
        } else {
            EXPECT_NEAR(distance(lon0, lat0 - 5, lon0, lat0 + 5), c.span, c.tolerance);
        }
        float x, y;
        device_of(lon0, lat0, &x, &y);
        EXPECT_NEAR(x, cw() / 2, 1.5);
        EXPECT_NEAR(y, ch() / 2, 1.5);
        picture(c.png);
    }
}

// Flat map -> box -> globe -> flat map: the place under the centre stays, its size nearly.
TEST_F(CanvasViews, DimensionSwitchesKeepThePlaceUnderTheCentreAndItsSize) {
    switch_to(0);
    trigger("Default View");
    viewer.offset_x -= 90;  // off the projection's centre
    viewer.offset_y += 60;
    viewer.scale *= 1.3f;
    canvas()->updateGL();
    const QPoint centre(viewer.viewport_width / 2, viewer.viewport_height / 2);
    // The place under the centre, to more than the status bar's tenth of a degree.
    float ix, iy, lon = 0, lat = 0;
    convert_coordinate_gl2im(centre.x(), centre.y(), &ix, &iy, viewer.offset_x, viewer.offset_y,
                             viewer.scale);
    ASSERT_EQ(project_image2world(hMP, lon, lat, 1, ix, iy), 0);
    const float size = distance(lon, lat, lon + 1, lat + 1);
    const char* names[] = {"flat", "box", "globe", "flat again"};
    int step = 0;
    for (int dimension : {1, 2, 0}) {
        SCOPED_TRACE(names[++step]);
        switch_to(dimension);
        float x, y;
        device_of(lon, lat, &x, &y);
        EXPECT_NEAR(x, centre.x(), 2.0);
        EXPECT_NEAR(y, centre.y(), 2.0);
        EXPECT_NEAR(distance(lon, lat, lon + 1, lat + 1) / size, 1.0, 0.04);
        double lon2 = 0, lat2 = 0;
        ASSERT_TRUE(place_at(centre, &lon2, &lat2));
        EXPECT_NEAR(lon2, lon, 0.15);
        EXPECT_NEAR(lat2, lat, 0.15);
        picture((std::string("carried_") + std::to_string(step) + ".png").c_str());
    }
}

// The globe turned to another place, then the box: the place under the centre stays.
TEST_F(CanvasViews, SphereToCubeKeepsThePlaceUnderTheCentre) {
    const micapsproj_param saved = proj_param;
    switch_to(2);
    trigger("Default View");  // the whole globe
    finish_animation();
    face_globe_on(118, 32);
    canvas()->updateGL();
    const QPoint centre(viewer3d.viewport_width / 2, viewer3d.viewport_height / 2);
    double lon = 0, lat = 0;
    ASSERT_TRUE(place_at(centre, &lon, &lat));
    EXPECT_NEAR(lon, 118, 1);
    EXPECT_NEAR(lat, 32, 1);
    const float size = distance(float(lon), float(lat), float(lon) + 1, float(lat) + 1);
    picture("sphere_before_cube.png");
    switch_to(1);
    picture("cube_after_sphere.png");
    float x, y;
    device_of(float(lon), float(lat), &x, &y);
    EXPECT_NEAR(x, centre.x(), 2.0);
    EXPECT_NEAR(y, centre.y(), 2.0);
    // About its size: the switch also brings the box in front of the camera.
    EXPECT_NEAR(distance(float(lon), float(lat), float(lon) + 1, float(lat) + 1) / size, 1.0, 0.2);
    double lon2 = 0, lat2 = 0;
    ASSERT_TRUE(place_at(centre, &lon2, &lat2));
    EXPECT_NEAR(lon2, lon, 0.2);
    EXPECT_NEAR(lat2, lat, 0.2);
    // The box's projection was centred on the place: the next tests start from the old one.
    set_projection(canvas(), saved.ProjectionType, saved.ProjectionCenterLon,
                   saved.ProjectionCenterLat, saved.ScaleRuler);
    gl_man.OnProjChange();
    switch_to(2);
    trigger("Default View");
    finish_animation();
}

TEST_F(CanvasViews, SwitchWhoseEyeRayMissesTheMapChangesNoView) {
    switch_to(2);
    viewer3d.translation[0] += 40;  // the globe far off to the side
    canvas()->updateGL();
    const std::vector<float> flat = view2d(), solid = view3d();
    EXPECT_FALSE(canvas()->ChangeRotationScaleTranslationBetweenDimension(2, 1));
    trigger("2D Plane");
    EXPECT_EQ(gViewDimension, 0);  // the dimension still changes
    EXPECT_EQ(view2d(), flat);
    EXPECT_EQ(view3d(), solid);
}

TEST_F(CanvasViews, ZoomAreaFitsTheWholeRectangle) {
    switch_to(0);
    // A 4:3 canvas.
    const QSize frame = window->size() - canvas()->size();
    window->resize(QSize(800, 600) + frame);
    QApplication::processEvents();
    ASSERT_EQ(cw(), 800);
    ASSERT_EQ(ch(), 600);
    trigger("Default View");
    const float lon0 = proj_param.ProjectionCenterLon, lat0 = proj_param.ProjectionCenterLat;
    // The rectangles' pixel extents in the home view are measured first, so that a 2:1 one can
    // be asked for in pixels.
    const float ppd_x = distance(lon0 - 0.5f, lat0, lon0 + 0.5f, lat0);
    const float ppd_y = distance(lon0, lat0 - 0.5f, lon0, lat0 + 0.5f);
    struct Case {
        const char* name;
        float width_px, height_px;  // in the home view
        int fills;                  // 1 the width, 0 the height, -1 both
    } cases[] = {{"2:1 on 4:3: the width fills, the height fits", 200, 100, 1},
                 {"1:2 on 4:3: the height fills", 100, 200, 0},
                 {"4:3 on 4:3: both fill", 160, 120, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double w = c.width_px / ppd_x, h = c.height_px / ppd_y;
        const QRectF area(lon0 - w / 2, lat0 + h / 2, w, -h);
        ASSERT_TRUE(canvas()->setZoomArea(area));
        canvas()->updateGL();
        const float mid_lat = float(lat0), mid_lon = float(lon0);
        const float across = distance(float(area.left()), mid_lat, float(area.right()), mid_lat);
        const float down = distance(mid_lon, float(area.top()), mid_lon, float(area.bottom()));
        const double relative_x = across / cw(), relative_y = down / ch();
        EXPECT_NEAR(std::max(relative_x, relative_y), 1.0, 0.01);
        EXPECT_LE(std::min(relative_x, relative_y), 1.0 + 0.01);
        if (c.fills >= 0) EXPECT_EQ(relative_x > relative_y, c.fills == 1);
        else EXPECT_NEAR(relative_x, relative_y, 0.01);
        float x, y;
        device_of(mid_lon, mid_lat, &x, &y);
        EXPECT_NEAR(x, cw() / 2, 1.0);
        EXPECT_NEAR(y, ch() / 2, 1.0);
    }
    // What the canvas shows, asked back and set again, changes nothing.
    const QRectF shown = canvas()->getZoomArea();
    const std::vector<float> before = view2d();
    EXPECT_TRUE(canvas()->setZoomArea(shown));
    EXPECT_EQ(view2d(), before);
    // Areas that cannot be fitted are refused and keep the view.
    for (QRectF bad : {QRectF(100, 40, 0, -10), QRectF(100, 40, 20, 0), QRectF(NAN, 40, 20, -10)}) {
        EXPECT_FALSE(canvas()->setZoomArea(bad));
        EXPECT_EQ(view2d(), before);
    }
    picture("zoom_area_4x3.png");
    window->resize(1000, 760);
    QApplication::processEvents();
}

TEST_F(CanvasViews, UprightMeridiansAfterAnObliqueTurn) {
    switch_to(2);
    float axis[3] = {0.3f, 0.8f, 0.5f}, turn[4], q[4];
    axis_to_quat(axis, 0.9f, turn);
    add_quats(viewer3d.quaternion, turn, q);
    for (int i = 0; i < 4; ++i) viewer3d.quaternion[i] = q[i];
    canvas()->updateGL();
    const QPoint centre(cw() / 2, ch() / 2);
    double lon = 0, lat = 0;
    ASSERT_TRUE(place_at(centre, &lon, &lat));
    canvas()->makeMeridianUpright();
    const float* r = viewer3d.quaternion;
    EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3], 1.0, 1e-5);
    canvas()->updateGL();
    // The meridian through the place now under the centre runs straight up the window.
    ASSERT_TRUE(place_at(centre, &lon, &lat));
    float x1, y1, x2, y2;
    device_of(float(lon), float(lat) - 3, &x1, &y1);
    device_of(float(lon), float(lat) + 3, &x2, &y2);
    EXPECT_LT(y2, y1);  // north is up
    EXPECT_NEAR(x2, x1, 2.0);
    picture("meridian_upright_globe.png");
}

// A red square at the top left: the pictures must show it there, in the canvas's size.
TEST_F(CanvasViews, PicturesOfTheCanvasInFilesAndOnTheClipboard) {
    switch_to(0);
    gl_man.add_graphic_layer(999, new SquareLayer("marker", 0xff0000, 10, 10, 60, 40));
    struct Case {
        const char* file;
        const char* magic;
        int tolerance;
    } cases[] = {{"capture.png", "\x89PNG", 0},
                 {"capture.jpg", "\xFF\xD8\xFF", 40},
                 {"capture.JPEG", "\xFF\xD8\xFF", 40}};
    QImage png;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = picture(c.file);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(4).startsWith(c.magic));
        QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), canvas()->size());
        const QRgb marker = image.pixel(35, 25), below = image.pixel(35, image.height() - 25);
        EXPECT_GE(qRed(marker), 255 - c.tolerance);
        EXPECT_LE(qGreen(marker), c.tolerance);
        EXPECT_LE(qBlue(marker), c.tolerance);
        EXPECT_FALSE(qRed(below) > 200 && qGreen(below) < 60);  // upright, not mirrored
        if (!png.isNull() || c.tolerance) continue;
        png = image.convertToFormat(QImage::Format_RGB32);
    }
    // Paths that name no picture type are refused and write nothing.
    for (const char* bad : {"capture", "capture.bmp", "capture."}) {
        const QString path = QString::fromStdString(gltest_output_dir() + "/" + bad);
        QFile::remove(path);
        QString why;
        EXPECT_FALSE(window->exportImage(path, &why)) << bad;
        EXPECT_TRUE(why.contains("png")) << why.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << bad;
    }
    trigger("Copy");
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), png);
    // The window hidden, as in batch mode: the picture is still the canvas.
    window->hide();
    QApplication::processEvents();
    const std::string hidden = gltest_output_dir() + "/capture_hidden.png";
    ASSERT_TRUE(window->exportImage(QString::fromStdString(hidden)));
    EXPECT_EQ(QImage(QString::fromStdString(hidden)).convertToFormat(QImage::Format_RGB32), png);
    window->show();
    QApplication::processEvents();
    gl_man.remove_all_layers();
}

TEST_F(CanvasViews, ThumbnailsOfTheShownSubLayersThreeARow) {
    switch_to(2);
    QAction* thumbnails = window->action("Thumbnails View");
    ASSERT_NE(thumbnails, nullptr);
    trigger("Thumbnails View");  // no layer: no thumbnails mode
    EXPECT_FALSE(thumbnails->isChecked());
    EXPECT_FALSE(canvas()->thumbnailsMode());
    EXPECT_EQ(gViewDimension, 2);

    auto* model = new FakeModelLayer;
    const char* names[] = {"temperature", "height", "humidity", "wind"};
    const unsigned colours[] = {0xd02020, 0x2040d0, 0x20a040, 0xe0a000};
    for (int i = 0; i < 4; ++i)
        model->subs.add_graphic_layer(4, i != 2,
                                      new SquareLayer(names[i], colours[i], 200, 150, 700, 500));
    gl_man.add_graphic_layer(105, model);
    trigger("Thumbnails View");  // from the globe: its pictures, then the flat map
    EXPECT_TRUE(thumbnails->isChecked());
    EXPECT_TRUE(canvas()->thumbnailsMode());
    EXPECT_EQ(gViewDimension, 0);
    EXPECT_TRUE(window->action("2D Plane")->isChecked());
    EXPECT_FALSE(window->action("3D Sphere")->isChecked());
    ASSERT_EQ(gl_man.thumbnails.size(), 3u);
    canvas()->updateGL();
    gltest_save_png(window->canvas()->captureFrame(), "thumbnails_of_the_globe");
    trigger("Thumbnails View");
    EXPECT_FALSE(canvas()->thumbnailsMode());
    EXPECT_EQ(gViewDimension, 2) << "back on the globe the thumbnails were made of";
    EXPECT_TRUE(window->action("3D Sphere")->isChecked());
    EXPECT_FALSE(window->action("2D Plane")->isChecked());
    switch_to(0);
    trigger("Thumbnails View");  // of the flat map, where the squares are drawn
    ASSERT_EQ(gl_man.thumbnails.size(), 3u);
    EXPECT_EQ(gl_man.thumbnails[0]->name(), "temperature");
    EXPECT_EQ(gl_man.thumbnails[1]->name(), "height");
    EXPECT_EQ(gl_man.thumbnails[2]->name(), "wind");
    // The hidden sub-layer stays hidden, every flag as it was.
    EXPECT_FALSE(model->subs.graphics_layers[2].visible);
    EXPECT_TRUE(model->subs.graphics_layers[3].visible);
    EXPECT_TRUE(gl_man.graphics_layers[0].visible);

    canvas()->updateGL();
    const QImage view = window->canvas()->captureFrame();
    gltest_save_png(view, "thumbnails_sub_layers");
    // Each thumbnail shows its own sub-layer's square, left to right in one row.
    const int tw = (cw() - 128) / 3, th = int(float(tw) * ch() / cw());
    const int cy = 64 + th / 2;
    const int xs[] = {32 + tw / 2, 32 + tw + 32 + tw / 2, 32 + 2 * (tw + 32) + tw / 2};
    const unsigned shown[] = {colours[0], colours[1], colours[3]};
    for (int i = 0; i < 3; ++i) {
        // Most of a patch in the middle (the map's outlines cross it).
        const QImage patch = view.copy(xs[i] - 10, cy - 10, 20, 20);
        EXPECT_GT(gltest_count_near(patch, QRgb(shown[i]), 40), 200) << names[i];
    }
    trigger("Thumbnails View");
    EXPECT_FALSE(canvas()->thumbnailsMode());
    EXPECT_FALSE(thumbnails->isChecked());
    gl_man.remove_all_layers();
}

// A real grid through the menus: home views, thumbnails and the page view.
TEST_F(CanvasViews, RealGridThroughTheMenus) {
    finish_animation();
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";
    ASSERT_TRUE(window->openFile(QString::fromStdString(sample)));
    for (int dimension : {0, 1, 2}) {
        switch_to(dimension);
        trigger("Default View");
        finish_animation();
        canvas()->updateGL();
        picture((std::string("grid_home_") + std::to_string(dimension) + ".png").c_str());
    }
    switch_to(0);
    trigger("Thumbnails View");
    ASSERT_TRUE(canvas()->thumbnailsMode());
    ASSERT_EQ(gl_man.thumbnails.size(), 1u);
    const QImage thumbs = QImage(QString::fromStdString(picture("grid_thumbnails.png")));
    // The thumbnail is a small copy of the map: not the plain background everywhere.
    const int tw = (cw() - 128) / 3;
    int coloured = 0;
    for (int x = 32; x < 32 + tw; x += 4)
        for (int y = 64; y < 64 + tw / 2; y += 4)
            coloured += thumbs.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(coloured, 100);
    trigger("Thumbnails View");
    trigger("Image Export View");
    const QImage page(QString::fromStdString(picture("grid_image_export_view.png")));
    const tagLayoutRect r = gMainWindowLayoutMan.GetActualCanvasRect();
    // The page: the map inside the canvas frame, the margin around it plain.
    EXPECT_LT(r.width, cw());
    EXPECT_EQ(page.pixel(3, ch() / 2), qRgb(255, 255, 255));
    trigger("Browse View");
    gl_man.remove_all_layers();
}

}  // namespace
