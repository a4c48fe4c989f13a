/*
 * Gives tests a recorded drawing toolkit and two map projections, one for the flat view and one
 * for the 3D views, and releases them afterwards. SetUp installs the recorder before it touches
 * the viewport or projections, then clears the record so a test starts with no calls from the
 * preparation. A test that needs another centre calls use_projection again, which gives the old
 * handles back before it takes new ones.
 */
#ifndef TESTS_GRAPHICS_CONTOUR_FIXTURE_H
#define TESTS_GRAPHICS_CONTOUR_FIXTURE_H

#include <gtest/gtest.h>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

// A recording toolkit on an 800 x 600 flat map with an equidistant
// cylindrical projection (type 5) centred on `centre` as hMP and hMP3d.
class ContourFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
        mGraphicComponent::scale = 1.0f;
        mgral::setDimension(0);
        mgral::setupProjectionViewport(800, 600);
        use_projection(105.0f);
        rec->clear();
    }
    void use_projection(float centre, int type = 5) {
        release();
        proj_param.ProjectionType = type;
        proj_param.ProjectionCenterLon = centre;
        proj_param.ProjectionCenterLat = 0;
        hMP = GetMP(type, 400, 300, centre, 0, 0.1f);
        hMP3d = GetMP(type, 0, 0, centre, 0, 0.0001f);
        ASSERT_GE(hMP, 0);
        ASSERT_GE(hMP3d, 0);
    }
    void release() {
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        // -1 marks both handles as given back, so the release in TearDown or in the next
        // use_projection does not pass the same handle twice.
        hMP = hMP3d = -1;
    }
    void TearDown() override {
        release();
        proj_param.init();
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
    }
    static void image_of(float lon, float lat, float* x, float* y) {
        *x = *y = 0;
        project_world2image(hMP, *x, *y, 1, lon, lat);
    }
    mgral_recording* rec = nullptr;
};

#endif
