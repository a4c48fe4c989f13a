// The volume layer's grid: the window of the field in the analysis region (or
// the visible range of a large region), its levels from the bottom up, placed
// in the box or on the globe.
#include <algorithm>
#include <cmath>

#include "map/core/mMapProjection.h"
#include "mgral/RegularGrid.h"
#include "volume/mGraphicLayerVolume.h"
#include "volume/volumeGridBuild.h"

namespace {

const float kMissing = float(micaps_data4::undef);

int box_variant(int type) { return type == 1 ? 0 : type == 3 ? 2 : type; }
int shell_variant(int type) { return type == 0 ? 1 : type == 2 ? 3 : type; }

void flip_rows(std::vector<float>* values, int columns, int rows, int levels) {
    for (int k = 0; k < levels; ++k)
        for (int i = 0; i < rows / 2; ++i) {
            float* a = values->data() + (size_t(k) * rows + i) * columns;
            float* b = values->data() + (size_t(k) * rows + rows - 1 - i) * columns;
            std::swap_ranges(a, a + columns, b);
        }
}

}  // namespace

void mGraphicLayerVolume::createVolumeGrid() {
    if (modelData.grids.empty()) return;
    const micaps_data4& first = modelData.grids.front();
    float lonMin, lonMax, latMin, latMax;
    if (largeRegion) {
        lonMin = viewRegion[0], lonMax = viewRegion[1];
        latMin = viewRegion[2], latMax = viewRegion[3];
        const bool wide = std::fabs(lonMax - lonMin) >= largeLonSpan ||
                          std::fabs(latMax - latMin) >= largeLatSpan;
        param.rendererType = dimension == GRAPHICS_3D_SPHERE && wide
                                 ? shell_variant(box_variant(param.rendererType))
                                 : box_variant(param.rendererType);
        const float L0 = float(first.lon_start), L1 = float(first.lon_end);
        // Global grids, also those whose last column lies a coarse step short of 360.
        if (std::fabs(L1 - L0) + std::fabs(float(first.lon_step)) >= 359) {
            if (L0 > lonMin) lonMin += 360;
            if (L0 > lonMax) lonMax += 360;
        }
        if (!param.freeRegion) {
            lonMin = std::max(lonMin, float(param.lonStart));
            lonMax = std::min(lonMax, float(param.lonEnd));
        }
        const float a = float(param.latStart), b = float(param.latEnd);
        latMin = std::max(latMin, std::min(a, b));
        latMax = std::min(latMax, std::max(a, b));
    } else {
        param.rendererType = box_variant(param.rendererType);
        lonMin = float(param.lonStart), lonMax = float(param.lonEnd);
        latMin = float(param.latStart), latMax = float(param.latEnd);
    }

    VolumeWindow w;
    if (!find_volume_window(first, lonMin, lonMax, latMin, latMax, &w)) return;
    VolumeValues v;
    if (!gather_volume_values(modelData, w, &v) || !v.anyPresent) return;  // nothing to show

    const std::vector<int> order = bottom_up_levels(modelData);
    const int levels = int(order.size());
    float bottom, top;
    volume_face_heights(volumeSource.levelType, modelData.grids[size_t(order.back())].level,
                        modelData.grids[size_t(order.front())].level, param.verticalStretch,
                        &bottom, &top);
    const float R = sphere_radius;
    float extents[6];
    if (dimension == GRAPHICS_3D_CUBE) {
        float x0, y0, x1, y1;
        if (project_world2image(hMP3d, x0, y0, 1, w.lonFirst, w.latFirst) != 0 ||
            project_world2image(hMP3d, x1, y1, 1, w.lonLast, w.latLast) != 0)
            return;
        const float e[6] = {x0, -y0, bottom / R, x1, -y1, top / R};
        std::copy(e, e + 6, extents);
        boxGeometry = BBox(mRender::mVector3<float>{e[0], e[1], e[2]},
                           mRender::mVector3<float>{e[3], e[4], e[5]});
    } else {
        float lonFirst = w.lonFirst;
        if (lonFirst > w.lonLast) lonFirst -= 360;
        const float e[6] = {lonFirst, w.latFirst, R + bottom, w.lonLast, w.latLast, R + top};
        std::copy(e, e + 6, extents);
        shellGeometry =
            SphericalShell(mRender::mVector3<float>{e[0], e[1], e[2]},
                           mRender::mVector3<float>{e[3], e[4], e[5]}, w.columns, w.rows, levels);
    }

    // The ray casters need ascending extents: rows north to south are turned over.
    if (extents[1] > extents[4]) {
        flip_rows(&v.values, w.columns, w.rows, levels);
        std::swap(extents[1], extents[4]);
    }

    dataMin = v.minimum;
    dataMax = v.maximum;
    param.transferFunction.dataMin = v.minimum;
    param.transferFunction.dataMax = v.maximum;
    histogramPeak = volume_histogram(v.values, v.minimum, v.maximum, kMissing, histogram);

    RegularGrid::size_type size[3] = {RegularGrid::size_type(w.columns),
                                      RegularGrid::size_type(w.rows),
                                      RegularGrid::size_type(levels)};
    const RegularGrid::size_type low[3] = {0, 0, 0};
    const RegularGrid::size_type high[3] = {size[0] - 1, size[1] - 1, size[2] - 1};
    const bool periodic[3] = {false, false, false};
    float** blocks = new float*[1];
    blocks[0] = new float[v.values.size()];
    std::copy(v.values.begin(), v.values.end(), blocks[0]);
    destroy_grid();
    // The missing value is always 9999, so that a genuine 0 stays a value;
    // the renderers take the missing-value path only when a voxel is missing.
    volumeGrid = new RegularGrid(size, low, high, extents, periodic, blocks, levels > 1, kMissing);
    volumeGrid->hasMissingData = v.anyMissing;
}
