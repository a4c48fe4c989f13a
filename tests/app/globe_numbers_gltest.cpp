// The graticule's numbers on the globe in the running window: one size on screen, near the limb
// as in the middle, every one on the disk, and none (nor an isoline label) from the far side.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicContour.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "map/mGraphicMap.h"
#include "util/mGlobe.h"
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

struct GlobeView {
    const char* name;
    float lon, lat, zoom;
};

// The globe standing still in its home view; its scale.
float still_globe(MainWindow* window) {
    switch_view(window, "3D Sphere");
    window->canvas()->stopViewAnimation();
    return viewer3d.scale;
}

TEST_F(GlobeNumbers, OneSizeAndOnTheDisk) {
    GLWidget* canvas = window->canvas();
    const float home_scale = still_globe(window);
    const GlobeView views[] = {{"whole", 0, 20, 1}, {"north", 110, 60, 1}, {"near", 110, 35, 1.6f}};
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

// Whether the globe's surface seen at a device pixel within 3 pixels of x, y is the point of
// lon, lat (within tolerance of the radius): a label drawn there names the line under it, not
// one behind. A few pixels spare points on the limb, where the globe's mesh falls inside.
bool seen_near(int x, int y, float lon, float lat, float tolerance) {
    const float r = mGraphicComponent::sphere_radius;
    float px, py, pz;
    geographic2cardisian(r, lon, lat, &px, &py, &pz);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            float sx, sy, sz;
            if (mGraphicComponent::convertCoordDev2Image(x + dx, y + dy, &sx, &sy, &sz,
                                                         PICKINGRAY_SCENE_OBJECT,
                                                         mGraphicComponent::hit_test_obj) != 0)
                continue;
            const float d =
                std::sqrt((sx - px) * (sx - px) + (sy - py) * (sy - py) + (sz - pz) * (sz - pz));
            if (d < tolerance) return true;
        }
    return false;
}

// Each number's anchor and each isoline label's point project to where the globe shows that
// very place: on the near side, with the line it names under it.
TEST_F(GlobeNumbers, NothingFromTheFarSide) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(std::string(TALVIX_SOURCE_DIR) +
                                                        "/resources/samples/24011508.000")));
    const float home_scale = still_globe(window);
    const GlobeView views[] = {
        {"china", 105, 35, 1.4f}, {"pacific", -170, 20, 1.2f}, {"arctic", 60, 70, 1.4f}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        face_globe_on(v.lon, v.lat);
        viewer3d.scale = home_scale * v.zoom;
        export_picture(window, own_file_name(std::string("far_side_") + v.name + ".png"));
        ASSERT_NE(map_graph, nullptr);
        EXPECT_GE(map_graph->graticule_numbers.size(), 8u);
        for (const mGraphicMap::tagGraticuleNumber& n : map_graph->graticule_numbers) {
            float x, y, z;
            geographic2cardisian(1.01f * mGraphicComponent::sphere_radius, n.lon, n.lat, &x, &y,
                                 &z);
            int dx, dy;
            mGraphicComponent::convertCoordImage2Dev(x, y, z, &dx, &dy);
            EXPECT_TRUE(seen_near(dx, dy, n.lon, n.lat, 0.05f))
                << n.text << " at " << n.lon << ", " << n.lat;
        }
        int labels = 0;
        for (const tag_graphics_layer& entry : gl_man.graphics_layers)
            if (auto* layer = dynamic_cast<mGraphicLayerContour*>(entry.layer))
                for (const mContourData& c : layer->contours)
                    for (const tagPlacedIsolineLabel& l : c.contour->placed_labels) {
                        ++labels;
                        // A scene text starts at its point.
                        EXPECT_TRUE(
                            seen_near(int(l.box.x0), int(l.box.y1), float(l.x), float(l.y), 0.05f))
                            << l.text << " at " << l.x << ", " << l.y;
                    }
        if (v.lon == 105) {
            EXPECT_GE(labels, 10);
        }
    }
    viewer3d.scale = home_scale;
    gl_man.remove_all_layers();
}

}  // namespace
