/*
 * Integrates steady flow lines through three wind components and records them as one batch list
 * that Draw replays. New data or changed line settings set needsBuild, while a change of display
 * or view only drops the list and sets needsRender. Draw settles both in order: buildFlowData
 * fills steadyLines, then renderFlowData places a copy of them in the view and records it. The
 * integrated lines therefore outlive a view change, and no new integration is needed. buildRefused
 * stops a failing build from being repeated with each frame.
 */
#include "volume/mGraphicLayerVectorFieldFlow.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include "graphics/layerTypes.h"
#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "volume/DataMgr.h"
#include "volume/DataMgrGrid.h"
#include "volume/flow/FlowLineData.h"
#include "volume/flow/VaporFlow.h"
#include "volume/flowVerticalScale.h"

using OSUFlow::FlowLineData;
using OSUFlow::PathLineData;

mGraphicLayerVectorFieldFlow::mGraphicLayerVectorFieldFlow(const char* name)
    : mGraphicLayer(name) {}

// The engine goes before the data manager, because it was constructed with a pointer to it.
mGraphicLayerVectorFieldFlow::~mGraphicLayerVectorFieldFlow() {
    clearLines();
    delete drawnLines;
    delete flowEngine;
    delete dataManager;
    if (flowList) mgral::deleteBatchLists(flowList, 1);
}

void mGraphicLayerVectorFieldFlow::clearLines() {
    delete steadyLines;
    delete unsteadyLines;
    steadyLines = unsteadyLines = nullptr;
}

// The list handle is zeroed along with the deletion, so Draw has nothing stale to replay and the
// render functions can store a new handle without losing an old one.
void mGraphicLayerVectorFieldFlow::invalidateGeometry() {
    needsRender = true;
    if (flowList) mgral::deleteBatchLists(flowList, 1);
    flowList = 0;
}

// Prints the reason once and sets buildRefused, which keeps Draw from trying again until the data
// or the line settings change. It returns false so that buildFlowData can return the call
// directly.
bool mGraphicLayerVectorFieldFlow::refuseBuild(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    buildRefused = true;
    return false;
}

std::string mGraphicLayerVectorFieldFlow::name() const {
    if (!dataManager || dataManager->uData.grids.empty()) return "vector field flow (dataless)";
    const micaps_data4& first = dataManager->uData.grids.front();
    // strnlen bounds the copy by the array size, so a description that fills its array without a
    // terminating zero is still read within bounds.
    return std::string(first.description, strnlen(first.description, sizeof first.description));
}

// Returns 0 when the lines are coloured by a mapped quantity, since no single colour stands for
// the layer then.
unsigned int mGraphicLayerVectorFieldFlow::color() const {
    return flowParams.colorMappedEntity > 0 ? 0u : flowParams.shapeColor;
}

void mGraphicLayerVectorFieldFlow::GenBatchList() { invalidateGeometry(); }

void mGraphicLayerVectorFieldFlow::OnDimensionChanged() { GenBatchList(); }

void mGraphicLayerVectorFieldFlow::OnProjChange() {
    if (dimension == GRAPHICS_3D_CUBE) GenBatchList();
}

