/*
 * Gives each layer test the same global state and puts it back afterwards. SetUp installs the
 * recording toolkit, resets the dimension and contour colour globals and builds the handles hMP
 * and hMP3d through use_projection; TearDown releases them and checks that the pool is empty.
 * Tests may call use_projection again for another chart, and build their input in memory with grid
 * or bowl.
 */
#ifndef TESTS_LAYERS_LAYER_FIXTURE_H
#define TESTS_LAYERS_LAYER_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "data/micaps_data4.h"
#include "graphics/mGraphicComponent.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

// A recording toolkit on an 800 x 600 flat map, an equidistant cylindrical
// chart projection centred on 110 E as hMP and hMP3d, and no contour colour
// in use.
class LayerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mgral::setDimension(0);
        mgral::setupProjectionViewport(800, 600);
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        use_projection(5, 110.0f, 0.0f);
        // Drops the calls recorded during the setup, so that a test counts its own only.
        rec->clear();
    }
    void use_projection(int type, float lon, float lat) {
        // The old pair goes first; otherwise a second call in one test would leave handles in the
        // pool and fail the count in TearDown.
        release();
        proj_param.ProjectionType = type;
        proj_param.ProjectionCenterLon = lon;
        proj_param.ProjectionCenterLat = lat;
        hMP = GetMP(type, 400, 300, lon, lat, 0.1f);
        hMP3d = GetMP(type, 0, 0, lon, lat, 0.0001f);
    }
    void release() {
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = hMP3d = -1;
    }
    void TearDown() override {
        release();
        proj_param.init();
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        EXPECT_EQ(GetMPCount(), 0) << "a test left projection handles in the pool";
    }
    // nx x ny grid from 100 E, 30 N with 1-degree steps and values f(column, row).
    static micaps_data4 grid(int nx, int ny, const std::function<double(int, int)>& f,
                             double first = 0, double interval = 5, double last = 20) {
        micaps_data4 g;
        std::strcpy(g.description, "test grid");
        g.nx = nx;
        g.ny = ny;
        g.lon_start = 100;
        g.lon_step = 1;
        g.lon_end = 100 + nx - 1;
        g.lat_start = 30;
        g.lat_step = 1;
        g.lat_end = 30 + ny - 1;
        g.contour_first = first;
        g.contour_interval = interval;
        g.contour_last = last;
        double* v = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
        // Cell (c, r) lies at r * nx + c, and row 0 is the row at lat_start, the southern one.
        for (int r = 0; r < ny; ++r)
            for (int c = 0; c < nx; ++c) v[r * nx + c] = f(c, r);
        g.set_gridPtr(v);
        return g;
    }
    static micaps_data4 bowl() {
        // The value is 0 in the centre (5, 5), 25 in the middle of each edge and 50 in the
        // corners, so the default lines up to 20 close inside the grid.
        return grid(11, 11, [](int c, int r) { return (c - 5) * (c - 5) + (r - 5) * (r - 5); });
    }
    mgral_recording* rec = nullptr;
};

#endif
