// The volume layer's grid: the window of the field in the analysis region (or
// the visible range of a large region), its levels from the bottom up, placed
// in the box or on the globe.
#include <algorithm>
#include <cmath>

#include "map/core/mMapProjection.h"
#include "mgral/RegularGrid.h"
#include "volume/mGraphicLayerVolume.h"
#include "volume/volumeGridBuild.h"
#include "volume/volumePlacement.h"

namespace {

const float kMissing = float(micaps_data4::undef);

int box_variant(int type) { return type == 1 ? 0 : type == 3 ? 2 : type; }
int shell_variant(int type) { return type == 0 ? 1 : type == 2 ? 3 : type; }

// Box coordinates (x, -image y) of a map point and back, through the box's projection.
bool to_box(float lon, float lat, float* x, float* y) {
    if (project_world2image(hMP3d, *x, *y, 1, lon, lat) != 0) return false;
    *y = -*y;
    return true;
}
bool from_box(float x, float y, float* lon, float* lat) {
    return project_image2world(hMP3d, *lon, *lat, 1, x, -y) == 0;
}

// True when the box puts the window's columns and rows on evenly spaced
// straight lines (a lon-lat projection): its values then stand as they are.
bool box_keeps_lattice(const VolumeWindow& w, float lonStep, float latStep) {
    float x0, y0, x1, y1;
    if (!to_box(w.lonFirst, w.latFirst, &x0, &y0) || !to_box(w.lonLast, w.latLast, &x1, &y1))
        return false;
    const float cellX = (x1 - x0) / float(std::max(w.columns - 1, 1));
    const float cellY = (y1 - y0) / float(std::max(w.rows - 1, 1));
    const float slackX = 1e-3f * std::fabs(cellX), slackY = 1e-3f * std::fabs(cellY);
    for (int j = 0; j < w.rows; j += std::max(1, w.rows / 8))
        for (int i = 0; i < w.columns; i += std::max(1, w.columns / 8)) {
            float x, y;
            if (!to_box(w.lonFirst + float(i) * lonStep, w.latFirst + float(j) * latStep, &x, &y))
                return false;
            if (std::fabs(x - (x0 + float(i) * cellX)) > slackX ||
                std::fabs(y - (y0 + float(j) * cellY)) > slackY)
                return false;
        }
    return true;
}

void flip_rows(std::vector<float>* values, int columns, int rows, int levels) {
    for (int k = 0; k < levels; ++k)
        for (int i = 0; i < rows / 2; ++i) {
            float* a = values->data() + (size_t(k) * rows + i) * columns;
            float* b = values->data() + (size_t(k) * rows + rows - 1 - i) * columns;
            std::swap_ranges(a, a + columns, b);
        }
}

}  // namespace

// The box extents of the window's lattice; over a curved projection the
// values are resampled so that each voxel holds the field under it.
bool mGraphicLayerVolume::place_in_box(const micaps_data4& first, const VolumeWindow& w,
                                       float bottom, float top, VolumeValues* v,
                                       float extents[6]) const {
    const float lonStep = float(first.lon_step), latStep = float(first.lat_step);
    BoxFrame frame, box;
    box.x0 = box.y0 = -1, box.x1 = box.y1 = 1;  // the map's box
    if (!box_frame_of_window(w, lonStep, latStep, to_box, box, &frame)) return false;
    const float R = sphere_radius;
    const float e[6] = {frame.x0, frame.y0, bottom / R, frame.x1, frame.y1, top / R};
    std::copy(e, e + 6, extents);
    const int levels = int(v->values.size() / (size_t(w.columns) * size_t(w.rows)));
    float xa = 0, ya = 0, xb = 0, yb = 0;
    const bool corners =
        to_box(w.lonFirst, w.latFirst, &xa, &ya) && to_box(w.lonLast, w.latLast, &xb, &yb);
    const float slack = 1e-4f * (frame.x1 - frame.x0 + frame.y1 - frame.y0);
    const bool whole = corners && std::fabs(std::min(xa, xb) - frame.x0) <= slack &&
                       std::fabs(std::max(xa, xb) - frame.x1) <= slack &&
                       std::fabs(std::min(ya, yb) - frame.y0) <= slack &&
                       std::fabs(std::max(ya, yb) - frame.y1) <= slack;
    if (whole && box_keeps_lattice(w, lonStep, latStep)) {
        if (ya > yb) flip_rows(&v->values, w.columns, w.rows, levels);  // rows from the south edge
        return true;
    }
    VolumeValues placed;
    resample_onto_box(*v, w, levels, lonStep, latStep, frame, from_box, kMissing, &placed);
    if (!placed.anyPresent) return false;
    *v = std::move(placed);
    return true;
}