void mGraphicLayerVectorFieldFlow::setVectorFieldData(const tagUniversalModelTemporalData& u,
                                                      const tagUniversalModelTemporalData& v,
                                                      const tagUniversalModelTemporalData& w) {
    if (!dataManager) dataManager = new OSUFlow::DataMgr;
    mGraphicVectorFieldFlowParams& p = flowParams;
    // Four zeros stand for a rake that was never set. The extent found here is stored in
    // flowParams, so later data sets find a rake and keep it.
    if (p.rakeLonStart == 0 && p.rakeLonEnd == 0 && p.rakeLatStart == 0 && p.rakeLatEnd == 0 &&
        !u.grids.empty()) {
        // Without a rake the lines start over the common extent of the three fields.
        const micaps_data4& g = u.grids.front();
        p.rakeLonStart = g.lon_start;
        p.rakeLonEnd = g.lon_end;
        p.rakeLatStart = g.lat_start;
        p.rakeLatEnd = g.lat_end;
        // The sign lets one pair of comparisons serve rows running north or south. With rows from
        // 60 to 20, s is -1; another field starting at 50 gives -50 > -60, so the start moves in
        // to 50.
        const double s = g.lat_end >= g.lat_start ? 1.0 : -1.0;
        for (const tagUniversalModelTemporalData* c : {&v, &w}) {
            if (c->grids.empty()) continue;
            const micaps_data4& o = c->grids.front();
            if (o.lon_start > p.rakeLonStart) p.rakeLonStart = o.lon_start;
            if (o.lon_end < p.rakeLonEnd) p.rakeLonEnd = o.lon_end;
            if (s * o.lat_start > s * p.rakeLatStart) p.rakeLatStart = o.lat_start;
            if (s * o.lat_end < s * p.rakeLatEnd) p.rakeLatEnd = o.lat_end;
        }
    }
    const std::vector<int> levels = OSUFlow::shared_levels({&u, &v, &w});
    const double rake[4] = {p.rakeLonStart, p.rakeLonEnd, p.rakeLatStart, p.rakeLatEnd};
    // The vertical component is rescaled before it is handed over, using the levels shared by all
    // three fields, so that its pressure steps match the levels the lines run through.
    dataManager->SetVectorFieldData(u, v, flow_vertical_component(w, levels, levelType), rake,
                                    levelType);
    clearLines();
    needsBuild = true;
    buildRefused = false;
    invalidateGeometry();
}

// Both comparisons need the old settings, so flowParams is overwritten last. The grids are remade
// just when the rake extent has changed as well; other line settings need a new integration over
// the same grids.
void mGraphicLayerVectorFieldFlow::setFlowParam(const mGraphicVectorFieldFlowParams& p) {
    if (flowParams.dataParametersChanged(p)) {
        needsBuild = true;
        buildRefused = false;
        invalidateGeometry();
        if (dataManager && flowParams.rakeExtentionChanged(p, 0.5)) {
            const double rake[4] = {p.rakeLonStart, p.rakeLonEnd, p.rakeLatStart, p.rakeLatEnd};
            dataManager->RemakeGrid(rake, levelType);
        }
    } else if (flowParams.displayParametersChanged(p)) {
        invalidateGeometry();
    }
    flowParams = p;
}

void mGraphicLayerVectorFieldFlow::set_field_source(const int* indices, int count, int level_type) {
    // A null array or one with fewer than three entries fills the remaining components with 0.
    for (int i = 0; i < 3; ++i) componentIndices[i] = indices && i < count ? indices[i] : 0;
    levelType = level_type;
}

int mGraphicLayerVectorFieldFlow::field_source(int* indices) const {
    for (int i = 0; i < 3; ++i) indices[i] = componentIndices[i];
    return 3;
}

bool mGraphicLayerVectorFieldFlow::read_settings_block(std::istream& in) {
    // Everything is read into locals first, so a block that breaks off changes neither the flow
    // settings nor the field source.
    mGraphicVectorFieldFlowParams p;
    int indices[3] = {0, 0, 0}, level = 0;
    if (!(in >> p >> indices[0] >> indices[1] >> indices[2] >> level)) return false;
    setFlowParam(p);
    set_field_source(indices, 3, level);
    return true;
}

void mGraphicLayerVectorFieldFlow::write_session_blocks(std::ostream& out, int layer_type) const {
    if (!layer_type_writes(layer_type, BLOCK_FLOW)) return;
    out << flowParams << componentIndices[0] << ' ' << componentIndices[1] << ' '
        << componentIndices[2] << ' ' << levelType << '\n';
}

void mGraphicLayerVectorFieldFlow::Draw() {
    if (dimension == GRAPHICS_2D_PLANE) return;
    if (needsBuild && !buildRefused) buildFlowData();
    // A failed build leaves needsBuild set, so this step is skipped and the empty flowList ends
    // the call below.
    if (!needsBuild && needsRender) renderFlowData();
    if (!flowList) return;
    const mGraphicVectorFieldFlowParams& p = flowParams;
    const bool constant = p.colorMappedEntity == 0;
    float rgba[4] = {0, 0, 0, 0};
    if (constant) {
        // shapeColor holds red, green and blue from bit 16 downwards: 0xFF8000 gives 1, 0.502 and
        // 0. The opacity comes from its own setting. With mapped colours rgba stays zero and the
        // colours are in the vertices.
        rgba[0] = float((p.shapeColor >> 16) & 0xFF) / 255.0f;
        rgba[1] = float((p.shapeColor >> 8) & 0xFF) / 255.0f;
        rgba[2] = float(p.shapeColor & 0xFF) / 255.0f;
        rgba[3] = p.shapeOpacity;
    }
    mgral::flowRendering(flowList, p.flowShape, p.lighting, constant, rgba, p.shapeDiameter);
}

