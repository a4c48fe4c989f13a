// Real files opened as File > Open does, on the flat chart of China at national scale: no two
// placed isoline labels overlap, nor labels of different layers, and the station plots left
// by the thinning do not touch.
#include <grib_api.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicBaseMap.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mLabelPlacer.h"
#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mGraphicLayerStationInfo.h"
#include "layers/station/mGraphicLayerStationPlot.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

namespace {

class ChartReadability : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1280, 800); }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        close_window();
    }
    // The file alone on the national chart, one frame drawn.
    void open_national(const std::string& path) {
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
        ASSERT_TRUE(window->openFile(QString::fromStdString(path))) << path;
        use_projection(window, 1, 108, 35, 150, HomeView::stopped);
        export_picture(window, own_file_name("national.png"));
    }
    // The files together on the national chart.
    void open_national_together(const std::vector<std::string>& paths) {
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
        for (const std::string& path : paths)
            ASSERT_TRUE(window->openFile(QString::fromStdString(path))) << path;
        use_projection(window, 1, 108, 35, 150, HomeView::stopped);
    }
};

// The wind layer of the list, drawn as barbs; null when there is none.
mGraphicLayerStream* wind_as_barbs() {
    mGraphicLayerStream* barbs = nullptr;
    for (const tag_graphics_layer& entry : gl_man.graphics_layers)
        if (auto* s = dynamic_cast<mGraphicLayerStream*>(entry.layer)) barbs = s;
    if (barbs) barbs->param.graphics_type = 1;
    return barbs;
}

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

void collect_label_boxes(graphicsLayerManager& list, std::vector<mScreenBox>& boxes) {
    for (const tag_graphics_layer& entry : list.graphics_layers) {
        if (!entry.layer) continue;
        if (graphicsLayerManager* sub = entry.layer->sub_layers()) collect_label_boxes(*sub, boxes);
        auto* contour = dynamic_cast<mGraphicLayerContour*>(entry.layer);
        if (!contour) continue;
        for (const mContourData& c : contour->contours)
            if (c.contour)
                for (const tagPlacedIsolineLabel& l : c.contour->placed_labels)
                    boxes.push_back(l.box);
    }
}

// A 500 hPa height field over East Asia, 1 degree apart, with a strong ripple of grid scale
// on a smooth slope: its isolines wind and break up into many short pieces.
std::string jagged_grib2(const std::string& path) {
    grib_handle* h = grib_handle_new_from_samples(nullptr, "regular_ll_pl_grib2");
    if (!h) return "";
    const long ni = 71, nj = 51;
    grib_set_long(h, "Ni", ni);
    grib_set_long(h, "Nj", nj);
    grib_set_double(h, "latitudeOfFirstGridPointInDegrees", 60);
    grib_set_double(h, "longitudeOfFirstGridPointInDegrees", 70);
    grib_set_double(h, "latitudeOfLastGridPointInDegrees", 10);
    grib_set_double(h, "longitudeOfLastGridPointInDegrees", 140);
    grib_set_double(h, "iDirectionIncrementInDegrees", 1);
    grib_set_double(h, "jDirectionIncrementInDegrees", 1);
    grib_set_long(h, "level", 500);
    grib_set_long(h, "discipline", 0);
    grib_set_long(h, "parameterCategory", 3);
    grib_set_long(h, "parameterNumber", 5);
    std::vector<double> values(size_t(ni * nj));
    unsigned int seed = 12345;
    for (long j = 0; j < nj; ++j)
        for (long i = 0; i < ni; ++i) {
            seed = seed * 1103515245u + 12345u;
            const double noise = double((seed >> 16) % 1000) / 1000.0 - 0.5;
            values[size_t(j * ni + i)] = 5200 + 8 * j + 60 * noise;
        }
    grib_set_double_array(h, "values", values.data(), values.size());
    const int err = grib_write_message(h, path.c_str(), "w");
    grib_handle_delete(h);
    return err == 0 ? path : "";
}

TEST_F(ChartReadability, IsolineLabelsOfRealFieldsDoNotOverlap) {
    const std::string jagged = jagged_grib2(testing::TempDir() + "jagged_500hpa.grib2");
    ASSERT_FALSE(jagged.empty());
    for (const std::string& path :
         {std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000",
          fixture("type4/15021208.000"), jagged}) {
        SCOPED_TRACE(path);
        open_national(path);
        std::vector<mScreenBox> boxes;
        collect_label_boxes(gl_man, boxes);
        EXPECT_GE(boxes.size(), 5u);
        EXPECT_EQ(count_overlapping_pairs(boxes), 0);
        for (const mScreenBox& b : boxes) EXPECT_TRUE(viewport_area().contains(b));
    }
    gl_man.remove_all_layers();
}

// Whether a label's box on the picture holds both light and dark pixels: its text stands
// out from its halo (dark on light or light on dark; a map line through it does not count).
bool box_has_contrast(const QImage& picture, const mScreenBox& b) {
    int light = 0, dark = 0;
    for (int y = int(b.y0) + 1; y < int(b.y1); ++y)
        for (int x = int(b.x0) + 1; x < int(b.x1); ++x) {
            if (!picture.valid(x, y)) continue;
            const int grey = qGray(picture.pixel(x, y));
            light += grey > 150;
            dark += grey < 90;
        }
    return light >= 4 && dark >= 4;
}

