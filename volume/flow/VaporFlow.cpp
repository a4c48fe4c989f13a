/*
 * Turns stored flow settings into seeds and steady stream lines. The setters mainly record values,
 * but setting the local region also derives which axes are completely loaded and how long a period
 * is, and makeRegion reads both later. A request picks a voxel box, fetches up to three component
 * grids and wraps them with a CartesianGrid in a CVectorField that is integrated or sampled. The
 * rake route and the path-line route both build a seed array and end in GenStreamLinesNoRake.
 * Component names, periodic flags, region and steadyTimeStep therefore have to be in place before
 * a request starts.
 */
#include "volume/flow/VaporFlow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "mgral/RegularGrid.h"
#include "volume/DataMgr.h"
#include "volume/flow/FieldLine.h"
#include "volume/flow/Seeding.h"

namespace OSUFlow {

namespace {

// The float closest to 0.01 widened to double, about 0.0099999998, so step sizes differ slightly
// from what the double constant 0.01 would give.
const double kSinglePrecisionHundredth = double(0.01f);
// Only the exact text "0" marks a component as absent; any other string is treated as a name and
// is requested from the manager.
bool named(const std::string& s) { return s != "0"; }

}  // namespace

VaporFlow::VaporFlow(DataMgr* m) : manager(m) {}

// Restores the refinement level, voxel box, scales and random flag only. Component names, periodic
// flags, rake, seed counts, local extents and the time step list keep their last values.
void VaporFlow::Reset() {
    refinementLevel = 0;
    for (int a = 0; a < 3; ++a) regionMinVoxel[a] = regionMaxVoxel[a] = 0;
    fieldScale = sampleSpacing = 1.0;
    steadyFieldScale = steadySampleSpacing = 1.0;
    unsteadyFieldScale = unsteadySampleSpacing = 1.0;
    randomSeeding = false;
}

// A null name is stored as "0", so the component counts as absent and no grid is fetched for it.
void VaporFlow::SetSteadyFieldComponents(const char* x, const char* y, const char* z) {
    steadyComponents[0] = x ? x : "0";
    steadyComponents[1] = y ? y : "0";
    steadyComponents[2] = z ? z : "0";
}

void VaporFlow::SetUnsteadyFieldComponents(const char* x, const char* y, const char* z) {
    unsteadyComponents[0] = x ? x : "0";
    unsteadyComponents[1] = y ? y : "0";
    unsteadyComponents[2] = z ? z : "0";
}

void VaporFlow::SetPriorityField(const char* x, const char* y, const char* z, float min,
                                 float max) {
    priorityComponents[0] = x ? x : "0";
    priorityComponents[1] = y ? y : "0";
    priorityComponents[2] = z ? z : "0";
    priorityMin = min;
    priorityMax = max;
}

void VaporFlow::SetPeriodicDimensions(bool x, bool y, bool z) {
    periodic[0] = x;
    periodic[1] = y;
    periodic[2] = z;
}

// Both voxel corners are inclusive and localExtents holds three minima followed by three maxima.
// Without a manager the values are stored, but fullAxis and periodLength keep what an earlier call
// derived.
void VaporFlow::SetLocalRegion(size_t refinement, int detail, const size_t minVoxel[3],
                               const size_t maxVoxel[3], const double localExtents[6]) {
    refinementLevel = refinement;
    detailLevel = detail;
    for (int a = 0; a < 3; ++a) {
        regionMinVoxel[a] = minVoxel[a];
        regionMaxVoxel[a] = maxVoxel[a];
        localRegionMin[a] = localExtents[a];
        localRegionMax[a] = localExtents[a + 3];
    }
    if (!manager) return;
    const std::vector<double> extents = manager->GetExtents(0);
    size_t dims[3] = {0, 0, 0}, full[3] = {0, 0, 0};
    manager->GetDim(dims, int(refinement));
    manager->GetDim(full, -1);
    for (int a = 0; a < 3; ++a) {
        // An axis counts as full only if the box runs from voxel 0 to the last voxel at this
        // refinement, for example 0 to 63 of 64. makeRegion wraps a periodic axis only then,
        // because a partial box has no data beyond its edge to wrap to.
        fullAxis[a] = minVoxel[a] == 0 && dims[a] > 0 && maxVoxel[a] == dims[a] - 1;
        // The extents span the distance between the first and last voxel, but a period also
        // includes the gap from the last voxel back to the first. Ten voxels over a length of 9
        // give 9 * 10 / 9 = 10. Requiring more than one voxel avoids a division by zero.
        if (extents.size() == 6 && full[a] > 1)
            periodLength[a] =
                float((extents[a + 3] - extents[a]) * double(full[a]) / double(full[a] - 1));
    }
}

void VaporFlow::SetLocalRakeRegion(const double e[6]) {
    for (int a = 0; a < 3; ++a) {
        rakeMin[a] = e[a];
        rakeMax[a] = e[a + 3];
    }
}

void VaporFlow::SetRegularSeedPoints(const double mn[3], const double mx[3],
                                     const size_t counts[3]) {
    for (int a = 0; a < 3; ++a) {
        rakeMin[a] = mn[a];
        rakeMax[a] = mx[a];
        seedCounts[a] = counts[a];
    }
    randomSeeding = false;
}

// The names x, y and z are used only with a nonzero bias. With bias 0 the steady or unsteady
// components are read at the time of this call, so they have to be set before it.
void VaporFlow::SetDistributedSeedPoints(const double mn[3], const double mx[3], int total,
                                         const char* x, const char* y, const char* z, float bias,
                                         int unsteady) {
    for (int a = 0; a < 3; ++a) {
        rakeMin[a] = mn[a];
        rakeMax[a] = mx[a];
    }
    // The whole total goes on the first axis and the others get 1, so the product of the counts,
    // which the generators use, equals the total. A negative total becomes 0, and GenStreamLines
    // then returns false.
    seedCounts[0] = total > 0 ? size_t(total) : 0;
    seedCounts[1] = seedCounts[2] = 1;
    randomSeeding = true;
    seedBias = bias;
    if (bias != 0.0f) {
        seedDistributionComponents[0] = x ? x : "0";
        seedDistributionComponents[1] = y ? y : "0";
        seedDistributionComponents[2] = z ? z : "0";
        return;
    }
    const std::string* names = unsteady ? unsteadyComponents : steadyComponents;
    // The third name is the fallback; the first component that is neither "0" nor empty replaces
    // it. Components "0", "v", "w" give "v", which is then stored for all three axes.
    std::string chosen = names[2];
    for (int a = 0; a < 3; ++a)
        if (named(names[a]) && !names[a].empty()) {
            chosen = names[a];
            break;
        }
    for (std::string& s : seedDistributionComponents) s = chosen;
}

// Keeps the pointer rather than a copy, so the caller's array must stay alive and unchanged during
// later unsteady requests. A null list gets count 0, so no lookup ever dereferences it.
void VaporFlow::SetUnsteadyTimeSteps(const int* steps, size_t count) {
    unsteadyTimeSteps = steps;
    unsteadyTimeStepCount = steps ? count : 0;
}

void VaporFlow::ScaleSteadyTimeStepSizes(double scale, double spacing) {
    steadyFieldScale = scale;
    steadySampleSpacing = spacing;
}

void VaporFlow::ScaleUnsteadyTimeStepSizes(double scale, double spacing) {
    unsteadyFieldScale = scale;
    unsteadySampleSpacing = spacing;
}

// Blends linearly from a coarse step of 4 at accuracy 0 to about 0.01 times the spacing ratio at
// accuracy 1. Spacings 1, 2 and 4 have ratio 0.25, which gives about 0.0025 at accuracy 1. If the
// largest spacing is 0 the ratio is taken as 1, which avoids dividing by zero.
double VaporFlow::getInitStepSize(const double s[3]) const {
    const double mn = std::min({s[0], s[1], s[2]}), mx = std::max({s[0], s[1], s[2]});
    const double ratio = mx != 0.0 ? mn / mx : 1.0;
    return 4.0 * (1.0 - integrationAccuracy) +
           kSinglePrecisionHundredth * integrationAccuracy * ratio;
}

// The same blend with other end points: 10 at accuracy 0 and a quarter of the ratio at accuracy 1,
// so spacings 1, 2 and 4 give 0.0625 there.
double VaporFlow::getMaxStepSize(const double s[3]) const {
    const double mn = std::min({s[0], s[1], s[2]}), mx = std::max({s[0], s[1], s[2]});
    const double ratio = mx != 0.0 ? mn / mx : 1.0;
    return 10.0 * (1.0 - integrationAccuracy) + 0.25 * integrationAccuracy * ratio;
}

// An absent component leaves its output null and is not an error, so three absent names return
// true with three null grids. The first named component without a grid ends the loop with false.
bool VaporFlow::Get3GridData(size_t step, const std::string& x, const std::string& y,
                             const std::string& z, const size_t* minVoxel, const size_t* maxVoxel,
                             RegularGrid** gx, RegularGrid** gy, RegularGrid** gz) {
    RegularGrid** out[3] = {gx, gy, gz};
    const std::string* names[3] = {&x, &y, &z};
    // Cleared before any fetch, so callers may pass uninitialised pointers and can test each one
    // for null afterwards.
    for (RegularGrid** o : out) *o = nullptr;
    for (int c = 0; c < 3; ++c) {
        if (!named(*names[c])) continue;
        *out[c] = manager ? manager->GetGrid(step, *names[c], int(refinementLevel), detailLevel,
                                             minVoxel, maxVoxel, true)
                          : nullptr;
        if (!*out[c]) return false;
    }
    return true;
}

// The caller takes over the returned grid. Null means there is no manager or the step has no
// complete set of six extents. maxVoxel must not be below minVoxel on any axis, since the
// subtraction is unsigned.
CartesianGrid* VaporFlow::makeRegion(size_t step, const size_t* minVoxel, const size_t* maxVoxel) {
    const std::vector<double> extents = manager ? manager->GetExtents(step) : std::vector<double>();
    if (extents.size() < 6) return nullptr;
    int dims[3], corner[3];
    for (int a = 0; a < 3; ++a) {
        // Both corners belong to the box, hence the + 1: voxels 10 to 19 are 10 samples.
        dims[a] = int(maxVoxel[a] - minVoxel[a] + 1);
        corner[a] = int(maxVoxel[a]);
    }
    CartesianGrid* grid =
        new CartesianGrid(dims[0], dims[1], dims[2], periodic[0] && fullAxis[0],
                          periodic[1] && fullAxis[1], periodic[2] && fullAxis[2], corner);
    for (int a = 0; a < 3; ++a) grid->SetPeriodLength(a, periodLength[a]);
    // The local region is stored relative to the domain's minimum corner, so the extents of this
    // step are added back. A domain that starts at 100 with a local minimum of 5 begins at 105.
    VECTOR3 lo(float(extents[0] + localRegionMin[0]), float(extents[1] + localRegionMin[1]),
               float(extents[2] + localRegionMin[2]));
    VECTOR3 hi(float(extents[0] + localRegionMax[0]), float(extents[1] + localRegionMax[1]),
               float(extents[2] + localRegionMax[2]));
    grid->SetRegionExtents(lo, hi);
    return grid;
}

// Starts from the whole region box, which stays the answer when the rake is not wanted or the step
// has no usable extents. Otherwise the rake, moved to absolute coordinates, is passed to the
// manager together with the box.
void VaporFlow::enclosingVoxels(int step, bool useRake, size_t* minVoxel, size_t* maxVoxel) {
    for (int a = 0; a < 3; ++a) {
        minVoxel[a] = regionMinVoxel[a];
        maxVoxel[a] = regionMaxVoxel[a];
    }
    if (!useRake || !manager) return;
    const std::vector<double> extents = manager->GetExtents(size_t(step));
    if (extents.size() < 6) return;
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = extents[a] + rakeMin[a];
        hi[a] = extents[a] + rakeMax[a];
    }
    manager->GetEnclosingRegion(size_t(step), lo, hi, minVoxel, maxVoxel, int(refinementLevel),
                                detailLevel);
}