// Checks the cheap conditions first, in an order the later ones rely on: a data manager, then all
// three grids, then their dimensions, then the size of the line store. A missing data manager is
// no refusal, so Draw simply asks again on the next frame.
bool mGraphicLayerVectorFieldFlow::buildFlowData() {
    clearLines();
    if (!dataManager) return false;
    if (flowParams.flowType != 0)
        return refuseBuild("Only steady flow lines are drawn: flow type %u is not built",
                           flowParams.flowType);
    if (!dataManager->grids[0] || !dataManager->grids[1] || !dataManager->grids[2])
        return refuseBuild("No flow lines: the rake %g..%g E, %g..%g N misses the wind fields",
                           flowParams.rakeLonStart, flowParams.rakeLonEnd, flowParams.rakeLatStart,
                           flowParams.rakeLatEnd);
    size_t dims[3] = {0, 0, 0};
    dataManager->GetDim(dims, 0);
    if (dims[0] < 2 || dims[1] < 2 || dims[2] < 2)
        return refuseBuild(
            "No flow lines: the wind field has %zu columns, %zu rows and %zu levels; "
            "at least 2 of each are needed",
            dims[0], dims[1], dims[2]);
    std::string why;
    if (!flowParams.lineStoreFits(&why)) return refuseBuild("No flow lines: %s", why.c_str());
    // The engine is kept for later builds; generateSteadyFieldLines sets its fields, region and
    // steps anew each time.
    if (!flowEngine) flowEngine = new OSUFlow::VaporFlow(dataManager);
    steadyLines = generateSteadyFieldLines(nullptr, nullptr, 0);
    if (!steadyLines) buildRefused = true;  // tried again after the next change
    return steadyLines != nullptr;
}