// A theme chosen while the view stands (as the map dialog and the page export do) gives the
// labels its colours and their halos the other lightness.
TEST_F(ChartReadability, IsolineLabelsStandOutInEveryTheme) {
    const std::string sample = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000";
    for (int theme : {2, 0, 1}) {
        SCOPED_TRACE(theme);
        gl_man.set_graphics_theme(tagGraphicsTheme(theme));
        open_national(sample);
        // The view stands; only the theme changes.
        const int next = (theme + 1) % 3;
        gl_man.set_graphics_theme(tagGraphicsTheme(next));
        window->updateWindow();
        const QImage picture =
            export_picture(window, own_file_name("theme" + std::to_string(next) + ".png"));
        std::vector<mScreenBox> boxes;
        collect_label_boxes(gl_man, boxes);
        ASSERT_GE(boxes.size(), 5u);
        int flat = 0;
        for (const mScreenBox& b : boxes) flat += box_has_contrast(picture, b) ? 0 : 1;
        EXPECT_EQ(flat, 0) << "of " << boxes.size() << " labels";
    }
    gl_man.set_graphics_theme(tagGraphicsTheme(2));
    gl_man.remove_all_layers();
}

// The plots drawn, as the rectangles their drawing fills about their stations.
std::vector<mScreenBox> plot_boxes(const std::vector<int>& drawn, const std::vector<float>& lons,
                                   const std::vector<float>& lats,
                                   const std::function<mPlotFootprint(int)>& footprint) {
    std::vector<mScreenBox> boxes;
    for (int s : drawn) {
        float x, y;
        if (world_to_device(lons[size_t(s)], lats[size_t(s)], &x, &y))
            boxes.push_back(footprint(s).about(x, y));
    }
    return boxes;
}

// The thinning table and the drawn footprint of a station-plot or city-forecast layer.
struct ThinnedPlots {
    mStationHistogram* histogram = nullptr;
    std::function<mPlotFootprint(int)> footprint;
};

ThinnedPlots thinned_plots(mGraphicLayer* layer) {
    ThinnedPlots t;
    if (auto* plot = dynamic_cast<mGraphicLayerStationPlot*>(layer)) {
        t.histogram = &plot->histogram;
        t.footprint = [plot](int i) { return plot->station_footprint(i); };
    } else if (auto* city = dynamic_cast<mGraphicLayerCityforecast*>(layer)) {
        t.histogram = &city->histogram;
        t.footprint = [city](int i) { return city->station_footprint(i); };
    }
    return t;
}

// Surface and upper-air plots and city forecasts at national scale: the plots left by the
// thinning, measured on what each draws, touch none of the others; the cells of 30 and 60
// pixels leave many of them.
TEST_F(ChartReadability, StationPlotsAtNationalScaleDoNotTouch) {
    const struct {
        const char* name;
        size_t at_least;
    } files[] = {
        {"type1/15031214.000", 90}, {"type2/19082108.000", 90}, {"type8/15031220.024", 40}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        open_national(fixture(f.name));
        ASSERT_EQ(gl_man.layer_count(), 1);
        const ThinnedPlots t = thinned_plots(gl_man.graphics_layers[0].layer);
        ASSERT_NE(t.histogram, nullptr);
        const mStationHistogram& h = *t.histogram;
        EXPECT_GE(h.spread.size(), f.at_least);
        EXPECT_EQ(count_overlapping_pairs(plot_boxes(h.spread, h.lons, h.lats, t.footprint)), 0);
    }
    open_national(fixture("type17/jxstation.txt"));
    auto* list = dynamic_cast<mGraphicLayerStationInfo*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(list, nullptr);
    std::vector<float> lons, lats;
    for (const micapsData17Record& s : list->data.stations) {
        lons.push_back(mGraphicLayerStationInfo::station_lon(s));
        lats.push_back(mGraphicLayerStationInfo::station_lat(s));
    }
    EXPECT_GE(list->thinned.size(), 2u);
    EXPECT_LT(list->thinned.size(), list->data.stations.size());
    const mPlotFootprint square =
        mPlotFootprint::square(float(mGraphicLayerStationInfo::kFootprintPixels));
    EXPECT_EQ(
        count_overlapping_pairs(plot_boxes(list->thinned, lons, lats, [&](int) { return square; })),
        0);
    gl_man.remove_all_layers();
}

// The value labels a type-3 layer drew, as their boxes on screen.
std::vector<mScreenBox> value_label_boxes(const mGraphicLayerStation& layer) {
    std::vector<mScreenBox> boxes;
    for (int i : layer.histogram.spread) {
        const micapsData3Record& s = layer.data.stations[size_t(i)];
        if (s.value == micaps_data3::undef) continue;
        float x, y;
        const std::string text =
            mGraphicLayerStation::value_label(s.value, layer.data.level, layer.param.decimals);
        if (world_to_device(float(s.lon), float(s.lat), &x, &y))
            boxes.push_back(
                mGraphicLayerStation::value_label_footprint(int(text.size())).about(x, y));
    }
    return boxes;
}

