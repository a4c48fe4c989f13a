/*
 * Builds small wind grids from two functions of column and row, and gives the wind layer tests a
 * fixture that pins the static view settings a drawing depends on.
 */
#ifndef TESTS_LAYERS_STREAM_FIXTURE_H
#define TESTS_LAYERS_STREAM_FIXTURE_H

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "data/micaps_data11.h"
#include "layer_fixture.h"

// nx x ny winds from 100 E, 30 N with 1-degree steps.
inline micaps_data11 winds(int nx, int ny, const std::function<double(int, int)>& u,
                           const std::function<double(int, int)>& v) {
    micaps_data11 w;
    std::snprintf(w.description, sizeof w.description, "test winds");
    w.nx = nx;
    w.ny = ny;
    w.lon_start = 100;
    w.lon_step = 1;
    w.lon_end = 100 + nx - 1;
    w.lat_start = 30;
    w.lat_step = 1;
    w.lat_end = 30 + ny - 1;
    double* a = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
    double* b = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            // Row-major with row 0 in the south: in a grid 4 wide, column 2 of row 1 lands at
            // index 6 and lies at 102 E, 31 N.
            a[r * nx + c] = u(c, r);
            b[r * nx + c] = v(c, r);
        }
    w.set_gridPtrU(a);
    w.set_gridPtrV(b);
    return w;
}

class StreamLayer : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        // Off, so that a drawing keeps the skip and the streamlines a test has set; tests of the
        // thinning turn it on themselves.
        mGraphicComponent::apply_dynamic_content = false;
        mGraphicComponent::update_content = true;
        mGraphicComponent::theme = static_cast<tagGraphicsTheme>(0);
    }
    void TearDown() override {
        mGraphicComponent::apply_dynamic_content = true;
        mGraphicComponent::theme = static_cast<tagGraphicsTheme>(0);
        LayerFixture::TearDown();
    }
};

#endif
