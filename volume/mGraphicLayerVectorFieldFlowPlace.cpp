// Flow lines from grid index space to the box or the globe, their colours
// and the wrapping ranges of periodic axes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "map/core/mMapProjection.h"
#include "util/mGlobe.h"
#include "volume/DataMgr.h"
#include "volume/flow/FlowLineData.h"
#include "volume/flow/VaporFlow.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

using OSUFlow::FlowLineData;

namespace {

const float kMetresPerUnit = 6371110.0f;

}  // namespace

// Works in place, so a second call on the same lines would take view coordinates for grid indices.
// It also sets domainMin and domainMax, which calcPeriodicExtents and setupFlowRegion read.
// Without lines or a data manager nothing changes, the domain box included.
void mGraphicLayerVectorFieldFlow::transformCoordinates(FlowLineData* lines) {
    if (!lines || !dataManager) return;
    double space[6];
    dataManager->GetSpaceExtents(space);
    const double west = space[0], south = space[1], bottom = space[2];
    const double east = space[3], north = space[4], top = space[5];
    double step[3];
    const double spans[3] = {east - west, north - south, top - bottom};
    for (int a = 0; a < 3; ++a) {
        // Longitudes 100 to 140 over voxels 0 to 80 give a step of 0.5, so index 10 lies at 105.
        const double voxels = double(regionMaxVoxel[a] - regionMinVoxel[a]);
        step[a] = voxels > 0 ? spans[a] / voxels : 0.0;  // one voxel: everything at its start
    }
    const bool globe = dimension == GRAPHICS_3D_SPHERE;
    const float exaggeration = flowParams.verticalExaggeration;
    auto place = [&](double lon, double lat, double height, float* out) {
        if (globe) {
            geographic2cardisian(float(height) + sphere_radius, float(lon), float(lat), out,
                                 out + 1, out + 2);
            return true;
        }
        float X = 0, Y = 0;
        if (project_world2image(hMP3d, X, Y, 1, float(lon), float(lat)) != 0) return false;
        out[0] = X;
        out[1] = -Y;
        out[2] = float(height) / kMetresPerUnit;
        return std::isfinite(X) && std::isfinite(Y);
    };
    // In the box a line ends where it would cross the projection's cut
    // meridian, opposite its centre: past it the map goes on at its other edge.
    int type = 0, x0 = 0, y0 = 0;
    float centreLon = 0, centreLat = 0, scale = 0;
    const bool cuts = !globe && GetMPParameters(hMP3d, type, x0, y0, centreLon, centreLat, scale);
    // Measures the first longitude eastward from the cut as 0 to 360, then adds the step without
    // wrapping it, so leaving that range at either end means a crossing. With the centre at 110
    // the cut is at 290: going from 289 to 291 gives 359 and 361, which crosses.
    auto crossesCut = [&](double a, double b) {
        double from = std::fmod(a - (centreLon + 180.0), 360.0);
        if (from < 0) from += 360.0;
        const double to = from + (b - a);
        return to < 0.0 || to >= 360.0;
    };
    for (int i = 0; i < lines->lineCount; ++i) {
        const int first = lines->firstSlots[i], count = lines->pointCounts[i];
        // Slots outside the buffer are cut off: first -2 with 5 points leaves slots 0 to 2.
        const int from = std::max(first, 0),
                  to = std::min(first + count - 1, lines->pointCapacity - 1);
        // NAN stands for "no earlier point", so a line's first point never counts as a crossing.
        double previousLon = NAN;
        for (int s = from; s <= to; ++s) {
            float* p = lines->slotPoint(i, s);
            if (p[0] == OSUFlow::kEndMarker) break;
            if (p[0] == OSUFlow::kStationaryMarker) continue;
            const double lon = west + p[0] * step[0], lat = south + p[1] * step[1];
            const double height = (bottom + p[2] * step[2]) * exaggeration;
            const bool cut = cuts && std::isfinite(previousLon) && crossesCut(previousLon, lon);
            previousLon = lon;
            // Slots behind the marker keep their grid indices, so a reader has to stop at the
            // marker as this loop does.
            if (cut || !place(lon, lat, height, p)) {
                p[0] = OSUFlow::kEndMarker;  // a point the projection cannot take ends its line
                break;
            }
        }
    }
    // The domain box in view coordinates, its heights without exaggeration.
    const double midLon = 0.5 * (west + east), midLat = 0.5 * (south + north);
    float corner[3], middle[3];
    if (globe) {
        geographic2cardisian(float(bottom) + sphere_radius, float(west), float(south), corner,
                             corner + 1, corner + 2);
        geographic2cardisian(float(bottom) + sphere_radius, float(midLon), float(midLat), middle,
                             middle + 1, middle + 2);
        domainMin[0] = corner[0], domainMin[1] = corner[1], domainMin[2] = middle[2];
        geographic2cardisian(float(top) + sphere_radius, float(east), float(north), corner,
                             corner + 1, corner + 2);
        geographic2cardisian(float(top) + sphere_radius, float(midLon), float(midLat), middle,
                             middle + 1, middle + 2);
        domainMax[0] = corner[0], domainMax[1] = corner[1], domainMax[2] = middle[2];
    } else {
        // Corners at the poles have no place in most projections: taken at 85 degrees.
        auto clamp = [](double lat) { return float(std::max(-85.0, std::min(85.0, lat))); };
        float X = 0, Y = 0;
        project_world2image(hMP3d, X, Y, 1, float(west), clamp(south));
        domainMin[0] = X, domainMin[1] = -Y, domainMin[2] = float(bottom) / kMetresPerUnit;
        X = Y = 0;
        project_world2image(hMP3d, X, Y, 1, float(east), clamp(north));
        domainMax[0] = X, domainMax[1] = -Y, domainMax[2] = float(top) / kMetresPerUnit;
    }
}

