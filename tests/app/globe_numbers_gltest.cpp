// The graticule's numbers on the globe in the running window: one size on screen, near the limb
// as in the middle, and every one on the disk.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "map/mGraphicMap.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

namespace {

class GlobeNumbers : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override { put_back_opening_view(); }
};

bool changed(QRgb a, QRgb b) { return (a & 0xffffff) != (b & 0xffffff); }
bool background(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 40; }

// Heights of the groups of changed pixels, the glyphs of one number joined across the few
// pixels between them.
std::vector<int> group_heights(const QImage& shown, const QImage& base) {
    const int w = shown.width(), h = shown.height();
    std::vector<char> mark(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (changed(shown.pixel(x, y), base.pixel(x, y)))
                for (int dx = -2; dx <= 2; ++dx)
                    if (x + dx >= 0 && x + dx < w) mark[size_t(y) * w + x + dx] = 1;
    std::vector<int> heights;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (mark[start] != 1) continue;
        int top = h, bottom = -1;
        stack.assign(1, start);
        mark[start] = 2;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int j = ny * w + nx;
                    if (mark[j] == 1) mark[j] = 2, stack.push_back(j);
                }
        }
        heights.push_back(bottom - top + 1);
    }
    return heights;
}

TEST_F(GlobeNumbers, OneSizeAndOnTheDisk) {
    switch_view(window, "3D Sphere");
    GLWidget* canvas = window->canvas();
    canvas->stopViewAnimation();
    const float home_scale = viewer3d.scale;
    const struct {
        const char* name;
        float lon, lat, zoom;
    } views[] = {{"whole", 0, 20, 1}, {"north", 110, 60, 1}, {"near", 110, 35, 1.6f}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        face_globe_on(v.lon, v.lat);
        viewer3d.scale = home_scale * v.zoom;
        const QImage shown = canvas->captureFrame();
        ASSERT_NE(map_graph, nullptr);
        const size_t placed = map_graph->graticule_numbers.size();
        EXPECT_GE(placed, 8u);
        map_graph->graticule_numbers.clear();  // the same view: not placed again
        const QImage base = canvas->captureFrame();
        gltest_save_png(shown, std::string("globe_numbers_") + v.name);
        int off_disk = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                off_disk +=
                    changed(shown.pixel(x, y), base.pixel(x, y)) && background(base.pixel(x, y));
        EXPECT_EQ(off_disk, 0) << "number pixels beside the globe";
        std::vector<int> heights = group_heights(shown, base);
        ASSERT_GE(heights.size(), placed / 2);
        std::sort(heights.begin(), heights.end());
        const int median = heights[heights.size() / 2];
        EXPECT_GE(median, 8);
        for (int height : heights) EXPECT_LE(std::abs(height - median), 3) << median;
    }
    viewer3d.scale = home_scale;
}

}  // namespace
