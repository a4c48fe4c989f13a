// Frame times of the running program's canvas while the view moves: the main window with the
// 500 hPa sample grid and the type-11 wind fixture opened as File > Open opens them, the canvas
// at 1280 x 720, dragged with the left button on the globe, in the box from its home view and
// on the flat Lambert chart of China. One iteration is one step of the drag: the canvas draws
// its frame inside the mouse event, as it does for the user. Counters: the median and 90th
// percentile frame (ms), the CPU time of all the process's threads per frame (all_cpu_ms: the
// main thread and llvmpipe's rasterisers, a figure a busy machine disturbs less than the
// wall time), draw calls and vertices per frame. The still rows draw the frame the
// canvas shows once the view stands after a drag. The fourth argument 0 draws the frames as the
// canvas did before its moving frames were made lighter (multisampled, every chunk of every line
// and fill, barbs one draw each, the full land mesh at every scale), 1 without the globe's coarse
// land fill only, 2 as the canvas draws now, for a comparison in the same run. Run under xvfb-run
// with a screen larger than the window (e.g. -screen 0 1600x1000x24); TALVIX_FIXTURE_DIR overrides
// where the fixtures are looked for.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/settingsFile.h"
#include "dialogs/dialogText.h"
#include "graphics/graphicsLayerManager.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/glBatchGroup.h"
#include "mgral/opengl3/mgral_opengl3.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

int g_argc = 1;
char g_arg0[] = "canvas_frame_bench";
char* g_argv[] = {g_arg0, nullptr};

std::string fixture_dir() {
    const char* dir = std::getenv("TALVIX_FIXTURE_DIR");
    return dir && *dir ? dir : TALVIX_FIXTURE_DIR;
}

const char* const kViews[3] = {"2D Plane", "3D Cube", "3D Sphere"};

MainWindow* made = nullptr;

// The one window of the run, shown with its canvas at 1280 x 720.
MainWindow* window() {
    if (made) return made;
    qputenv("LC_NUMERIC", "C");
    new QApplication(g_argc, g_argv);
    set_numeric_locale_c();
    made = new MainWindow;
    made->show();
    QApplication::processEvents();
    // The window is grown until its canvas has the size asked for.
    for (int round = 0; round < 4; ++round) {
        const QSize canvas = made->canvas()->size();
        made->resize(made->size() + QSize(kWidth, kHeight) - canvas);
        QApplication::processEvents();
    }
    return made;
}

// The data of the frames measured: none, or the sample grid and the wind fixture.
bool load_layers(MainWindow* w, bool with_data) {
    static int loaded = -1;
    if (loaded == int(with_data)) return true;
    w->canvas()->makeCurrent();
    gl_man.remove_all_layers();
    loaded = int(with_data);
    if (!with_data) return true;
    const std::string grid = std::string(TALVIX_SAMPLE_DIR) + "/24011508.000";
    const std::string wind = fixture_dir() + "/micaps/type11/17041020.000";
    return w->openFile(QString::fromStdString(grid)) && w->openFile(QString::fromStdString(wind));
}

// The view of one row: the flat Lambert chart of China at its home view, or the box or the
// globe at their home view (the home animation run to its end).
void show_view(MainWindow* w, int view) {
    GLWidget* canvas = w->canvas();
    w->action(kViews[0])->trigger();
    QApplication::processEvents();
    set_map_projection(156);
    canvas->makeCurrent();
    get_proj_handle(0.25);
    canvas->FindGLZoomScaleOffset(canvas->width(), canvas->height());
    if (map_graph) map_graph->OnProjChange();
    gl_man.OnProjChange();
    if (view != 0) {
        w->action(kViews[view])->trigger();
        QApplication::processEvents();
        canvas->restoreHomeView();
        while (canvas->viewAnimationRunning()) canvas->doViewAnimation();
    }
    canvas->updateGL();
    QApplication::processEvents();
}