// Colours follow the slot number or the seed, not the position, so slots behind an end marker are
// coloured too.
void mGraphicLayerVectorFieldFlow::mapColors(FlowLineData* lines, int) {
    if (!lines) return;
    const mGraphicVectorFieldFlowParams& p = flowParams;
    std::vector<float> table(256 * 4);
    p.transferFunction.makeColorLookupTable(table.data(), 256);
    const float lo = p.transferFunction.dataMin, hi = p.transferFunction.dataMax;
    // The arrays are allocated once and reused, so lineCount and pointCapacity must not grow while
    // they exist. They start zeroed, which leaves slots outside a line's range transparent black.
    if (!lines->slotColours) {
        lines->slotColours = new float*[lines->lineCount];
        for (int i = 0; i < lines->lineCount; ++i)
            lines->slotColours[i] = new float[4 * lines->pointCapacity]();
    }
    const double seeds = p.seedCount() > 0 ? p.seedCount() : 1.0;
    const double points = p.maxPoints > 0 ? double(p.maxPoints) : 1.0;
    for (int i = 0; i < lines->lineCount; ++i) {
        const int first = lines->firstSlots[i], count = lines->pointCounts[i];
        const int from = std::max(first, 0),
                  to = std::min(first + count - 1, lines->pointCapacity - 1);
        const double seedShare = double(lines->getSeedIndex(i)) / seeds;
        for (int j = from; j <= to; ++j) {
            // Seed 3 of 12 gives 0.25, and so does slot 50 with maxPoints 200. Slots count from
            // the start of the buffer, not from the line's first point.
            const double t = p.colorMappedEntity == 2 ? seedShare : double(j) / points;
            int entry = 0;  // equal ends: the first entry
            // For a range of 0 to 1, t = 0.25 gives entry 64, and t = 1 gives 256, which the clamp
            // brings back to 255. Reversed ends run through the table backwards.
            if (hi != lo) entry = int(std::floor((t - lo) * 256.0 / (double(hi) - lo)));
            entry = std::min(255, std::max(0, entry));
            float* c = lines->slotColours[i] + 4 * j;
            c[0] = table[4 * entry];
            c[1] = table[4 * entry + 1];
            c[2] = table[4 * entry + 2];
            c[3] = p.shapeOpacity;
        }
    }
}