// Rain amounts and 2 m temperatures: their numbers keep apart at national scale.
TEST_F(ChartReadability, StationValuesOfRealFilesDoNotOverlap) {
    for (const std::string& path :
         {fixture("type3/15012108.000"), fixture("type3/17011418.000"),
          std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.t2m"}) {
        SCOPED_TRACE(path);
        open_national(path);
        auto* layer = dynamic_cast<mGraphicLayerStation*>(gl_man.graphics_layers[0].layer);
        ASSERT_NE(layer, nullptr);
        const std::vector<mScreenBox> boxes = value_label_boxes(*layer);
        EXPECT_GE(boxes.size(), 3u);  // 1621 stations of one province leave few at this scale
        EXPECT_EQ(count_overlapping_pairs(boxes), 0);
    }
    gl_man.remove_all_layers();
}

// The box or the globe (turned to face lon, lat) standing still; the canvas.
GLWidget* still_view(MainWindow* window, const char* view, float lon, float lat) {
    switch_view(window, view);
    window->canvas()->stopViewAnimation();
    if (std::string(view) == "3D Sphere") face_globe_on(lon, lat);
    return window->canvas();
}

// The pixels where a frame differs from another.
std::vector<char> changed_mask(const QImage& shown, const QImage& base) {
    std::vector<char> mask(size_t(shown.width()) * size_t(shown.height()), 0);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            mask[size_t(y) * size_t(shown.width()) + size_t(x)] =
                (shown.pixel(x, y) & 0xffffff) != (base.pixel(x, y) & 0xffffff);
    return mask;
}

// The pixels where a frame differs from another and that pass a test of their colour.
std::vector<char> changed_mask(const QImage& shown, const QImage& base,
                               const std::function<bool(const QColor&)>& kind) {
    std::vector<char> mask(size_t(shown.width()) * size_t(shown.height()), 0);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            mask[size_t(y) * size_t(shown.width()) + size_t(x)] =
                (shown.pixel(x, y) & 0xffffff) != (base.pixel(x, y) & 0xffffff) &&
                kind(shown.pixelColor(x, y));
    return mask;
}

// The surface plots' temperatures and pressures drawn apart in the box and on the globe (the
// globe turned to face China): the red temperatures' pixels touch the cyan pressures' in few
// places.
TEST_F(ChartReadability, SurfacePlotNumbersKeepApartInTheBoxAndOnTheGlobe) {
    open_national(fixture("type1/15031214.000"));
    auto* layer = dynamic_cast<mGraphicLayerSurface*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    const unsigned int shown_flags = layer->param.show_flags;
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        GLWidget* canvas = still_view(window, view, 105, 35);
        // The plots kept depend on the elements shown: both are drawn at once.
        gl_man.graphics_layers[0].visible = false;
        const QImage base = canvas->captureFrame();
        gl_man.graphics_layers[0].visible = true;
        layer->param.show_flags = 0x14;  // temperatures and pressures
        const QImage shown = canvas->captureFrame();
        export_picture(
            window,
            own_file_name(std::string(view == std::string("3D Cube") ? "box" : "globe") + ".png"));
        const std::vector<char> t = changed_mask(shown, base, [](const QColor& c) {
            return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
        });
        const std::vector<char> p = changed_mask(shown, base, [](const QColor& c) {
            return c.green() > c.red() + 40 && c.blue() > c.red() + 40;
        });
        const int w = base.width(), h = base.height();
        int t_count = 0, p_count = 0, touching = 0;
        for (int y = 1; y + 1 < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                t_count += t[i];
                p_count += p[i];
                if (!p[i]) continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = t[size_t(y + dy) * size_t(w) + size_t(x + dx)] != 0;
                touching += near;
            }
        EXPECT_GE(t_count, 500);
        EXPECT_GE(p_count, 500);
        EXPECT_LT(touching, std::min(t_count, p_count) / 50) << "of " << p_count;
    }
    layer->param.show_flags = shown_flags;
    gl_man.remove_all_layers();
}

// Of the pixels a station layer's values change in the frame, how many, and how many are dark.
void count_value_pixels(mGraphicLayerStation* layer, GLWidget* canvas, int* changed, int* dark) {
    const unsigned int shown_flags = layer->param.show_flags;
    layer->param.show_flags = shown_flags & ~1u;
    const QImage base = canvas->captureFrame();
    layer->param.show_flags = shown_flags;
    const QImage shown = canvas->captureFrame();
    // The key of the class colours comes with the values: it is not counted.
    QRegion keys;
    for (const tagLayoutRect& r : gMainWindowLayoutMan.colorbars.placed())
        keys += QRect(r.x, r.y, r.width, r.height);
    *changed = *dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if ((shown.pixel(x, y) & 0xffffff) == (base.pixel(x, y) & 0xffffff)) continue;
            if (keys.contains(QPoint(x, y))) continue;
            ++*changed;
            *dark += qGray(shown.pixel(x, y)) < 80;
        }
}

// The 2 m temperatures of the sample (pale yellow and yellow classes) in the box and on the
// globe over cream land: each value stands on a dark outline, so of the pixels the values
// change many are dark, not only the class colour's light ones.
TEST_F(ChartReadability, LightStationValuesAreOutlinedInTheBoxAndOnTheGlobe) {
    open_national(std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.t2m");
    auto* layer = dynamic_cast<mGraphicLayerStation*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        int changed = 0, dark = 0;
        count_value_pixels(layer, still_view(window, view, 110, 32), &changed, &dark);
        EXPECT_GE(changed, 100);
        EXPECT_GE(dark, changed / 8) << "of " << changed;  // a shadow alone left 2 to 3 %
    }
    gl_man.remove_all_layers();
}

// The mid-tone green of the class from -10 to 0 reads on cream land too: in the box and on the
// globe such values stand on a dark outline, not a white one that fades into the land.
TEST_F(ChartReadability, GreenStationValuesStandOnADarkOutlineInTheBoxAndOnTheGlobe) {
    open_national(std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.t2m");
    auto* layer = dynamic_cast<mGraphicLayerStation*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    for (micapsData3Record& s : layer->data.stations) s.value = -5;
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        int changed = 0, dark = 0;
        count_value_pixels(layer, still_view(window, view, 110, 32), &changed, &dark);
        EXPECT_GE(changed, 100);
        EXPECT_GE(dark, changed / 8) << "of " << changed;
    }
    gl_man.remove_all_layers();
}