// Returns a new store that the caller owns, or null when the extents are unusable or the
// integration fails. The two line arguments are ignored. It needs dataManager and flowEngine to
// exist, which buildFlowData sees to. On success it also clears needsBuild.
FlowLineData* mGraphicLayerVectorFieldFlow::generateSteadyFieldLines(FlowLineData*, PathLineData*,
                                                                     int timeStep) {
    // A reference, not a copy: automatic scaling writes maxPoints back into flowParams, where
    // calcMaxPoints is called further down.
    mGraphicVectorFieldFlowParams& p = flowParams;
    const std::vector<double> e = dataManager->GetExtents(0);
    if (e.size() != 6) return nullptr;
    size_t dims[3] = {1, 1, 1};
    dataManager->GetDim(dims, 0);
    for (int a = 0; a < 3; ++a) {
        domainMin[a] = float(e[a]);
        domainMax[a] = float(e[a + 3]);
        regionMinVoxel[a] = 0;
        // The last voxel index is inclusive, one less than the dimension; the test keeps an
        // unsigned 0 from wrapping round.
        regionMaxVoxel[a] = dims[a] > 0 ? dims[a] - 1 : 0;
    }
    const double delta[3] = {double(domainMax[0] - domainMin[0]),
                             double(domainMax[1] - domainMin[1]),
                             double(domainMax[2] - domainMin[2])};
    if (p.autoScale) {
        float a = getAvgVectorMag(timeStep);
        // getAvgVectorMag reports failures as negative numbers, and still air has a mean of 0.
        // Either would spoil the division below, and so would a NaN, which this form of the test
        // catches too.
        if (!(a > 0)) a = 1;
        const double diagonal =
            std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
        // Mean speed times fieldScale equals flowLength domain diagonals. With a diagonal of 100,
        // flowLength 2 and a mean speed of 10 the scale is 20, and 10 * 20 = 200 is two diagonals.
        // A smoothness of 50 then asks for 2 * 50 = 100 points.
        fieldScale = float(diagonal * p.flowLength / a);
        p.maxPoints = int(p.flowLength * p.lineSmoothness);
    }
    OSUFlow::VaporFlow& f = *flowEngine;
    f.SetSteadyFieldComponents("U", "V", "W");
    if (p.flowType == 2) f.SetPriorityField("U", "V", "W", 0.0f, 1e30f);
    f.SetPeriodicDimensions(p.periodicX, p.periodicY, p.periodicZ);
    const size_t lo[3] = {size_t(regionMinVoxel[0]), size_t(regionMinVoxel[1]),
                          size_t(regionMinVoxel[2])};
    const size_t hi[3] = {size_t(regionMaxVoxel[0]), size_t(regionMaxVoxel[1]),
                          size_t(regionMaxVoxel[2])};
    // The region and the seeds are given relative to the domain minimum, so they start at 0 and
    // end at delta.
    const double local[6] = {0, 0, 0, delta[0], delta[1], delta[2]};
    f.SetLocalRegion(0, 0, lo, hi, local);
    f.SetLocalRakeRegion(local);
    const double seedMin[3] = {0, 0, 0};
    if (p.useRake && p.useRandomRake) {
        f.SetDistributedSeedPoints(seedMin, delta, int(p.seedCountTotal), "U", "V", "W",
                                   p.seedDistributionBias, int(p.flowType));
    } else if (p.useRake) {
        double mn[3], mx[3];
        const uint64_t counts[3] = {p.seedCountDimX, p.seedCountDimY, p.seedCountDimZ};
        for (int a = 0; a < 3; ++a) {
            mn[a] = 0;
            mx[a] = delta[a];
            // An axis with fewer than two seeds has no spacing, so its seed plane goes to the
            // middle: an extent of 10 puts it at 5 rather than on the edge.
            if (counts[a] < 2) mn[a] = mx[a] = 0.5 * delta[a];
        }
        const size_t n[3] = {size_t(counts[0]), size_t(counts[1]), size_t(counts[2])};
        f.SetRegularSeedPoints(mn, mx, n);
    }
    f.integrationAccuracy = p.integrationAccuracy;
    f.steadyTimeStep = size_t(timeStep);
    f.integrationDirection = p.integrationDirection;
    const int points = p.calcMaxPoints();
    f.ScaleSteadyTimeStepSizes(fieldScale, 1.0 / double(points));
    const int seeds = int(p.seedCount());
    // The last argument asks for colours just when a quantity is mapped onto the lines.
    FlowLineData* store =
        new FlowLineData(seeds, points, false, p.integrationDirection, p.colorMappedEntity > 0);
    const bool ok = p.useRake ? f.GenStreamLines(size_t(timeStep), store, p.randomSeed)
                              : f.GenStreamLinesNoRake(store, nullptr);
    if (!ok) {
        std::fprintf(stderr, "Error integrating steady flow lines\n");
        delete store;
        return nullptr;
    }
    needsBuild = false;
    return store;
}

namespace {

// A grid of one block whose window is the whole block: its values lie in iterator order.
bool wholeBlock(const RegularGrid& g) {
    if (g.totalBlocks != 1 || !g.blocks || !g.blocks[0]) return false;
    // lastPosition is inclusive, so a window from 0 to 9 fills a block of 10 values along that
    // axis.
    for (int a = 0; a < 3; ++a)
        if (g.firstOffset[a] != 0 || g.lastPosition[a] + 1 != g.blockSize[a]) return false;
    return true;
}

// The three grids' values voxel by voxel, in the order of their iterators, until one ends;
// grids of one whole block each are read straight from it.
template <class Visit>
void forEachVoxel(RegularGrid* const g[3], Visit visit) {
    if (wholeBlock(*g[0]) && wholeBlock(*g[1]) && wholeBlock(*g[2])) {
        // Starts at the largest value of the type, so the smallest of the three block sizes wins
        // and no block is read past its end.
        RegularGrid::size_type n = ~RegularGrid::size_type(0);
        for (int c = 0; c < 3; ++c)
            n = std::min(n, g[c]->blockSize[0] * g[c]->blockSize[1] * g[c]->blockSize[2]);
        const float *u = g[0]->blocks[0], *v = g[1]->blocks[0], *w = g[2]->blocks[0];
        for (RegularGrid::size_type i = 0; i < n; ++i) visit(u[i], v[i], w[i]);
        return;
    }
    // The default-constructed iterator serves as the common end mark for all three grids.
    RegularGrid::const_iterator iu(g[0]), iv(g[1]), iw(g[2]), end;
    for (; iu != end && iv != end && iw != end; ++iu, ++iv, ++iw) visit(*iu, *iv, *iw);
}

}  // namespace