// Builds a one-step field for point lookups. The caller owns the result and hands its grids back
// with releaseData before deleting it, as prioritizeSeeds does. The unnamed refinement argument is
// ignored; refinementLevel decides.
FieldData* VaporFlow::setupFieldData(const std::string names[3], bool useRake, int, int step,
                                     bool scale) {
    if (!manager) return nullptr;
    size_t minVoxel[3], maxVoxel[3];
    enclosingVoxels(step, useRake, minVoxel, maxVoxel);
    // One-slot arrays on the heap, because they outlive this call inside the returned FieldData.
    // The two failure exits below come before that handover and so free them here.
    RegularGrid** arrays[3] = {new RegularGrid*[1](), new RegularGrid*[1](), new RegularGrid*[1]()};
    if (!Get3GridData(size_t(step), names[0], names[1], names[2], minVoxel, maxVoxel, &arrays[0][0],
                      &arrays[1][0], &arrays[2][0])) {
        for (RegularGrid** a : arrays) delete[] a;
        return nullptr;
    }
    CartesianGrid* region = makeRegion(size_t(step), minVoxel, maxVoxel);
    if (!region) {
        for (RegularGrid** a : arrays) delete[] a;
        return nullptr;
    }
    Solution* solution = new Solution(arrays[0], arrays[1], arrays[2], 1, periodic);
    solution->fieldScale = scale ? float(steadyFieldScale) : 1.0f;
    solution->firstTimeStep = solution->lastTimeStep = step;
    CVectorField* field = new CVectorField(region, solution, 1);
    solution->timeOffset = 0.0f;
    FieldData* data = new FieldData;
    data->setup(field, region, arrays[0], arrays[1], arrays[2], step, periodic);
    return data;
}