// The frame, the same frame without the grid's isoline labels (the same view: they are not
// placed again) and the labels' boxes.
void frames_with_and_without_labels(GLWidget* canvas, QImage* shown, QImage* bare,
                                    std::vector<mScreenBox>* boxes) {
    *shown = canvas->captureFrame();
    collect_label_boxes(gl_man, *boxes);
    for (const tag_graphics_layer& entry : gl_man.graphics_layers)
        if (auto* grid = dynamic_cast<mGraphicLayerContour*>(entry.layer))
            for (mContourData& c : grid->contours)
                if (c.contour) c.contour->placed_labels.clear();
    *bare = canvas->captureFrame();
}

// In the box and on the globe the isoline labels stand on an outline of the other lightness:
// over the sea the pixels about their digits turn lighter than the ground, as a flat chart's
// halo does.
TEST_F(ChartReadability, IsolineLabelsHaveHalosInTheBoxAndOnTheGlobe) {
    open_national(std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000");
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        QImage shown, bare;
        std::vector<mScreenBox> boxes;
        frames_with_and_without_labels(still_view(window, view, 115, 32), &shown, &bare, &boxes);
        ASSERT_GE(boxes.size(), 10u);
        int outlined = 0;
        for (const mScreenBox& b : boxes) {
            int lighter = 0;
            for (int y = int(b.y0); y <= int(b.y1); ++y)
                for (int x = int(b.x0); x <= int(b.x1); ++x)
                    if (shown.valid(x, y) &&
                        qGray(shown.pixel(x, y)) > qGray(bare.pixel(x, y)) + 40)
                        ++lighter;
            outlined += lighter >= 10;
        }
        EXPECT_GE(outlined, int(boxes.size()) / 2) << "of " << boxes.size();
    }
    gl_man.remove_all_layers();
}