void send(GLWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, canvas->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

// CPU time of the whole process so far (ms): the main thread and llvmpipe's rasterising threads.
double process_cpu_ms() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile90(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

// With TALVIX_FRAME_DIR set, a still row's frame is written there as still_<arguments>.png, for
// a pixel comparison of two builds.
void save_still_frame(GLWidget* canvas, const benchmark::State& state) {
    const char* dir = std::getenv("TALVIX_FRAME_DIR");
    if (!dir || !*dir) return;
    std::string name = std::string(dir) + "/still";
    for (int a = 0; a < 4; ++a) name += "_" + std::to_string(state.range(a));
    canvas->captureFrame().save(QString::fromStdString(name + ".png"));
}

// The frame's economies: 0 none (the canvas as it was), 1 all but the coarse land fill of the
// globe at small scales, 2 all (the canvas as it is).
void use_economies(GLWidget* canvas, int level) {
    canvas->alias_while_moving = level >= 1;
    glBatchGroup::culling = level >= 1;
    mGraphicLayerStream::record_barbs = level >= 1;
    mGraphicMap::draw_coarse_land = level >= 2;
}

// Arguments: the view (0 flat, 1 box, 2 globe), 1 with the data, 1 while dragging (0: still),
// the economies (see use_economies).
void BM_CanvasFrame(benchmark::State& state) {
    MainWindow* w = window();
    GLWidget* canvas = w->canvas();
    if (canvas->width() != kWidth || canvas->height() != kHeight) {
        state.SkipWithError("the canvas could not be sized to 1280 x 720 (screen too small?)");
        return;
    }
    const int view = int(state.range(0));
    const bool dragging = state.range(2) != 0;
    if (!load_layers(w, state.range(1) != 0)) {
        state.SkipWithError("the sample grid or the wind fixture did not open");
        return;
    }
    use_economies(canvas, int(state.range(3)));
    show_view(w, view);
    // A small circle about the canvas's centre: the view turns or pans back and forth and
    // keeps the data in sight. The globe and the box turn by the pointer's travel.
    const QPoint centre(kWidth / 2, kHeight / 2);
    const double radius = view == 0 ? 40 : 60;
    auto on_circle = [&](int step) {
        const double a = step * 0.2;
        return centre + QPoint(int(std::lround(radius * std::cos(a))),
                               int(std::lround(radius * std::sin(a))));
    };
    int step = 0;
    if (dragging) send(canvas, QEvent::MouseButtonPress, on_circle(step), Qt::LeftButton);
    std::vector<double> frames;
    const unsigned long draws = mgral_opengl3::drawCallCount();
    const unsigned long vertices = mgral_opengl3::drawnVertexCount();
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ++step;
        if (dragging) {
            send(canvas, QEvent::MouseMove, on_circle(step), Qt::LeftButton);
        } else {
            canvas->updateGL();
        }
        canvas->makeCurrent();
        glFinish();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double cpu_all = process_cpu_ms() - cpu_before;
    if (dragging) send(canvas, QEvent::MouseButtonRelease, on_circle(step), Qt::NoButton);
    // Letting go keeps the quick frame: the next row starts once the still one is drawn.
    const auto let_go = std::chrono::steady_clock::now();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (canvas->lastFrameAliased() &&
             std::chrono::steady_clock::now() - let_go < std::chrono::seconds(3));
    const double n = double(std::max<size_t>(1, frames.size()));
    state.counters["median_ms"] = median(frames);
    state.counters["p90_ms"] = percentile90(frames);
    state.counters["all_cpu_ms"] = cpu_all / n;
    state.counters["draws"] = double(mgral_opengl3::drawCallCount() - draws) / n;
    state.counters["vertices"] = double(mgral_opengl3::drawnVertexCount() - vertices) / n;
    if (!dragging) save_still_frame(canvas, state);
}

BENCHMARK(BM_CanvasFrame)
    ->ArgNames({"view", "data", "moving", "new"})
    ->Args({2, 1, 1, 0})
    ->Args({2, 1, 1, 1})
    ->Args({2, 1, 1, 2})
    ->Args({0, 1, 1, 0})
    ->Args({0, 1, 1, 2})
    ->Args({1, 1, 1, 0})
    ->Args({1, 1, 1, 2})
    ->Args({2, 0, 1, 2})
    ->Args({0, 0, 1, 2})
    ->Args({1, 0, 1, 2})
    ->Args({2, 1, 0, 1})
    ->Args({2, 1, 0, 2})
    ->Args({0, 1, 0, 2})
    ->Args({1, 1, 0, 2})
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The pointer read-out as the pointer moves over the box or the globe with the data shown,
// without a button: method 0 the canvas's own (a hover event: the status bar's text and
// nothing drawn), 1 the search through the hit-test object's triangles
// (mgral::rayIntersectObject) for the same pixels, as the read-out did before. One iteration
// is one move; its share of the main thread is beside the CPU time of the dragging rows' frames.
void BM_PointerReadout(benchmark::State& state) {
    MainWindow* w = window();
    GLWidget* canvas = w->canvas();
    if (!load_layers(w, true)) {
        state.SkipWithError("the sample grid or the wind fixture did not open");
        return;
    }
    use_economies(canvas, 2);
    show_view(w, int(state.range(0)));
    canvas->makeCurrent();
    const bool search = state.range(1) != 0;
    const QPoint centre(kWidth / 2, kHeight / 2);
    int step = 0, hits = 0;
    for (auto _ : state) {
        ++step;
        const QPoint at = centre + QPoint(int(std::lround(200 * std::cos(step * 0.05))),
                                          int(std::lround(150 * std::sin(step * 0.07))));
        if (!search) {
            send(canvas, QEvent::MouseMove, at, Qt::NoButton);
            continue;
        }
        float ray[4] = {0, 0, -1, 0}, hit[4] = {0, 0, 0, 1}, distance = 0;
        mgral::convertCoordDev2Toolkit(at.x(), at.y(), &ray[0], &ray[1]);
        hits += mgral::rayIntersectObject(ray, map_graph->getHitTestObject(), hit, &distance) > 0;
    }
    benchmark::DoNotOptimize(hits);
}

BENCHMARK(BM_PointerReadout)
    ->ArgNames({"view", "search"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The window goes before the application and the toolkit's statics.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete made;
    delete QApplication::instance();
    return 0;
}