// Finds the smallest and largest vector length over the voxels of the box. min and max are written
// only on success; false means a named grid was not available, no component is named, or no voxel
// was counted.
bool VaporFlow::getFieldMagBounds(float* min, float* max, const std::string names[3], bool useRake,
                                  int, int step) {
    if (!manager) return false;
    size_t minVoxel[3], maxVoxel[3];
    enclosingVoxels(step, useRake, minVoxel, maxVoxel);
    RegularGrid* grids[3] = {nullptr, nullptr, nullptr};
    for (int c = 0; c < 3; ++c) {
        if (!named(names[c])) continue;
        grids[c] = manager->GetGrid(size_t(step), names[c], int(refinementLevel), detailLevel,
                                    minVoxel, maxVoxel, true);
        if (!grids[c]) return false;
    }
    // The first component present supplies the loop dimensions and the missing-value test, so a
    // field with only a z component works too.
    int lead = -1;
    for (int c = 0; c < 3 && lead < 0; ++c)
        if (grids[c]) lead = c;
    if (lead < 0) return false;
    int dims[3];
    grids[lead]->GetDimensions(dims);
    double lo = 1e30, hi = -1e30;
    bool counted = false;
    for (int k = 0; k < dims[2]; ++k)
        for (int j = 0; j < dims[1]; ++j)
            for (int i = 0; i < dims[0]; ++i) {
                const float v = grids[lead]->GetGridData(i, j, k);
                if (grids[lead]->hasMissingData && v == grids[lead]->missingValue) continue;
                double sum = 0.0;
                for (int c = 0; c < 3; ++c) {
                    if (!grids[c]) continue;
                    const double w = c == lead ? v : grids[c]->GetGridData(i, j, k);
                    // Absent components add nothing, so values 3 and 4 with the third one absent
                    // give a length of 5.
                    sum += w * w;
                }
                const double m = std::sqrt(sum);
                lo = std::min(lo, m);
                hi = std::max(hi, m);
                counted = true;
            }
    if (!counted) return false;
    *min = float(lo);
    *max = float(hi);
    return true;
}