// The graticule's numbers on the national chart under 500 hPa isolines: apart from every
// isoline label, without a box (the pixels they change are their glyphs, a part of their
// box), and smaller than the labels' digits.
TEST_F(ChartReadability, GraticuleNumbersReadUnlikeIsolineLabels) {
    open_national(std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000");
    GLWidget* canvas = window->canvas();
    const QImage shown = canvas->captureFrame();
    ASSERT_NE(map_graph, nullptr);
    const auto numbers = map_graph->graticule_numbers;
    ASSERT_GE(numbers.size(), 3u);
    std::vector<mScreenBox> labels;
    collect_label_boxes(gl_man, labels);
    ASSERT_GE(labels.size(), 5u);
    map_graph->graticule_numbers.clear();  // the same view: not placed again
    const QImage bare = canvas->captureFrame();
    // The height of a label's digits: its dark rows.
    int label_top = 1 << 20, label_bottom = -1;
    for (int y = int(labels[0].y0); y <= int(labels[0].y1); ++y)
        for (int x = int(labels[0].x0); x <= int(labels[0].x1); ++x)
            if (shown.valid(x, y) && qGray(shown.pixel(x, y)) < 100) {
                label_top = std::min(label_top, y);
                label_bottom = std::max(label_bottom, y);
            }
    const int label_height = label_bottom - label_top + 1;
    ASSERT_GE(label_height, 6);
    int upright = 0;
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        for (const mScreenBox& l : labels) EXPECT_FALSE(n.box.overlaps(l));
        int changed = 0, inside = 0, top = 1 << 20, bottom = -1;
        for (int y = int(n.box.y0); y <= int(n.box.y1); ++y)
            for (int x = int(n.box.x0); x <= int(n.box.x1); ++x) {
                if (!shown.valid(x, y)) continue;
                ++inside;
                if ((shown.pixel(x, y) & 0xffffff) == (bare.pixel(x, y) & 0xffffff)) continue;
                ++changed;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GT(changed, 0);
        EXPECT_LT(changed, inside / 2) << "a box under the number";
        if (std::fabs(n.angle) > 10) continue;
        ++upright;
        EXPECT_LT(bottom - top + 1, label_height) << "digits as large as the labels'";
    }
    EXPECT_GE(upright, 1);
    gl_man.remove_all_layers();
}

// The station of the largest thinning weight whose dot stands in view, -1 when none.
int heaviest_in_view(const mStationHistogram& h) {
    int extreme = -1;
    for (size_t i = 0; i < h.weights.size(); ++i) {
        float x, y;
        if (!std::isfinite(h.weights[i]) || !world_to_device(h.lons[i], h.lats[i], &x, &y) ||
            !viewport_area().grown(-20).contains(centred_box(x, y, 1, 1)))
            continue;
        if (extreme < 0 || h.weights[i] > h.weights[size_t(extreme)]) extreme = int(i);
    }
    return extreme;
}

bool drawn(const mStationHistogram& h, int station) {
    return std::find(h.spread.begin(), h.spread.end(), station) != h.spread.end();
}

// The 24 h rain file's largest amounts (9.4, 7.1 and 6.3 mm) and the extreme of the other
// files stand in view on the national chart and on the globe facing the data: the thinning
// keeps the extreme of a file in view, and its label is drawn (text on its halo).
TEST_F(ChartReadability, TheExtremeValueInViewIsDrawn) {
    for (const std::string& path :
         {fixture("type3/15012108.000"), fixture("type3/17011418.000"),
          std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.t2m"}) {
        for (const char* view : {"flat", "globe"}) {
            SCOPED_TRACE(path + " " + view);
            open_national(path);
            if (std::string(view) == "globe") {
                switch_view(window, "3D Sphere");
                window->canvas()->stopViewAnimation();
                face_globe_on(110, 32);
            }
            const QImage picture =
                export_picture(window, own_file_name(view + std::string(".png")));
            auto* layer = dynamic_cast<mGraphicLayerStation*>(gl_man.graphics_layers[0].layer);
            ASSERT_NE(layer, nullptr);
            const int extreme = heaviest_in_view(layer->histogram);
            ASSERT_GE(extreme, 0);
            EXPECT_TRUE(drawn(layer->histogram, extreme))
                << layer->data.stations[size_t(extreme)].value;
            if (std::string(view) == "flat") {
                const micapsData3Record& s = layer->data.stations[size_t(extreme)];
                float x, y;
                ASSERT_TRUE(world_to_device(float(s.lon), float(s.lat), &x, &y));
                const std::string text = mGraphicLayerStation::value_label(
                    s.value, layer->data.level, layer->param.decimals);
                EXPECT_TRUE(box_has_contrast(
                    picture,
                    mGraphicLayerStation::value_label_footprint(int(text.size())).about(x, y)));
            }
        }
    }
    gl_man.remove_all_layers();
}

// Surface plots keep the weightiest weather and the most extreme temperature of a cell,
// upper-air plots the height furthest from the median, city forecasts the most rain: the
// heaviest plot in view is drawn, with the weather it was kept for.
TEST_F(ChartReadability, ThePlotsKeepTheirCellsExtremes) {
    for (const char* name : {"type1/15031214.000", "type2/19082108.000", "type8/15031220.024"}) {
        SCOPED_TRACE(name);
        open_national(fixture(name));
        mGraphicLayer* layer = gl_man.graphics_layers[0].layer;
        const ThinnedPlots t = thinned_plots(layer);
        ASSERT_NE(t.histogram, nullptr);
        const int extreme = heaviest_in_view(*t.histogram);
        ASSERT_GE(extreme, 0);
        EXPECT_TRUE(drawn(*t.histogram, extreme));
        if (auto* surface = dynamic_cast<mGraphicLayerSurface*>(layer)) {
            EXPECT_GE(surface->data.stations[size_t(extreme)].present_weather, 50);
        }
        if (auto* city = dynamic_cast<mGraphicLayerCityforecast*>(layer)) {
            EXPECT_GT(city->thinning_weights()[size_t(extreme)], 1000);
        }
    }
    gl_man.remove_all_layers();
}

// Of the pixels in a plot colour (red, cyan, green) that a layer's plots, barbs left out,
// change in the frame, the share that lies in the rectangles measured for them, grown by two
// pixels. The map's grey lines that break under the plots do not count.
double share_in_boxes(mGraphicLayerSurface* layer, GLWidget* canvas, const ThinnedPlots& t) {
    const unsigned int shown_flags = layer->param.show_flags;
    layer->param.show_flags = 0;
    const QImage base = canvas->captureFrame();
    layer->param.show_flags = shown_flags & ~1u;
    const QImage shown = canvas->captureFrame();
    // The plots as spread for the elements shown.
    const std::vector<mScreenBox> boxes =
        plot_boxes(t.histogram->spread, t.histogram->lons, t.histogram->lats, t.footprint);
    layer->param.show_flags = shown_flags;
    const std::vector<char> changed = changed_mask(shown, base);
    int all = 0, inside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (!changed[size_t(y) * size_t(shown.width()) + size_t(x)]) continue;
            const QColor c = shown.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            if (std::max({r, g, b}) - std::min({r, g, b}) < 100) continue;
            ++all;
            const mScreenBox at = centred_box(float(x) + 0.5f, float(y) + 0.5f, 0, 0);
            inside += std::any_of(boxes.begin(), boxes.end(),
                                  [&](const mScreenBox& box) { return box.grown(2).contains(at); });
        }
    return all > 0 ? double(inside) / all : 0;
}

// The surface file opened on the globe, the window's first view, as a user opens it: the plots
// are thinned there, apart as drawn, and again after a zoom, a turn, in the box and on the flat
// chart.
TEST_F(ChartReadability, PlotsOpenedOnTheGlobeAreThinnedInEveryView) {
    gl_man.remove_all_layers();
    GLWidget* canvas = still_view(window, "3D Sphere", 0, 0);
    canvas->makeCurrent();
    canvas->FindGLRotationScaleTranslation(canvas->width(), canvas->height(), viewer3d.quaternion,
                                           &viewer3d.scale, viewer3d.translation);
    face_globe_on(20, 30);  // Africa and Europe, as a new user's globe
    ASSERT_TRUE(window->openFile(QString::fromStdString(fixture("type1/15031214.000"))));
    auto* layer = dynamic_cast<mGraphicLayerSurface*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    const ThinnedPlots t = thinned_plots(layer);
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"globe", [] {}},
        {"zoomed", [] { viewer3d.scale *= 2.5f; }},
        {"turned", [] { face_globe_on(100, 40); }},
        {"box", [this] { box_home_view(window); }},
        {"flat", [this] { switch_view(window, "2D Plane"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        export_picture(window, own_file_name(std::string(step.name) + ".png"));
        const std::vector<int>& drawn = t.histogram->spread;
        const std::vector<mScreenBox> boxes =
            plot_boxes(drawn, t.histogram->lons, t.histogram->lats, t.footprint);
        EXPECT_GE(boxes.size(), 4u);
        EXPECT_EQ(count_overlapping_pairs(boxes), 0) << "of " << boxes.size() << " plots";
        // A little of the closest zoom's glyphs, at the window's edge, outgrows the measure.
        EXPECT_GE(share_in_boxes(layer, canvas, t), 0.95);
    }
    gl_man.remove_all_layers();
}

// Two isoline layers and a station layer on one chart: no label of one layer lies over a
// label or a plot of another.
TEST_F(ChartReadability, LabelsOfDifferentLayersDoNotOverlap) {
    open_national_together({std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000",
                            fixture("type4/15021208.000"), fixture("type3/15012108.000")});
    export_picture(window, own_file_name("three_layers.png"));
    std::vector<std::vector<mScreenBox>> layers;
    for (const tag_graphics_layer& entry : gl_man.graphics_layers) {
        std::vector<mScreenBox> boxes;
        if (auto* contour = dynamic_cast<mGraphicLayerContour*>(entry.layer))
            for (const mContourData& c : contour->contours)
                if (c.contour)
                    for (const tagPlacedIsolineLabel& l : c.contour->placed_labels)
                        boxes.push_back(l.box);
        if (auto* station = dynamic_cast<mGraphicLayerStation*>(entry.layer)) {
            const std::vector<mScreenBox> values = value_label_boxes(*station);
            boxes.insert(boxes.end(), values.begin(), values.end());
        }
        EXPECT_GE(boxes.size(), 5u);
        layers.push_back(boxes);
    }
    ASSERT_EQ(layers.size(), 3u);
    int across = 0;
    for (size_t a = 0; a < layers.size(); ++a)
        for (size_t b = a + 1; b < layers.size(); ++b)
            for (const mScreenBox& p : layers[a])
                for (const mScreenBox& q : layers[b]) across += p.overlaps(q) ? 1 : 0;
    EXPECT_EQ(across, 0);
    gl_man.remove_all_layers();
}

// Where the map's lines are drawn: the pixels that change when their colours do.
std::vector<char> map_line_pixels(GLWidget* canvas, const QImage& shown) {
    tagMapColor& c = *map_graph->GetCurrentMapColor();
    const tagMapColor saved = c;
    c.LandBorder = c.Country = c.MyCountry = c.Province = c.River = c.Grid = 0xffff0000;
    const QImage red = canvas->captureFrame();
    c = saved;
    return changed_mask(red, shown);
}

// The map's coasts, borders and graticule lines are drawn last, yet none crosses an isobar's
// label or note of a chart, nor a rain amount: the lines break where a text stands.
TEST_F(ChartReadability, MapLinesBreakUnderLabels) {
    for (const char* name : {"type14/14110508.000", "type3/15012108.000"}) {
        SCOPED_TRACE(name);
        open_national(fixture(name));
        GLWidget* canvas = window->canvas();
        const QImage shown = canvas->captureFrame();
        std::vector<mScreenBox> boxes;
        mGraphicLayer* layer = gl_man.graphics_layers[0].layer;
        if (auto* chart = dynamic_cast<mGraphicSynopticChart*>(layer))
            for (mGraphicComponent* child : chart->children) {
                if (auto* iso = dynamic_cast<mGraphicIsoline*>(child))
                    for (const auto& l : iso->placed_labels) boxes.push_back(l.box);
                mScreenBox box;
                if (auto* text = dynamic_cast<mGraphicText*>(child))
                    if (text->code == mGraphicText::kNoteCode && text->screen_box(&box))
                        boxes.push_back(box);
            }
        if (auto* station = dynamic_cast<mGraphicLayerStation*>(layer))
            boxes = value_label_boxes(*station);
        ASSERT_GE(boxes.size(), 10u);
        const std::vector<char> lines = map_line_pixels(canvas, shown);
        const int w = shown.width();
        int on_lines = 0, in_labels = 0, crossed = 0;
        for (char l : lines) on_lines += l;
        for (const mScreenBox& b : boxes) {
            int here = 0;
            // The digits' middle rows and columns: the text's own box, not its margin.
            for (int y = int(b.y0) + 3; y < int(b.y1) - 2; ++y)
                for (int x = int(b.x0) + 3; x < int(b.x1) - 2; ++x)
                    if (shown.valid(x, y)) here += lines[size_t(y) * size_t(w) + size_t(x)];
            in_labels += here;
            crossed += here > 2;
        }
        EXPECT_GE(on_lines, 2000);
        EXPECT_EQ(crossed, 0) << in_labels << " line pixels in " << boxes.size() << " labels";
    }
    gl_man.remove_all_layers();
}

// Pixels of a chart line inside the viewport.
float line_length_on_screen(const mGraphicLinestrip& line) {
    const mScreenBox screen = viewport_area();
    float total = 0, px = 0, py = 0;
    bool previous = false;
    for (size_t i = 0; i < line.longitudes.size(); ++i) {
        float x, y;
        const bool here = world_to_device(line.longitudes[i], line.latitudes[i], &x, &y) &&
                          screen.overlaps(centred_box(x, y, 1, 1));
        if (here && previous) total += std::hypot(x - px, y - py);
        previous = here;
        px = x;
        py = y;
    }
    return total;
}

// A surface chart with a typhoon: its isobars carry labels along their lines (the file puts
// them at the lines' ends), none over another, none over the typhoon's note.
TEST_F(ChartReadability, IsobarsOfAChartAreLabelledAlongTheirLinesClearOfItsNote) {
    open_national(fixture("type14/14110508.000"));
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(chart, nullptr);
    std::vector<mScreenBox> labels, notes;
    int isobars = 0, long_on_screen = 0, long_labelled = 0;
    for (mGraphicComponent* child : chart->children) {
        if (auto* iso = dynamic_cast<mGraphicIsoline*>(child)) {
            if (!iso->labels_along_line()) continue;
            ++isobars;
            for (const auto& l : iso->placed_labels) labels.push_back(l.box);
            if (line_length_on_screen(*static_cast<mGraphicLinestrip*>(iso->children[0])) < 400)
                continue;
            ++long_on_screen;
            long_labelled += iso->placed_labels.empty() ? 0 : 1;
        }
        mScreenBox box;
        if (auto* text = dynamic_cast<mGraphicText*>(child))
            if (text->code == 152 && text->screen_box(&box)) notes.push_back(box);
    }
    EXPECT_EQ(isobars, 37);
    EXPECT_GE(long_on_screen, 8);
    EXPECT_EQ(long_labelled, long_on_screen) << "every isobar drawn 400 pixels long is labelled";
    EXPECT_GE(labels.size(), 30u);
    EXPECT_EQ(count_overlapping_pairs(labels), 0);
    ASSERT_FALSE(notes.empty());
    for (const mScreenBox& n : notes)
        for (const mScreenBox& l : labels) EXPECT_FALSE(l.overlaps(n));
    gl_man.remove_all_layers();
}

// Pixels inside the boxes (less a margin: the text's own box) where two frames differ, and
// how many boxes hold more than a few of them.
int changes_in_boxes(const QImage& a, const QImage& b, const std::vector<mScreenBox>& boxes,
                     int* crossed) {
    int total = 0;
    *crossed = 0;
    for (const mScreenBox& box : boxes) {
        int here = 0;
        for (int y = int(box.y0) + 3; y < int(box.y1) - 2; ++y)
            for (int x = int(box.x0) + 3; x < int(box.x1) - 2; ++x)
                if (a.valid(x, y)) here += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
        total += here;
        *crossed += here > 2;
    }
    return total;
}

// The boxes of the line labels as the last frame drew them (window pixels, y down).
std::vector<mScreenBox> drawn_label_boxes(int height) {
    const std::vector<float> b = mgral::measuredLabels();
    std::vector<mScreenBox> boxes;
    for (size_t i = 0; i + 3 < b.size(); i += 4)
        boxes.push_back({b[i], height - b[i + 3], b[i + 2], height - b[i + 1]});
    return boxes;
}

// The boxes of the isoline labels of a grid's isolines or a chart's isobars, as placed.
std::vector<mScreenBox> placed_label_boxes(mGraphicLayer* layer) {
    std::vector<mScreenBox> boxes;
    if (auto* chart = dynamic_cast<mGraphicSynopticChart*>(layer)) {
        for (mGraphicComponent* child : chart->children)
            if (auto* iso = dynamic_cast<mGraphicIsoline*>(child))
                for (const auto& l : iso->placed_labels) boxes.push_back(l.box);
        return boxes;
    }
    collect_label_boxes(gl_man, boxes);
    return boxes;
}

// Sets the width of the lines of a grid's isolines or a chart's isobars.
void set_isoline_width(mGraphicLayer* layer, int width) {
    if (auto* chart = dynamic_cast<mGraphicSynopticChart*>(layer)) {
        for (mGraphicComponent* child : chart->children)
            if (auto* iso = dynamic_cast<mGraphicIsoline*>(child))
                if (iso->labels_along_line())
                    static_cast<mGraphicLinestrip*>(iso->children[0])->line_width = width;
        return;
    }
    if (auto* grid = dynamic_cast<mGraphicLayerContour*>(layer))
        for (mContourData& c : grid->contours)
            if (c.contour) c.contour->param.line_width = width;
}

// Widening the lines (set_width 1, then 4) changes many pixels, none inside the labels' boxes
// as drawn; every placed label is drawn (with its outline's four copies).
void expect_lines_clear_of_labels(GLWidget* canvas, const std::vector<mScreenBox>& placed,
                                  const std::function<void(int)>& set_width) {
    set_width(1);
    const QImage thin = canvas->captureFrame();
    const std::vector<mScreenBox> boxes = drawn_label_boxes(thin.height());
    ASSERT_GE(placed.size(), 5u);
    EXPECT_GE(boxes.size(), placed.size());
    set_width(4);
    const QImage wide = canvas->captureFrame();
    set_width(1);
    int crossed = 0;
    const int inside = changes_in_boxes(thin, wide, boxes, &crossed);
    EXPECT_GE(changed_pixels(thin, wide), 2000);
    EXPECT_EQ(crossed, 0) << inside << " line pixels in " << boxes.size() << " labels";
}

// In the box and on the globe the isolines of a grid and the isobars of a chart break under
// their labels, as on the flat chart: widening the lines changes no pixel inside a label's
// box, while it changes many along the lines.
TEST_F(ChartReadability, IsolinesBreakUnderTheirLabelsInTheBoxAndOnTheGlobe) {
    for (const std::string& path :
         {std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000",
          fixture("type14/14110508.000")}) {
        SCOPED_TRACE(path);
        open_national(path);
        mGraphicLayer* layer = gl_man.graphics_layers[0].layer;
        const bool chart = dynamic_cast<mGraphicSynopticChart*>(layer) != nullptr;
        for (const char* view : {"3D Cube", "3D Sphere"}) {
            SCOPED_TRACE(view);
            GLWidget* canvas = still_view(window, view, 112, 33);
            export_picture(
                window, own_file_name(std::string(chart ? "chart_" : "grid_") +
                                      (view == std::string("3D Cube") ? "box" : "globe") + ".png"));
            expect_lines_clear_of_labels(canvas, placed_label_boxes(layer),
                                         [layer](int width) { set_isoline_width(layer, width); });
        }
        switch_view(window, "2D Plane");
    }
    gl_man.remove_all_layers();
}

// The barbs of a wind field break under the height labels of a grid in the box and on the
// globe, whether the wind is drawn before the grid or after it.
TEST_F(ChartReadability, BarbsBreakUnderAnotherLayersLabelsInTheBoxAndOnTheGlobe) {
    const std::string grid = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000";
    const std::string wind = fixture("type11/17041020.000");
    for (bool wind_first : {false, true}) {
        SCOPED_TRACE(wind_first ? "wind first" : "grid first");
        open_national_together(wind_first ? std::vector<std::string>{wind, grid}
                                          : std::vector<std::string>{grid, wind});
        mGraphicLayerStream* barbs = wind_as_barbs();
        ASSERT_NE(barbs, nullptr);
        for (const char* view : {"3D Cube", "3D Sphere"}) {
            SCOPED_TRACE(view);
            GLWidget* canvas = still_view(window, view, 112, 33);
            std::vector<mScreenBox> placed;
            collect_label_boxes(gl_man, placed);
            expect_lines_clear_of_labels(canvas, placed,
                                         [barbs](int width) { barbs->param.line_width = width; });
        }
    }
    switch_view(window, "2D Plane");
    gl_man.remove_all_layers();
}

// A chart's note stands on an outline of the other lightness in the box and on the globe, as
// on the flat chart: a light note's pixels are partly dark.
TEST_F(ChartReadability, ANoteIsOutlinedInTheBoxAndOnTheGlobe) {
    open_national(fixture("type14/14110508.000"));
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(chart, nullptr);
    mGraphicText* note = nullptr;
    for (mGraphicComponent* child : chart->children)
        if (auto* text = dynamic_cast<mGraphicText*>(child))
            if (text->code == mGraphicText::kNoteCode && !note) note = text;  // the typhoon's
    ASSERT_NE(note, nullptr);
    note->colour = 0xffffff00;  // yellow: outlined in dark
    const std::string words = note->text;
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        GLWidget* canvas = still_view(window, view, note->x, note->y);
        const QImage shown = canvas->captureFrame();
        note->text.clear();
        const QImage base = canvas->captureFrame();
        note->text = words;
        int changed = 0, dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if ((shown.pixel(x, y) & 0xffffff) == (base.pixel(x, y) & 0xffffff)) continue;
                ++changed;
                dark += qGray(shown.pixel(x, y)) < 80;
            }
        EXPECT_GE(changed, 50);
        EXPECT_GE(dark, changed / 8) << "of " << changed;
    }
    switch_view(window, "2D Plane");
    gl_man.remove_all_layers();
}

