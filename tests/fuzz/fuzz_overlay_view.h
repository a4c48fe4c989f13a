// Shared by the fuzz targets that build what a layer draws: the recording toolkit in place of
// GL, and the three views (flat map, box, globe) with their projection handles.
#ifndef TALVIX_TESTS_FUZZ_OVERLAY_VIEW_H
#define TALVIX_TESTS_FUZZ_OVERLAY_VIEW_H

#include <functional>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

inline mgral_recording* fuzz_recording() {
    static mgral_recording* recording = mgral_recording::install();
    return recording;
}

// The view d with the chart's projection, as the window sets it up.
inline void set_fuzz_view(GRAPHICS_DIMENSION d) {
    fuzz_recording();
    proj_param.ProjectionType = 1;
    proj_param.ProjectionCenterLon = 105;
    proj_param.ProjectionCenterLat = 5;
    mGraphicComponent::dimension = d;
    mgral::setDimension(d);
    mgral::setupProjectionViewport(800, 600);
    renew_projection_handles(1, 800, 600, 105, 5, 0.05f);
}

const GRAPHICS_DIMENSION kFuzzViews[] = {GRAPHICS_2D_PLANE, GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE};

// Runs `build` once in each view, the toolkit's recorded calls dropped after each.
inline void in_every_view(const std::function<void()>& build) {
    for (GRAPHICS_DIMENSION d : kFuzzViews) {
        set_fuzz_view(d);
        build();
        fuzz_recording()->clear();
    }
}

#endif