// Mean length of the wind vector over the voxels where all three components are present. Returns
// -2 when a grid cannot be had and -1 when no voxel is complete; callers must test for a positive
// result before dividing by it.
float mGraphicLayerVectorFieldFlow::getAvgVectorMag(int timeStep) {
    RegularGrid* g[3];
    const char* names[3] = {"U", "V", "W"};
    for (int c = 0; c < 3; ++c) {
        g[c] = dataManager
                   ? dataManager->GetGrid(size_t(timeStep), names[c], 0, 0, nullptr, nullptr, false)
                   : nullptr;
        if (!g[c]) return -2;
    }
    // A rebuild over the same grids (new seeds, lengths or shapes) keeps their mean.
    if (meanSpeedGrids[0] == g[0]->GetSerialNumber() &&
        meanSpeedGrids[1] == g[1]->GetSerialNumber() &&
        meanSpeedGrids[2] == g[2]->GetSerialNumber())
        return meanSpeed;
    // The missing value of the U grid is used to test all three components.
    const float missing = g[0]->missingValue;
    // Summed in double, as adding a very large number of voxels in float would lose the small
    // contributions.
    double sum = 0;
    size_t n = 0;
    forEachVoxel(g, [&](float u, float v, float w) {
        if (u == missing || v == missing || w == missing) return;
        sum += std::sqrt(double(u) * u + double(v) * v + double(w) * w);
        ++n;
    });
    meanSpeed = n ? float(sum / double(n)) : -1.0f;
    // The serial numbers are stored together with the result, so a mean of -1 is remembered too
    // and the voxels are not walked again for the same grids.
    for (int c = 0; c < 3; ++c) meanSpeedGrids[c] = g[c]->GetSerialNumber();
    return meanSpeed;
}

// Turns steadyLines into a batch list for the current view and returns without clearing
// needsRender when there are no lines.
void mGraphicLayerVectorFieldFlow::renderFlowData() {
    if (!steadyLines) return;
    delete drawnLines;
    // The transformation overwrites coordinates, so it works on a clone; steadyLines stays in
    // index space for the next change of view.
    drawnLines = steadyLines->clone();
    const mGraphicVectorFieldFlowParams& p = flowParams;
    transformCoordinates(drawnLines);
    if (p.colorMappedEntity > 0) mapColors(drawnLines, 0);
    calcPeriodicExtents();
    // Shape sizes are given in voxels. cell becomes half the widest voxel edge of the three axes:
    // 40 units over 40 voxels and 10 units over 20 give edges of 1 and 0.5, so cell is 0.5, and a
    // shape diameter of 2 gives a radius of 1.
    float cell = 0;
    for (int a = 0; a < 3; ++a) {
        const double voxels = double(regionMaxVoxel[a] - regionMinVoxel[a]);
        if (voxels > 0)
            cell = std::max(cell, float(std::fabs(domainMax[a] - domainMin[a]) / voxels));
    }
    cell *= 0.5f;
    // Keeps the radius above zero, since the arrowhead size is a multiple of it.
    const float diameter = std::max(p.shapeDiameter, 1e-10f);
    const float r = diameter * cell;
    // Diamonds scale with the voxel, arrowheads with the shaft radius, so a thicker shaft gets a
    // larger head while the diamonds stay the same.
    diamondRadius = p.diamondDiameter * cell;
    arrowheadRadius = p.arrowheadDiameter * r;
    const bool constant = p.colorMappedEntity == 0;
    const int last = drawnLines->pointCapacity - 1;
    // Shapes 1 and 2 share renderPoints, which chooses between strips and points itself. A tube
    // thinner than 0.05 voxels also goes there instead of being given rings.
    if (p.flowShape == 1 || p.flowShape == 2) renderPoints(drawnLines, 0, 0, last, constant);
    else if (p.flowShape == 3) renderArrows(drawnLines, r, p.lighting, 0, last, constant);
    else if (diameter < 0.05f) renderPoints(drawnLines, 0, 0, last, constant);
    else renderTubes(drawnLines, r, p.lighting, 0, last, constant);
    needsRender = false;
}