// The 500 hPa isolines in the automatic green (a mid-tone) read on cream land in the box and on
// the globe: their labels stand on a dark outline, not a white one, so of the pixels the labels
// change many are dark.
TEST_F(ChartReadability, GreenIsolineLabelsStandOnADarkOutlineInTheBoxAndOnTheGlobe) {
    open_national(std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000");
    auto* layer = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    for (mContourData& c : layer->contours)
        if (c.contour) c.contour->param.color_index = 1;  // 0xFF00B050
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        QImage shown, bare;
        std::vector<mScreenBox> boxes;
        GLWidget* canvas = still_view(window, view, 110, 32);
        export_picture(
            window,
            own_file_name(std::string(view == std::string("3D Cube") ? "box" : "globe") + ".png"));
        frames_with_and_without_labels(canvas, &shown, &bare, &boxes);
        ASSERT_GE(boxes.size(), 10u);
        int changed = 0, dark = 0;
        for (const mScreenBox& b : boxes)
            for (int y = int(b.y0); y <= int(b.y1); ++y)
                for (int x = int(b.x0); x <= int(b.x1); ++x) {
                    if (!shown.valid(x, y) || shown.pixel(x, y) == bare.pixel(x, y)) continue;
                    ++changed;
                    dark += qGray(shown.pixel(x, y)) < 80;
                }
        EXPECT_GE(changed, 200);
        EXPECT_GE(dark, changed / 8) << "of " << changed;  // a white outline left a few %
    }
    gl_man.remove_all_layers();
}