// Seeds come from the rake, but the lines are integrated at steadyTimeStep, so that field has to
// be set first. lines must not hold more lines than the product of the seed counts, because one
// seed is read per line.
bool VaporFlow::GenStreamLines(size_t step, FlowLineData* lines, unsigned int randomSeed) {
    const size_t n = seedCounts[0] * seedCounts[1] * seedCounts[2];
    if (!lines || n == 0) return false;
    std::vector<float> seeds(3 * n);
    SeedGenerator generator(rakeMin, rakeMax, seedCounts);
    if (randomSeeding) {
        generator.bias = seedBias;
        generator.refinementLevel = int(refinementLevel);
        generator.timeStep = int(steadyTimeStep);
        for (int a = 0; a < 3; ++a) generator.distributionNames[a] = seedDistributionComponents[a];
    }
    if (!generator.GetSeeds(step, this, seeds.data(), randomSeeding, randomSeed, 3)) return false;
    return GenStreamLinesNoRake(lines, seeds.data());
}

// seeds holds one x, y, z triple per line. A null array passes the checks but leaves no seed
// inside, so the call returns false before integrating.
bool VaporFlow::GenStreamLinesNoRake(FlowLineData* lines, const float* seeds) {
    if (!lines || !manager) return false;
    const int n = lines->getNumLines();
    fieldScale = steadyFieldScale;
    sampleSpacing = steadySampleSpacing;
    // Declared ahead of field, so these slots are destroyed after it and the solution's pointers
    // to them stay valid throughout.
    RegularGrid* slots[3][1] = {{nullptr}, {nullptr}, {nullptr}};
    if (!Get3GridData(steadyTimeStep, steadyComponents[0], steadyComponents[1], steadyComponents[2],
                      regionMinVoxel, regionMaxVoxel, &slots[0][0], &slots[1][0], &slots[2][0]))
        return false;
    CartesianGrid* region = makeRegion(steadyTimeStep, regionMinVoxel, regionMaxVoxel);
    if (!region) return false;
    Solution* solution = new Solution(slots[0], slots[1], slots[2], 1, periodic);
    solution->fieldScale = float(fieldScale);
    solution->firstTimeStep = solution->lastTimeStep = int(steadyTimeStep);
    std::unique_ptr<CVectorField> field(new CVectorField(region, solution, 1));
    solution->timeOffset = 0.0f;

    vtCStreamLine integrator(field.get());
    // Each test switches off the opposite direction; 0 matches neither and leaves both untouched.
    if (integrationDirection > 0) integrator.setBackwardTracing(false);
    if (integrationDirection < 0) integrator.setForwardTracing(false);
    integrator.setMaxPoints(lines->pointCapacity);

    int valid = 0, inside = 0;
    for (int i = 0; seeds && i < n; ++i) {
        const float* s = seeds + 3 * i;
        // A marked seed stands for a line without a start point; it counts neither as valid nor as
        // inside.
        if (s[0] == kEndMarker) continue;
        ++valid;
        bool in = true;
        for (int a = 0; a < 3 && in; ++a) {
            // A periodic axis that is completely loaded wraps around, so a position beyond its
            // bounds is still acceptable.
            if (periodic[a] && fullAxis[a]) continue;
            const double lo = region->RegionMin()[a], hi = region->RegionMax()[a];
            in = lo <= double(s[a]) && double(s[a]) <= hi;
        }
        if (in) ++inside;
    }
    if (inside == 0) {
        std::fprintf(stderr, " No seed points are in region at timestep %d", int(steadyTimeStep));
        return false;
    }
    if (inside < valid)
        std::fprintf(stderr, "Only %d of %d seeds are in region\nat timestep %d:", inside, n,
                     int(steadyTimeStep));

    // The full array is passed, marked and outside seeds included, so that seed i keeps belonging
    // to line i.
    integrator.setSeedPoints(seeds, n, float(steadyTimeStep));
    integrator.setSamplingInterval(float(sampleSpacing));
    double spacing[3];
    solution->getMinGridSpacing(0, spacing);
    integrator.setInitialStepSize(getInitStepSize(spacing));
    integrator.setMaxStepSize(getMaxStepSize(spacing));
    const double smallest = std::min({spacing[0], spacing[1], spacing[2]});
    // The cutoff shrinks as a line may hold more points. Smallest spacing 1, sample spacing 1 and
    // capacity 100 give 0.001. Neither the sample spacing nor the capacity may be 0.
    integrator.setStationaryCutoff(float(smallest * 0.1 / (sampleSpacing * lines->pointCapacity)));
    integrator.computeStreamLine(float(steadyTimeStep), lines);
    return true;
}

