// Real files opened as File > Open does, on the flat chart of China at national scale: no two
// placed isoline labels overlap, and the station plots left by the thinning do not touch.
#include <grib_api.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mLabelPlacer.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/station/mGraphicLayerStationInfo.h"
#include "layers/station/mGraphicLayerStationPlot.h"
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
};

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

// The plots of each layer as squares of their footprint about the stations drawn.
std::vector<mScreenBox> plot_boxes(const std::vector<int>& drawn, const std::vector<float>& lons,
                                   const std::vector<float>& lats, float footprint) {
    std::vector<mScreenBox> boxes;
    for (int s : drawn) {
        float x, y;
        if (world_to_device(lons[size_t(s)], lats[size_t(s)], &x, &y))
            boxes.push_back(centred_box(x, y, footprint - 0.5f, footprint - 0.5f));
    }
    return boxes;
}

TEST_F(ChartReadability, StationPlotsAtNationalScaleDoNotTouch) {
    for (const char* name : {"type1/15031214.000", "type2/19082108.000"}) {
        SCOPED_TRACE(name);
        open_national(fixture(name));
        ASSERT_EQ(gl_man.layer_count(), 1);
        auto* plot = dynamic_cast<mGraphicLayerStationPlot*>(gl_man.graphics_layers[0].layer);
        ASSERT_NE(plot, nullptr);
        const mStationHistogram& h = plot->histogram;
        EXPECT_GE(h.spread.size(), 40u);
        EXPECT_EQ(count_overlapping_pairs(plot_boxes(h.spread, h.lons, h.lats, h.footprint_pixels)),
                  0);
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
    EXPECT_EQ(count_overlapping_pairs(plot_boxes(list->thinned, lons, lats,
                                                 mGraphicLayerStationInfo::kFootprintPixels)),
              0);
    gl_man.remove_all_layers();
}

}  // namespace