// The scale bar and its length stand on a box of the land's colour in the box and on the
// globe (zoomed in: the bar over the globe), as on the flat chart: widening the isolines and
// the barbs barely shows through the bar's box, and no line label is drawn there.
TEST_F(ChartReadability, TheScaleBarStandsClearOfLinesInTheBoxAndOnTheGlobe) {
    open_national_together({std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000",
                            fixture("type11/17041020.000")});
    mGraphicLayerStream* barbs = wind_as_barbs();
    ASSERT_NE(barbs, nullptr);
    mGraphicLayer* grid = gl_man.graphics_layers[0].layer;
    const auto set_widths = [&](int width) {
        set_isoline_width(grid, width);
        barbs->param.line_width = width;
    };
    for (const char* view : {"3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        GLWidget* canvas = still_view(window, view, 112, 28);
        if (std::string(view) == "3D Sphere") viewer3d.scale *= 1.1f;
        set_widths(1);
        const QImage thin = canvas->captureFrame();
        export_picture(window,
                       own_file_name(std::string("scale_bar_") +
                                     (view == std::string("3D Cube") ? "box" : "globe") + ".png"));
        const mScreenBox area = grid->layout->map->scale_bar_area();
        ASSERT_FALSE(area.empty());
        for (const mScreenBox& b : drawn_label_boxes(thin.height()))
            EXPECT_FALSE(b.x1 > area.x0 && b.x0 < area.x1 && b.y1 > area.y0 && b.y0 < area.y1)
                << b.x0 << "," << b.y0;
        set_widths(4);
        const QImage wide = canvas->captureFrame();
        set_widths(1);
        // The shortest bar's box: 80 pixels of bar and 6 about it, left of the area's right.
        int under = 0, shown_through = 0;
        for (int y = int(area.y0) + 2; y < int(area.y1) - 1; ++y)
            for (int x = int(area.x1) - 90; x < int(area.x1) - 1; ++x) {
                const int d = std::abs(qGray(thin.pixel(x, y)) - qGray(wide.pixel(x, y)));
                under += d > 0;
                shown_through += d > 60;
            }
        EXPECT_GE(changed_pixels(thin, wide), 2000);
        EXPECT_EQ(shown_through, 0) << "of " << under << " changed in the bar's box";
    }
    switch_view(window, "2D Plane");
    gl_man.remove_all_layers();
}

}  // namespace
