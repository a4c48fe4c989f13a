// Station labels on the flat map at 1280 x 720 (run under xvfb-run): a
// frame of 2000 labels of Latin and Chinese text, glyphs already made; and
// the first text of a fresh toolkit, which makes its atlas and glyphs.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

// Measures text drawing in two states: with the glyphs already made, and from a new toolkit. setUp
// makes the toolkit, the flat view and the colours for both. The label benchmark calls it once and
// draws one untimed frame first, while the first-text benchmark puts setup, drawing and uninit
// inside the timed loop.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kLabels = 2000;

// The Chinese characters are written as escapes, so the strings do not depend on the source file's
// encoding. drawLabels cycles through the six entries with i % 6, so that number must follow the
// size of this array.
const wchar_t* const kNames[] = {L"\u5317\u4eac 54511", L"\u4e0a\u6d77 58367",
                                 L"\u5e7f\u5dde 59287", L"\u4e4c\u9c81\u6728\u9f50 51463",
                                 L"Lhasa 55591",        L"-12.5 hPa"};

bool setUp() {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) return false;
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::foregroundColor3f(0, 0, 0);
    return true;
}

void drawLabels() {
    for (int i = 0; i < kLabels; ++i) {
        // Fixed multipliers scatter the labels the same way in every frame. x stays below 1180,
        // leaving room for text at the right edge, and y runs from 20 to 719. Label 1 lands at
        // (839, 449).
        const float x = static_cast<float>((i * 7919LL) % (kWidth - 100));
        const float y = static_cast<float>(20 + (i * 104729LL) % (kHeight - 20));
        mgral::drawString(kNames[i % 6], x, y, 0, 0, 0, 0.6f, 1);
    }
}

void BM_DrawStationLabels(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    drawLabels();  // makes every glyph once
    for (auto _ : state) {
        mgral::updateBackgroundColor();
        drawLabels();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // This is the frame rate times 2000: 50 frames per second report 100000 labels/s.
    state.counters["labels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kLabels, benchmark::Counter::kIsRate);
    mgral::uninit();
}

void BM_FirstTextOfAToolkit(benchmark::State& state) {
    for (auto _ : state) {
        if (!setUp()) {
            state.SkipWithError("no OpenGL 3.2 context");
            return;
        }
        for (const wchar_t* name : kNames) mgral::drawString(name, 10, 30, 0, 0, 0, 1, 1);
        // The same names are drawn again after a font change, so the time covers first use under
        // both font settings.
        mgral::setFont(5);
        for (const wchar_t* name : kNames) mgral::drawString(name, 10, 80, 0, 0, 0, 1, 1);
        glFinish();
        // Dropping the toolkit inside the loop makes the next iteration start from a new one.
        mgral::uninit();
    }
}

BENCHMARK(BM_DrawStationLabels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstTextOfAToolkit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
