/*
 * Renders gridded model values as a volume with its outline in the box and on the globe, and as a
 * picture on the flat map. The setters store new values and drop objects built from the old ones;
 * Draw rebuilds what is absent, so a null volumeGrid or a zero boundingBoxList means work still to
 * do. The grid has to come first, because the outline is recorded only once a grid exists. For
 * large regions Draw also compares the visible range with viewRegion and discards both when the
 * view has changed enough.
 */
#include "volume/mGraphicLayerVolume.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "graphics/layerTypes.h"
#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "util/tag_mpoint.h"

mGraphicLayerVolume::mGraphicLayerVolume(const char* name)
    : mGraphicLayerNephogram(name),
      dataMin(0),
      dataMax(0),
      volumeGrid(nullptr),
      boundingBoxList(0),
      largeRegion(false),
      largeLonSpan(90),
      largeLatSpan(45),
      viewRegion{0, 180, 0, 90},
      histogramPeak(0) {
    std::fill(histogram, histogram + 256, 0.0f);
    param.transferFunction.makeColorLookupTable(colorTable, 256);
}

mGraphicLayerVolume::~mGraphicLayerVolume() {
    destroy_grid();
    delete_outline();
}

void mGraphicLayerVolume::destroy_grid() {
    delete volumeGrid;
    volumeGrid = nullptr;
}

void mGraphicLayerVolume::delete_outline() {
    if (boundingBoxList) mgral::deleteBatchLists(boundingBoxList, 1);
    boundingBoxList = 0;
}

std::string mGraphicLayerVolume::name() const {
    if (modelData.grids.empty()) return dataless_name();
    const micaps_data4& first = modelData.grids.front();
    // strnlen stops at the size of the array, so a description that fills it needs no terminating
    // zero.
    return std::string(first.description, strnlen(first.description, sizeof first.description));
}

const char* mGraphicLayerVolume::dataless_name() const {
    return "volume rendering layer (dataless)";
}

void mGraphicLayerVolume::apply_large_region_rule() {
    // With the default spans the globe counts a region as large from 90 degrees of longitude or 45
    // of latitude, the box from 120 or 60.
    const double k = dimension == GRAPHICS_3D_CUBE ? 4.0 / 3.0 : 1.0;
    largeRegion = std::fabs(param.lonEnd - param.lonStart) >= k * largeLonSpan ||
                  std::fabs(param.latEnd - param.latStart) >= k * largeLatSpan;
}

void mGraphicLayerVolume::setVolumeData(const tagUniversalModelTemporalData& time) {
    modelData = time;
    // What was built from the former values is built again from these.
    destroy_grid();
    delete_picture();
    // Two zero steps mean that no region is set yet, and the first grid supplies it. A region
    // already set is kept when new data arrives.
    if (param.lonStep == 0 && param.latStep == 0 && !modelData.grids.empty()) {
        const micaps_data4& g = modelData.grids.front();
        param.lonStep = g.lon_step;
        param.lonStart = g.lon_start;
        param.lonEnd = g.lon_end;
        param.latStep = g.lat_step;
        param.latStart = g.lat_start;
        param.latEnd = g.lat_end;
    }
    apply_large_region_rule();
}

void mGraphicLayerVolume::setVolumeParam(const tagGraphicVolumeParam& p) {
    // These comparisons need the old param, so they come before the assignment; the large region
    // rule and the colour table read the new one and come after it.
    if (p.rendererType != param.rendererType || p.verticalStretch != param.verticalStretch ||
        p.lonStart != param.lonStart || p.lonEnd != param.lonEnd || p.latStart != param.latStart ||
        p.latEnd != param.latEnd) {
        destroy_grid();
        delete_outline();
    }
    const bool newFunction = p.transferFunction != param.transferFunction;
    if (newFunction) delete_picture();
    param = p;
    apply_large_region_rule();
    if (newFunction) param.transferFunction.makeColorLookupTable(colorTable, 256);
}

void mGraphicLayerVolume::set_field_source(const int* indices, int count, int level_type) {
    // Without an index the former commonIndex stays, but the level type is still replaced.
    if (indices && count > 0) volumeSource.commonIndex = indices[0];
    volumeSource.levelType = level_type;
}

void mGraphicLayerVolume::OnDimensionChanged() {
    // The box view counts regions large from a wider span.
    apply_large_region_rule();
    GenBatchList();
}

void mGraphicLayerVolume::GenBatchList() {
    mGraphicLayerNephogram::GenBatchList();
    destroy_grid();
    createVolumeGrid();
    delete_outline();
    createBoundingBoxList();
}

bool mGraphicLayerVolume::region_invalid(float lonMin, float lonMax, float latMin,
                                         float latMax) const {
    const float dLon = std::fabs(viewRegion[1] - viewRegion[0]);
    const float dLat = std::fabs(viewRegion[3] - viewRegion[2]);
    // An edge may move by 20 percent of the old span: with longitudes 0 to 180, a west edge now at
    // 40 has moved 0.22, which is too far.
    const float moved[4] = {
        std::fabs(viewRegion[0] - lonMin) / dLon, std::fabs(viewRegion[1] - lonMax) / dLon,
        std::fabs(viewRegion[2] - latMin) / dLat, std::fabs(viewRegion[3] - latMax) / dLat};
    for (float m : moved)
        if (m > 0.2f) return true;
    // Catches zooms that move no edge far enough: 0 to 180 becoming 20 to 160 moves each edge by
    // 0.11, but the span shrinks to 0.78.
    const float zoomLon = std::fabs(lonMax - lonMin) / dLon;
    const float zoomLat = std::fabs(latMax - latMin) / dLat;
    return zoomLon > 1.2f || zoomLon < 0.8f || zoomLat > 1.2f || zoomLat < 0.8f;
}

