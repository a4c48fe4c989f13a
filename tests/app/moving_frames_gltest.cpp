// The canvas's lighter frames while the view moves, in the running program's window with the
// 500 hPa sample and a type-11 wind file opened as File > Open opens them: the still pictures of
// the flat chart, the box and the globe are those of the full drawing (culled chunks, barbs
// recorded into one list), a drag draws aliased frames, letting go too, and the frame once the
// view stands is multisampled.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "mgral/opengl3/glBatchGroup.h"
#include "mgral/opengl3/mgral_opengl3.h"

namespace {

class MovingFrames : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1000, 700);
        const std::string grid = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000";
        const std::string wind = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041020.000";
        opened = window->openFile(QString::fromStdString(grid)) &&
                 window->openFile(QString::fromStdString(wind));
    }
    static void TearDownTestSuite() {
        economies(true);
        close_window();
    }
    void SetUp() override { ASSERT_TRUE(opened) << "the sample grid and the wind file open"; }

    static void economies(bool on) {
        glBatchGroup::culling = on;
        mGraphicLayerStream::record_barbs = on;
    }
    GLWidget* canvas() const { return window->canvas(); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, canvas()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas(), &event);
    }
    // The flat Lambert chart of China, or the box or the globe at its home view.
    void show(const char* view) {
        use_projection(window, 1, 110, 36, 180, HomeView::stopped);
        if (std::string(view) == "2D Plane") return;
        switch_view(window, view);
        canvas()->restoreHomeView();
        while (canvas()->viewAnimationRunning()) canvas()->doViewAnimation();
    }
    static bool opened;
};

bool MovingFrames::opened = false;

TEST_F(MovingFrames, StillPicturesAreThoseOfTheFullDrawing) {
    const struct {
        const char *view, *name;
    } views[] = {{"2D Plane", "moving_frames_flat"},
                 {"3D Cube", "moving_frames_box"},
                 {"3D Sphere", "moving_frames_globe"}};
    for (const auto& [view, picture] : views) {
        show(view);
        const std::string name = picture;
        economies(false);
        const unsigned long before = mgral_opengl3::drawCallCount();
        const QImage full = export_picture(window, name + "_full.png");
        const unsigned long full_draws = mgral_opengl3::drawCallCount() - before;
        economies(true);
        const unsigned long start = mgral_opengl3::drawCallCount();
        const QImage light = export_picture(window, name + "_light.png");
        const unsigned long light_draws = mgral_opengl3::drawCallCount() - start;
        ASSERT_FALSE(full.isNull()) << view;
        // Barbs placed through the recorded list may land a rounding apart on a few pixels.
        EXPECT_LT(changed_share(light, full), 0.002) << view;
        // One draw per barb before; the recorded barbs are a couple of draws.
        EXPECT_LT(light_draws + 300, full_draws) << view;
    }
}

TEST_F(MovingFrames, ADragDrawsAliasedFramesAndTheStillOneMultisampled) {
    show("3D Sphere");
    const QPoint from(canvas()->width() / 2, canvas()->height() / 2);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i) {
        mouse(QEvent::MouseMove, from + QPoint(10 * i, 5 * i), Qt::LeftButton);
        EXPECT_TRUE(canvas()->lastFrameAliased()) << "step " << i;
    }
    // The aliased frame is the whole scene: the globe, its land and the layers.
    const QImage dragged = canvas()->grabFrameBuffer();
    gltest_save_png(dragged, "moving_frames_globe_dragged");
    EXPECT_GT(gltest_count_near(dragged, qRgb(0xf2, 0xef, 0xe8), 20), 20000) << "land";
    // The pointer stands with the button held: the settled frame comes by itself.
    QElapsedTimer waited;
    waited.start();
    while (canvas()->lastFrameAliased() && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(canvas()->lastFrameAliased());
    // Letting go keeps the quick frame; the settle timer draws the still one.
    mouse(QEvent::MouseMove, from + QPoint(40, 20), Qt::LeftButton);
    EXPECT_TRUE(canvas()->lastFrameAliased());
    mouse(QEvent::MouseButtonRelease, from + QPoint(40, 20), Qt::NoButton);
    EXPECT_TRUE(canvas()->lastFrameAliased()) << "the frame on letting go";
    waited.restart();
    while (canvas()->lastFrameAliased() && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(canvas()->lastFrameAliased()) << "the settled frame";
    // A picture for export is multisampled even while the view moves.
    const QImage still = canvas()->captureFrame();
    canvas()->noteViewMotion();
    const QImage moving = canvas()->captureFrame();
    ASSERT_FALSE(still.isNull());
    EXPECT_EQ(changed_pixels(still, moving), 0);
}

}  // namespace