// Needs domainMin and domainMax to be set; wrapPeriodic and mapPeriodicCycle work from the ranges
// stored here.
void mGraphicLayerVectorFieldFlow::calcPeriodicExtents() {
    const bool periodic[3] = {flowParams.periodicX, flowParams.periodicY, flowParams.periodicZ};
    for (int a = 0; a < 3; ++a) {
        const float scale = a == 2 ? flowParams.verticalExaggeration : 1.0f;
        periodicMin[a] = domainMin[a] * scale;
        periodicMax[a] = domainMax[a] * scale;
        const double d = double(regionMaxVoxel[a] - regionMinVoxel[a]);
        // A range of 0 to 9 with d = 10 is lengthened to end at 10. With d = 1 the divisor would
        // be zero, so such an axis keeps its plain range.
        if (periodic[a] && d > 1)
            periodicMax[a] =
                periodicMin[a] + float((domainMax[a] - domainMin[a]) * scale * d / (d - 1));
    }
}

// The range is open at its upper end: a point exactly at periodicMax goes to periodicMin.
bool mGraphicLayerVectorFieldFlow::wrapPeriodic(float* p) const {
    const bool periodic[3] = {flowParams.periodicX, flowParams.periodicY, flowParams.periodicZ};
    bool moved = false;
    for (int a = 0; a < 3; ++a) {
        const float period = periodicMax[a] - periodicMin[a];
        // Written as a negation so that a NaN period is skipped along with an empty or reversed
        // one.
        if (!periodic[a] || !(period > 0)) continue;
        const float before = p[a];
        p[a] = periodicMin[a] + std::fmod(p[a] - periodicMin[a], period);
        // fmod keeps the sign of its first argument: in a range of 0 to 10, -3 stays -3 and needs
        // one period more to become 7.
        if (p[a] < periodicMin[a]) p[a] += period;
        moved = moved || p[a] != before;
    }
    return moved;
}

// Takes off the cycles already known, then shifts by whole periods until the point fits, and
// counts those in cyclesOut. In a range of 0 to 10, 23 with one cycle becomes 13, then 3 with two
// cycles, and the result is true. If cyclesIn already fits, the result is false even though out
// may differ from in. Unlike in wrapPeriodic, a point at the upper end stays there.
bool mGraphicLayerVectorFieldFlow::mapPeriodicCycle(const float* in, float* out,
                                                    const int* cyclesIn, int* cyclesOut) const {
    const bool periodic[3] = {flowParams.periodicX, flowParams.periodicY, flowParams.periodicZ};
    bool shifted = false;
    for (int a = 0; a < 3; ++a) {
        out[a] = in[a];
        cyclesOut[a] = cyclesIn[a];
        const float period = periodicMax[a] - periodicMin[a];
        if (!periodic[a] || !(period > 0)) continue;
        out[a] -= float(cyclesIn[a]) * period;
        // The guard ends the loop for infinite values and for ones so large that subtracting a
        // period no longer changes the float.
        for (int guard = 0; out[a] > periodicMax[a] && guard < 1000000; ++guard) {
            out[a] -= period;
            ++cyclesOut[a];
            shifted = true;
        }
        for (int guard = 0; out[a] < periodicMin[a] && guard < 1000000; ++guard) {
            out[a] += period;
            --cyclesOut[a];
            shifted = true;
        }
    }
    return shifted;
}

// Gives the engine a region moved to the origin, so only the size of the domain box counts.
// domainMin and domainMax must be set before, and the voxel bounds must not be negative, since
// size_t would turn them into huge numbers.
bool mGraphicLayerVectorFieldFlow::setupFlowRegion(int) {
    if (!flowEngine) return false;
    flowEngine->SetPeriodicDimensions(flowParams.periodicX, flowParams.periodicY,
                                      flowParams.periodicZ);
    const size_t lo[3] = {size_t(regionMinVoxel[0]), size_t(regionMinVoxel[1]),
                          size_t(regionMinVoxel[2])};
    const size_t hi[3] = {size_t(regionMaxVoxel[0]), size_t(regionMaxVoxel[1]),
                          size_t(regionMaxVoxel[2])};
    const double extents[6] = {0,
                               0,
                               0,
                               double(domainMax[0] - domainMin[0]),
                               double(domainMax[1] - domainMin[1]),
                               double(domainMax[2] - domainMin[2])};
    flowEngine->SetLocalRegion(0, 0, lo, hi, extents);
    flowEngine->SetLocalRakeRegion(extents);
    return true;
}
