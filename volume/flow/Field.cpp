/*
 * Samples a vector field of three component grids at a point and a time. CVectorField tests the
 * region and passes the point to Solution, which turns the time into one or two slots, reads them
 * and blends the results. A slot is read through SharedCells when its three grids have one simple
 * layout, otherwise component by component. SteadyReader copies what it needs from both for fast
 * repeated reads at one time, and FieldData reduces samples to magnitudes. Solution's caches are
 * refreshed even in const calls and are checked against grid pointers and layout stamps.
 */
#include "volume/flow/Field.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "mgral/RegularGrid.h"
#include "volume/flow/Interpolator.h"
#include "volume/flow/SharedCellsRead.h"

namespace OSUFlow {

// ---- Solution

Solution::Solution() : components{nullptr, nullptr, nullptr} { Reset(); }

// Keeps the array pointers as given, so the arrays must outlive the solution. The time range
// starts as 0 to 0: until the caller sets firstTimeStep and lastTimeStep, only t = 0 gets a
// sample.
Solution::Solution(RegularGrid** x, RegularGrid** y, RegularGrid** z, int count,
                   const bool periodic[3])
    : components{x, y, z},
      slotCount(count),
      fieldScale(1.0f),
      firstTimeStep(0),
      lastTimeStep(0),
      slotSpacing(1),
      timeOffset(0.0f),
      userTimes(nullptr),
      timeDirection(1),
      timeScale(1.0f) {
    for (int c = 0; c < 3; ++c)
        if (components[c] && components[c][0] && periodic) components[c][0]->SetPeriodic(periodic);
}

Solution::~Solution() { userTimes = nullptr; }

// The component arrays stay attached; only the slot count, the scales and the time settings go
// back to their defaults.
void Solution::Reset() {
    slotCount = 1;
    fieldScale = 1.0f;
    timeScale = 1.0f;
    firstTimeStep = lastTimeStep = 0;
    slotSpacing = 1;
    timeOffset = 0.0f;
    userTimes = nullptr;
    timeDirection = 1;
}

// Writes into the arrays handed to the constructor, so their holder sees the change too. A
// component without an array is skipped, and a null grid makes its component read 0.
void Solution::SetGrid(int slot, RegularGrid* x, RegularGrid* y, RegularGrid* z,
                       const bool periodic[3]) {
    if (slot < 0 || slot >= slotCount) return;
    RegularGrid* grids[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        if (!components[c]) continue;
        components[c][slot] = grids[c];
        if (grids[c] && periodic) grids[c]->SetPeriodic(periodic);
    }
}

// There is one cached description for all slots, so the returned pointer shows other contents
// after a call for another slot. A caller that needs it longer must copy it, as SteadyReader does.
const SharedCells* Solution::sharedCells(int slot) const {
    if (slot < 0 || slot >= slotCount) return nullptr;
    const RegularGrid* g[3];
    bool taken = true;
    for (int c = 0; c < 3; ++c) {
        g[c] = components[c] ? components[c][slot] : nullptr;
        if (!g[c] || !g[c]->blocks || g[c]->interpolationOrder == 0) return nullptr;
        taken = taken && g[c] == shared.grids[c] && g[c]->GetLayoutStamp() == shared.stamps[c];
    }
    // A negative answer is cached as well, so unsuitable grids are not compared again for each
    // sample.
    if (taken) return shared.usable ? &shared : nullptr;
    SharedCells& s = shared;
    s.usable = true;
    for (int c = 0; c < 3; ++c) {
        s.grids[c] = g[c];
        s.stamps[c] = g[c]->GetLayoutStamp();
        // The exact type is required because a derived grid may sample through a GetValue of its
        // own, which a direct read of the block would bypass.
        s.usable = s.usable && typeid(*g[c]) == typeid(RegularGrid) && g[c]->totalBlocks == 1 &&
                   (c == 0 || g[c]->SameLayout(*g[0]));
    }
    const RegularGrid& l = *g[0];
    for (int a = 0; a < 3; ++a) {
        // The extents may run downwards, so the box is sorted here while start and cell keep the
        // direction.
        s.lo[a] = std::min(l.userExtents[a], l.userExtents[a + 3]);
        s.hi[a] = std::max(l.userExtents[a], l.userExtents[a + 3]);
        s.start[a] = l.userExtents[a];
        s.cell[a] = l.cellSize[a];
        s.unitCell[a] = l.cellSize[a] == 1.0f;
        s.lastCorner[a] = l.lastPosition[a] - l.firstOffset[a];
        s.usable = s.usable && l.cellSize[a] != 0.0f;
    }
    s.stride[0] = 1;
    // The first axis lies closest together in memory. A block of 10 x 20 x 5 has strides 1, 10 and
    // 200, and a first offset of 1 on each axis puts the origin at 211.
    s.stride[1] = l.blockSize[0];
    s.stride[2] = l.blockSize[0] * l.blockSize[1];
    s.origin = l.firstOffset[2] * s.stride[2] + l.firstOffset[1] * s.stride[1] + l.firstOffset[0];
    return s.usable ? &s : nullptr;
}

ComponentValues SharedCells::values() const {
    ComponentValues v;
    for (int c = 0; c < 3; ++c) {
        v.values[c] = grids[c]->blocks[0];
        // NaN equals nothing, so a grid without a missing value never matches one and the reader
        // needs no separate flag.
        v.missing[c] = grids[c]->hasMissingData ? grids[c]->missingValue : NAN;
    }
    v.missing[3] = NAN;
    return v;
}

// The three components when they are plain one-block grids of one layout, trilinear, and the
// point lies inside a cell of eight corners: located once and read together, as readSlot reads
// them one by one. False otherwise.
inline bool Solution::readShared(int slot, const VECTOR3& p, bool zeroIsValue, float out[3],
                                 int* status) const {
    const SharedCells* cells = sharedCells(slot);
    std::uint64_t offset;
    float fraction[3];
    if (!cells || !cells->locate(p, &offset, fraction)) return false;
    *status = cells->read(cells->values(), offset, fraction, zeroIsValue, out);
    return true;
}

// Reads the three components of one slot into out; the result is the status.
// A sample is missing when it equals the missing value of a grid that has
// one, or lies outside the grid. Grids without a missing value take every
// value inside as data, 0 included (calm air is not missing).
int Solution::readSlot(int slot, const VECTOR3& p, bool zeroIsValue, float out[3]) const {
    // An absent component reads 0 and leaves the status valid. A missing one also reads 0 but
    // marks the whole sample as missing, while the other components are still read.
    int status = kSampleValid;
    if (readShared(slot, p, zeroIsValue, out, &status)) return status;
    // The components usually share one layout: the point's cell is found once.
    const RegularGrid* located = nullptr;
    RegularGrid::Cell cell;
    for (int c = 0; c < 3; ++c) {
        out[c] = 0.0f;
        if (!components[c] || slot < 0 || slot >= slotCount) continue;
        const RegularGrid* g = components[c][slot];
        if (!g) continue;
        float v;
        bool inside;
        if (typeid(*g) == typeid(RegularGrid)) {
            // The cell found for an earlier component is reused only when the layouts agree;
            // otherwise the point is located again, and that grid becomes the one to compare with.
            if (!located || !sameLayout(c, *g, *located)) {
                cell = g->Locate(p[0], p[1], p[2]);
                located = g;
            }
            v = g->GetValue(cell);
            inside = cell.inside;
        } else {  // a grid of its own kind samples through its own GetValue
            v = g->GetValue(p[0], p[1], p[2]);
            inside = g->InsideGrid(p[0], p[1], p[2]);
        }
        // This comes before the missing test: with zeroIsValue an exact 0 is accepted even if it
        // equals the grid's missing value or the point is outside.
        if (zeroIsValue && v == 0.0f) {
            out[c] = 0.0f;
            continue;
        }
        bool missing = (g->hasMissingData && v == g->missingValue) || !inside || std::isnan(v);
        if (missing) {
            status = kSampleMissing;
            continue;
        }
        out[c] = v;
    }
    return status;
}

// Remembers the last comparison for each component, since the same pair comes back sample after
// sample. The stamps catch a grid whose layout changed while its address stayed the same.
bool Solution::sameLayout(int component, const RegularGrid& grid,
                          const RegularGrid& located) const {
    LayoutMatch& m = layoutMatches[component];
    if (m.grid != &grid || m.located != &located || m.gridStamp != grid.GetLayoutStamp() ||
        m.locatedStamp != located.GetLayoutStamp())
        m = {&grid, &located, grid.GetLayoutStamp(), located.GetLayoutStamp(),
             grid.SameLayout(located)};
    return m.same;
}

// With timeDirection -1 the time steps run downwards, so firstTimeStep is the larger bound and the
// comparisons swap.
int Solution::getFieldValue(const VECTOR3& p, float t, VECTOR3& out) const {
    if (timeDirection == 1 && (t < firstTimeStep || t > lastTimeStep)) return kSampleOutside;
    if (timeDirection == -1 && (t > firstTimeStep || t < lastTimeStep)) return kSampleOutside;
    float a[3];
    if (slotCount <= 1) {
        int status = readSlot(int(t - firstTimeStep), p, false, a);
        out.Set(a[0] * fieldScale, a[1] * fieldScale, a[2] * fieldScale);
        return status;
    }
    // Time in units of slots, counted from the first step in either direction. From step 0 with
    // spacing 6, t = 15 gives s = 2.5: slots 2 and 3, each weighted one half.
    float s = (t - firstTimeStep) * timeDirection / float(slotSpacing);
    int lower = int(std::floor(s));
    // The last bracket also serves its own end (s = slot count - 1).
    if (lower > slotCount - 2) lower = slotCount - 2;
    if (lower < 0) lower = 0;
    int status = readSlot(lower, p, true, a);
    float scale = fieldScale * timeScale;
    // Exactly on the first slot the second read would have no weight, and its missing data must
    // not spoil the status.
    if (s == 0.0f) {
        out.Set(a[0] * scale, a[1] * scale, a[2] * scale);
        return status;
    }
    float b[3];
    int next = readSlot(lower + 1, p, true, b);
    // One missing slot is enough to mark the blended sample as missing.
    if (next != kSampleValid) status = next;
    float w = s - float(lower);
    out.Set(Lerp(a[0], b[0], w) * scale, Lerp(a[1], b[1], w) * scale, Lerp(a[2], b[2], w) * scale);
    return status;
}

// The first component present answers for all three; without one the spacing stays 1 on each axis.
void Solution::getMinGridSpacing(int slot, double out[3]) const {
    out[0] = out[1] = out[2] = 1.0;
    if (slot < 0 || slot >= slotCount) return;
    for (int c = 0; c < 3; ++c) {
        if (components[c] && components[c][slot]) {
            components[c][slot]->GetMinCellExtents(&out[0], &out[1], &out[2]);
            return;
        }
    }
}

// ---- CVectorField

CVectorField::CVectorField() : grid(nullptr), solution(nullptr), timeSteps(0) {}

CVectorField::CVectorField(CartesianGrid* g, Solution* s, int steps)
    : grid(g), solution(s), timeSteps(steps) {}

// Deletes the region and the solution, but the component arrays and grids behind the solution have
// other owners.
CVectorField::~CVectorField() {
    delete grid;
    delete solution;
}

// Lets go of both objects without deleting them, so the caller must hold its own pointers to them.
void CVectorField::Reset() {
    grid = nullptr;
    solution = nullptr;
    timeSteps = 0;
}

int CVectorField::getFieldValue(VECTOR3& p, float t, VECTOR3& out) {
    if (!grid || !solution || !grid->isInRegion(p)) return kSampleOutside;
    return solution->getFieldValue(p, t, out);
}

void CVectorField::getDimension(int& x, int& y, int& z) {
    x = y = z = 0;
    if (grid) grid->GetDimension(x, y, z);
}

// ---- SteadyReader

void SteadyReader::take(CVectorField* field, float time) {
    // Cleared first, so that each early return below leaves ready() false and sampling goes
    // through the field itself.
    usable = false;
    takenAt = time;
    CartesianGrid* region = field ? field->GetGrid() : nullptr;
    const Solution* solution = field ? field->GetSolution() : nullptr;
    if (!region || !solution || typeid(*region) != typeid(CartesianGrid) || solution->slotCount > 1)
        return;
    const int direction = solution->timeDirection;
    // A time outside the range is not taken; the field then reports the point as outside.
    if (direction == 1 && (time < solution->firstTimeStep || time > solution->lastTimeStep)) return;
    if (direction == -1 && (time > solution->firstTimeStep || time < solution->lastTimeStep))
        return;
    const SharedCells* shared = solution->sharedCells(int(time - solution->firstTimeStep));
    if (!shared) return;
    // A copy, because the solution overwrites its cached description when another slot is asked
    // for. The values, region and scale are also fixed here, so later changes show only after the
    // next take.
    cells = *shared;
    values = cells.values();
    regionMin = region->RegionMin();
    regionMax = region->RegionMax();
    for (int a = 0; a < 3; ++a) periodic[a] = region->IsPeriodic(a);
    fieldScale = solution->fieldScale;
    usable = true;
}

// ---- FieldData

FieldData::FieldData()
    : timeStep(0), vectorField(nullptr), region(nullptr), arrays{nullptr, nullptr, nullptr} {}

// Deleting the vector field also deletes its region and solution. The arrays hold only pointers,
// so the grids they point to survive.
FieldData::~FieldData() {
    delete vectorField;
    for (int c = 0; c < 3; ++c) delete[] arrays[c];
}

// Takes over the field and the three arrays, which the destructor frees. Call it once per object,
// since it overwrites those pointers. Only slot 0 is filled.
void FieldData::setup(CVectorField* field, CartesianGrid* grid, RegularGrid** x, RegularGrid** y,
                      RegularGrid** z, int step, const bool periodic[3]) {
    vectorField = field;
    region = grid;
    arrays[0] = x;
    arrays[1] = y;
    arrays[2] = z;
    timeStep = step;
    if (field && field->GetSolution())
        field->GetSolution()->SetGrid(0, x ? x[0] : nullptr, y ? y[0] : nullptr, z ? z[0] : nullptr,
                                      periodic);
}

// Missing components count as 0 here, so a point with missing data still gets a magnitude.
// getValidFieldMag tells the two apart.
float FieldData::getFieldMag(VECTOR3& p) {
    if (!vectorField || !region || !region->isInRegion(p)) return -1.0f;
    VECTOR3 v;
    if (vectorField->getFieldValue(p, float(timeStep), v) < 0) return -1.0f;
    return v.GetMag();
}

// A magnitude is never negative, so the negative codes cannot be confused with a result.
float FieldData::getValidFieldMag(VECTOR3& p) {
    if (!vectorField || !region || !region->isInRegion(p)) return -1.0f;
    VECTOR3 v;
    int status = vectorField->getFieldValue(p, float(timeStep), v);
    if (status < 0) return float(status);
    if (status == kSampleMissing) return -2.0f;
    return v.GetMag();
}

// Nulling the pointers makes the destructor's delete[] harmless. A solution built on the same
// arrays must not be sampled after this.
void FieldData::releaseData(DataMgr*) {
    for (int c = 0; c < 3; ++c) {
        delete[] arrays[c];
        arrays[c] = nullptr;
    }
}

}  // namespace OSUFlow