void mGraphicLayerVolume::createVolumeGrid() {
    if (modelData.grids.empty()) return;
    const micaps_data4& first = modelData.grids.front();
    float lonMin, lonMax, latMin, latMax;
    if (largeRegion) {
        lonMin = viewRegion[0], lonMax = viewRegion[1];
        latMin = viewRegion[2], latMax = viewRegion[3];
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
        lonMin = float(param.lonStart), lonMax = float(param.lonEnd);
        latMin = float(param.latStart), latMax = float(param.latEnd);
    }

    // On the globe a volume is a shell sector whatever its size: a box between
    // its corners would cut through the curved Earth.
    param.rendererType = dimension == GRAPHICS_3D_SPHERE
                             ? shell_variant(box_variant(param.rendererType))
                             : box_variant(param.rendererType);
    VolumeWindow w;
    if (!find_volume_window(first, lonMin, lonMax, latMin, latMax, &w)) return;
    VolumeValues v;
    if (!gather_volume_values(modelData, w, &v) || !v.anyPresent) return;  // nothing to show

    const std::vector<int> order = bottom_up_levels(modelData);
    float bottom, top;
    volume_face_heights(volumeSource.levelType, modelData.grids[size_t(order.back())].level,
                        modelData.grids[size_t(order.front())].level, param.verticalStretch,
                        &bottom, &top);
    std::vector<int> levelValues;
    for (int k : order) levelValues.push_back(modelData.grids[size_t(k)].level);
    const std::vector<float> heights = stretched_level_heights(volumeSource.levelType, levelValues,
                                                               bottom, top, param.verticalStretch);
    const int levels = even_height_planes(heights);  // planes on even heights
    float extents[6];
    if (dimension == GRAPHICS_3D_CUBE) {
        if (!place_in_box(first, w, bottom, top, &v, extents)) return;
        boxGeometry = BBox(mRender::mVector3<float>{extents[0], extents[1], extents[2]},
                           mRender::mVector3<float>{extents[3], extents[4], extents[5]});
    } else {
        float lonFirst = w.lonFirst;
        if (lonFirst > w.lonLast) lonFirst -= 360;
        const float R = sphere_radius;
        const float e[6] = {lonFirst, w.latFirst, R + bottom, w.lonLast, w.latLast, R + top};
        std::copy(e, e + 6, extents);
        shellGeometry =
            SphericalShell(mRender::mVector3<float>{e[0], e[1], e[2]},
                           mRender::mVector3<float>{e[3], e[4], e[5]}, w.columns, w.rows, levels);
        // The ray casters need ascending extents: rows north to south are turned over.
        if (extents[1] > extents[4]) {
            flip_rows(&v.values, w.columns, w.rows, int(order.size()));
            std::swap(extents[1], extents[4]);
        }
    }
    // Each level at its own height between the faces.
    if (levels != int(order.size())) {
        restack_on_even_heights(heights, w.columns * w.rows, levels, kMissing, &v.values);
        take_value_range(&v, kMissing);  // the range of the voxels as they now are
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