void mGraphicLayerVolume::follow_view() {
    if (!largeRegion) return;
    float r[6];
    if (getGeographicRange(layout, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]) != 0) return;
    // Limits of 50 and 70 degrees with r[5] at 80 become 50 to 90, over longitudes 0 to 360.
    if (dimension == GRAPHICS_3D_SPHERE && (r[5] < r[2] || r[5] > r[3])) {
        // A pole is in view: the whole circle of longitudes up to it.
        if (r[5] > r[3]) {
            r[2] = std::min(r[2], r[3]);
            r[3] = 90;
        } else {
            r[2] = -90;
            r[3] = std::max(-90.0f, r[3]);
        }
        r[0] = 0;
        r[1] = 360;
    }
    if (!update_content || !region_invalid(r[0], r[1], r[2], r[3])) return;
    destroy_grid();
    delete_outline();
    // Stored only when the grid is dropped, so small pans add up against this range instead of
    // being compared frame by frame.
    std::copy(r, r + 4, viewRegion);
}

void mGraphicLayerVolume::Draw() {
    if (dimension == GRAPHICS_2D_PLANE) {
        if (!picture) create_tex_image();
        draw_picture();
        return;
    }
    follow_view();
    if (!volumeGrid) createVolumeGrid();
    if (!boundingBoxList) createBoundingBoxList();
    if (!volumeGrid) return;
    if (param.showBoundingBox && boundingBoxList) {
        mgral::foregroundColor3f(1, 1, 1);
        mgral::executeBatchList(boundingBoxList);
    }
    float bounds[2] = {param.transferFunction.dataMin, param.transferFunction.dataMax};
    mgral::volumeRendering(enumDVRType(param.rendererType), volumeGrid, bounds, param.lighting,
                           param.preintegration, colorTable, param.bitsPerVoxel, 1);
}

namespace {

// The edges of the shell's lattice that lie on its outline: the borders of
// the outer and inner surfaces and the four corner edges between them.
std::vector<std::pair<int, int>> shell_outline(const SphericalShell& shell) {
    const int n = shell.columns(), m = shell.rows();
    auto border = [&](int v) {
        // Vertices are numbered by column, then row, then surface: with n = 4 and m = 3, vertex 17
        // is column 1, row 1 of the second surface.
        const int i = v % n, j = (v / n) % m;
        return i == 0 || i == n - 1 || j == 0 || j == m - 1;
    };
    auto column = [&](int v) { return v % n; };
    auto row = [&](int v) { return (v / n) % m; };
    std::vector<std::pair<int, int>> kept;
    for (const auto& e : shell.GetEdges()) {
        const int a = e.first, b = e.second;
        if (!border(a) || !border(b)) continue;
        const bool side = (a < n * m) != (b < n * m);
        const bool corner =
            (column(a) == 0 || column(a) == n - 1) && (row(a) == 0 || row(a) == m - 1);
        // Two ends on the border are not enough: with m = 2, an edge between the rows at an inner
        // column has both, yet crosses the surface.
        const bool alongBorder =
            (column(a) == column(b) && (column(a) == 0 || column(a) == n - 1)) ||
            (row(a) == row(b) && (row(a) == 0 || row(a) == m - 1));
        if (side ? corner : alongBorder) kept.push_back(e);
    }
    return kept;
}

}  // namespace

void mGraphicLayerVolume::createBoundingBoxList() {
    if (!volumeGrid) return;
    std::vector<tag_mpoint> points;
    std::vector<unsigned int> indices;
    auto add_edges = [&](const std::vector<std::pair<int, int>>& edges) {
        for (const auto& e : edges) {
            indices.push_back(unsigned(e.first));
            indices.push_back(unsigned(e.second));
        }
    };
    if (dimension == GRAPHICS_3D_CUBE) {
        for (const auto& c : boxGeometry.corners) points.push_back({c.x, c.y, c.z});
        add_edges(boxGeometry.edges);
    } else {
        for (const auto& c : shellGeometry.vertices) points.push_back({c.x, c.y, c.z});
        add_edges(shell_outline(shellGeometry));
    }
    // Tested before the list is opened, so that an opened list is not left without its
    // endBatchList.
    if (points.empty() || indices.empty()) return;
    boundingBoxList = mgral::newBatchList();
    if (!boundingBoxList) return;
    mgral::drawGeometricObject(1, points.data(), int(points.size()), indices.data(),
                               int(indices.size()));
    mgral::endBatchList();
}

// The caller provides room for 256 values. With 50 in the peak bin, a bin of 20 becomes 0.4; a
// peak of zero gives the raw values, which avoids a division by zero.
void mGraphicLayerVolume::getDataHistogram(float* out, bool normalise) const {
    const float peak = histogram[histogramPeak];
    for (int b = 0; b < 256; ++b)
        out[b] = normalise && peak > 0 ? histogram[b] / peak : histogram[b];
}

// A failed read leaves the layer as it was. A good one goes through setVolumeParam, so that grid,
// outline, picture and colour table follow the new values.
bool mGraphicLayerVolume::read_settings_block(std::istream& in) {
    tagGraphicVolumeParam p;
    if (!(in >> p)) return false;
    setVolumeParam(p);
    return true;
}

void mGraphicLayerVolume::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_VOLUME)) out << *this;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerVolume& layer) {
    return out << layer.param << '\n';
}

// Reads into a separate object first, so param is not left half filled when the stream fails.
std::istream& operator>>(std::istream& in, mGraphicLayerVolume& layer) {
    tagGraphicVolumeParam p;
    if (in >> p) layer.param = p;
    return in;
}