// Seeds each line from the point its path line has at this step. lines must not hold more lines
// than paths, because the seed array is sized by paths. With prioritize, the finished lines are
// then searched for better path points.
bool VaporFlow::GenStreamLines(size_t step, FlowLineData* lines, PathLineData* paths,
                               bool prioritize) {
    if (!lines || !paths) return false;
    const int n = paths->getNumLines();
    // Prefilled with the marker, so a path line without a point at this step yields a seed that
    // the stream line code passes over.
    std::vector<float> seeds(3 * size_t(std::max(n, 0)), kEndMarker);
    for (int i = 0; i < n; ++i)
        if (const float* p = paths->getPointAtTime(i, float(step)))
            for (int a = 0; a < 3; ++a) seeds[3 * i + a] = p[a];
    GenStreamLinesNoRake(lines, seeds.data());
    return prioritize ? prioritizeSeeds(lines, paths, int(step)) : true;
}

// The result is the product of the configured seed counts, not a number reported by the generator.
// Fixed settings therefore give the same count for every step.
int VaporFlow::GenRakeSeeds(float* seeds, int step, unsigned int randomSeed, int stride) {
    SeedGenerator generator(rakeMin, rakeMax, seedCounts);
    if (randomSeeding) {
        generator.bias = seedBias;
        generator.refinementLevel = int(refinementLevel);
        generator.timeStep = step;
        for (int a = 0; a < 3; ++a) generator.distributionNames[a] = seedDistributionComponents[a];
    }
    generator.GetSeeds(size_t(step), this, seeds, randomSeeding, randomSeed, stride);
    return int(seedCounts[0] * seedCounts[1] * seedCounts[2]);
}

}  // namespace OSUFlow
