#include "volume/flow/Field.h"

#include <cmath>
#include <typeinfo>

#include "mgral/RegularGrid.h"
#include "volume/flow/Interpolator.h"

namespace OSUFlow {

// ---- Solution

Solution::Solution() : components{nullptr, nullptr, nullptr} { Reset(); }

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

// Reads the three components of one slot into out; the result is the status.
// A sample is missing when it equals the missing value of a grid that has
// one, or lies outside the grid. Grids without a missing value take every
// value inside as data, 0 included (calm air is not missing).
namespace {

// Trilinear in a cell all of whose corners lie at base (x fastest), as RegularGrid weighs
// them; the grid's missing value when a corner is missing.
float trilinear(const RegularGrid& g, const float* base, RegularGrid::size_type strideY,
                RegularGrid::size_type strideZ, const float* f) {
    const float *v00 = base, *v01 = base + strideY, *v10 = base + strideZ,
                *v11 = base + strideZ + strideY;
    if (g.hasMissingData) {
        const float m = g.missingValue;
        if (v00[0] == m || v00[1] == m || v01[0] == m || v01[1] == m || v10[0] == m ||
            v10[1] == m || v11[0] == m || v11[1] == m)
            return m;
    }
    const float a0 = v00[0] + (v00[1] - v00[0]) * f[0];
    const float b0 = v01[0] + (v01[1] - v01[0]) * f[0];
    const float c0 = a0 + (b0 - a0) * f[1];
    const float a1 = v10[0] + (v10[1] - v10[0]) * f[0];
    const float b1 = v11[0] + (v11[1] - v11[0]) * f[0];
    const float c1 = a1 + (b1 - a1) * f[1];
    return c0 + (c1 - c0) * f[2];
}

// The cell of a one-block grid that holds p when all eight of its corners weigh (no fraction
// 0): where its first corner lies in the block and the fractions, worked out as
// RegularGrid::Locate does (inside, a coordinate's count of cells is not negative, so
// truncating it is its floor). False for any other point.
bool locateInterior(const RegularGrid& g, const VECTOR3& p, RegularGrid::size_type* offset,
                    float fraction[3]) {
    RegularGrid::size_type index[3];
    for (int a = 0; a < 3; ++a) {
        const float lo = g.userExtents[a], hi = g.userExtents[a + 3], c = p[a], d = g.cellSize[a];
        if (!(lo <= hi ? c >= lo && c <= hi : c >= hi && c <= lo) || d == 0.0f) return false;
        const float from = c - lo;
        index[a] = RegularGrid::size_type(from / d);
        fraction[a] = (from - float(index[a]) * d) / d;
        if (fraction[a] == 0.0f || index[a] + 1 > g.lastPosition[a] - g.firstOffset[a])
            return false;
    }
    *offset = ((index[2] + g.firstOffset[2]) * g.blockSize[1] + index[1] + g.firstOffset[1]) *
                  g.blockSize[0] +
              index[0] + g.firstOffset[0];
    return true;
}

}  // namespace

// The three components when they are plain one-block grids of one layout, trilinear, and the
// point lies inside a cell of eight corners: located once and read together, as readSlot reads
// them one by one. False otherwise.
bool Solution::readShared(int slot, const VECTOR3& p, bool zeroIsValue, float out[3],
                          int* status) const {
    if (slot < 0 || slot >= slotCount) return false;
    const RegularGrid* g[3];
    for (int c = 0; c < 3; ++c) {
        g[c] = components[c] ? components[c][slot] : nullptr;
        if (!g[c] || typeid(*g[c]) != typeid(RegularGrid) || g[c]->totalBlocks != 1 ||
            !g[c]->blocks || g[c]->interpolationOrder == 0)
            return false;
        if (c > 0 && !sameLayout(c, *g[c], *g[0])) return false;
    }
    RegularGrid::size_type offset;
    float fraction[3];
    if (!locateInterior(*g[0], p, &offset, fraction)) return false;
    const RegularGrid::size_type strideY = g[0]->blockSize[0],
                                 strideZ = strideY * g[0]->blockSize[1];
    *status = kSampleValid;
    for (int c = 0; c < 3; ++c) {
        const float v = trilinear(*g[c], g[c]->blocks[0] + offset, strideY, strideZ, fraction);
        out[c] = 0.0f;
        if (zeroIsValue && v == 0.0f) continue;
        if ((g[c]->hasMissingData && v == g[c]->missingValue) || std::isnan(v)) {
            *status = kSampleMissing;
            continue;
        }
        out[c] = v;
    }
    return true;
}

int Solution::readSlot(int slot, const VECTOR3& p, bool zeroIsValue, float out[3]) const {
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

bool Solution::sameLayout(int component, const RegularGrid& grid,
                          const RegularGrid& located) const {
    LayoutMatch& m = layoutMatches[component];
    if (m.grid != &grid || m.located != &located || m.gridStamp != grid.GetLayoutStamp() ||
        m.locatedStamp != located.GetLayoutStamp())
        m = {&grid, &located, grid.GetLayoutStamp(), located.GetLayoutStamp(),
             grid.SameLayout(located)};
    return m.same;
}

int Solution::getFieldValue(const VECTOR3& p, float t, VECTOR3& out) const {
    if (timeDirection == 1 && (t < firstTimeStep || t > lastTimeStep)) return kSampleOutside;
    if (timeDirection == -1 && (t > firstTimeStep || t < lastTimeStep)) return kSampleOutside;
    float a[3];
    if (slotCount <= 1) {
        int status = readSlot(int(t - firstTimeStep), p, false, a);
        out.Set(a[0] * fieldScale, a[1] * fieldScale, a[2] * fieldScale);
        return status;
    }
    float s = (t - firstTimeStep) * timeDirection / float(slotSpacing);
    int lower = int(std::floor(s));
    // The last bracket also serves its own end (s = slot count - 1).
    if (lower > slotCount - 2) lower = slotCount - 2;
    if (lower < 0) lower = 0;
    int status = readSlot(lower, p, true, a);
    float scale = fieldScale * timeScale;
    if (s == 0.0f) {
        out.Set(a[0] * scale, a[1] * scale, a[2] * scale);
        return status;
    }
    float b[3];
    int next = readSlot(lower + 1, p, true, b);
    if (next != kSampleValid) status = next;
    float w = s - float(lower);
    out.Set(Lerp(a[0], b[0], w) * scale, Lerp(a[1], b[1], w) * scale, Lerp(a[2], b[2], w) * scale);
    return status;
}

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

CVectorField::~CVectorField() {
    delete grid;
    delete solution;
}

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

// ---- FieldData

FieldData::FieldData()
    : timeStep(0), vectorField(nullptr), region(nullptr), arrays{nullptr, nullptr, nullptr} {}

FieldData::~FieldData() {
    delete vectorField;
    for (int c = 0; c < 3; ++c) delete[] arrays[c];
}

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

float FieldData::getFieldMag(VECTOR3& p) {
    if (!vectorField || !region || !region->isInRegion(p)) return -1.0f;
    VECTOR3 v;
    if (vectorField->getFieldValue(p, float(timeStep), v) < 0) return -1.0f;
    return v.GetMag();
}

float FieldData::getValidFieldMag(VECTOR3& p) {
    if (!vectorField || !region || !region->isInRegion(p)) return -1.0f;
    VECTOR3 v;
    int status = vectorField->getFieldValue(p, float(timeStep), v);
    if (status < 0) return float(status);
    if (status == kSampleMissing) return -2.0f;
    return v.GetMag();
}

void FieldData::releaseData(DataMgr*) {
    for (int c = 0; c < 3; ++c) {
        delete[] arrays[c];
        arrays[c] = nullptr;
    }
}

}  // namespace OSUFlow
