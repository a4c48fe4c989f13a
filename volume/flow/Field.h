#ifndef VOLUME_FLOW_FIELD_H
#define VOLUME_FLOW_FIELD_H

#include <cstdint>

#include "volume/flow/Grid.h"
#include "volume/flow/VectorMatrix.h"

class RegularGrid;

namespace OSUFlow {

// Sample statuses.
const int kSampleValid = 1;
const int kSampleMissing = 2;  // a component hit missing data and reads 0
const int kSampleOutside = -1;

// The values of three components of one layout and their missing values (NaN for a grid that
// has none), as a read needs them.
struct ComponentValues {
    const float* values[3];
    float missing[4];  // the last one unused
};

// Where the three components of one slot lie when they are plain one-block trilinear grids of
// one layout, and how a point finds its cell in them.
struct SharedCells {
    const RegularGrid* grids[3] = {nullptr, nullptr, nullptr};
    std::uint64_t stamps[3] = {0, 0, 0};  // the grids' layout stamps when taken
    bool usable = false;
    float lo[3], hi[3];               // the box the extents span, either way round
    float start[3], cell[3];          // the first extent and the signed cell size
    bool unitCell[3];                 // a cell of size 1: its index and fraction need no division
    std::uint64_t lastCorner[3];      // the last index a cell may start at, plus one
    std::uint64_t origin, stride[3];  // the block offset of index (0, 0, 0) and per axis

    // The cell that holds p when all eight of its corners weigh; false for any other point.
    // This and read are inline, in SharedCellsRead.h.
    bool locate(const VECTOR3& p, std::uint64_t* offset, float fraction[3]) const;
    // The values and missing values of the grids now.
    ComponentValues values() const;
    // The three components in that cell, as Solution reads a slot; the result is the status.
    int read(const ComponentValues& v, std::uint64_t offset, const float fraction[3],
             bool zeroIsValue, float out[3]) const;
};

// Three component grids per time slot, sampled, scaled and interpolated in
// time. Neither the arrays nor the grids are owned; an absent array or grid
// reads 0.
class Solution {
  public:
    Solution();
    Solution(RegularGrid** x, RegularGrid** y, RegularGrid** z, int slotCount,
             const bool periodic[3]);
    ~Solution();

    void Reset();
    void SetGrid(int slot, RegularGrid* x, RegularGrid* y, RegularGrid* z, const bool periodic[3]);
    int getFieldValue(const VECTOR3& p, float t, VECTOR3& out) const;
    bool isTimeVarying() const { return slotCount > 1; }
    void getMinGridSpacing(int slot, double out[3]) const;
    // The shared cells of a slot, taken again when a grid or its layout changed; null unless
    // the three components are plain one-block trilinear grids of one layout with cells on
    // every axis.
    const SharedCells* sharedCells(int slot) const;

    RegularGrid** components[3];
    int slotCount;
    float fieldScale;
    int firstTimeStep, lastTimeStep;
    int slotSpacing;
    float timeOffset;        // written by the unsteady drivers only
    const float* userTimes;  // not owned, not read by the sampling
    int timeDirection;
    float timeScale;

  private:
    int readSlot(int slot, const VECTOR3& p, bool zeroIsValue, float out[3]) const;
    bool readShared(int slot, const VECTOR3& p, bool zeroIsValue, float out[3], int* status) const;
    bool sameLayout(int component, const RegularGrid& grid, const RegularGrid& located) const;

    // The last layout comparison of components 1 and 2 with the grid located in: the grids and
    // their layout stamps, and the answer.
    struct LayoutMatch {
        const RegularGrid *grid = nullptr, *located = nullptr;
        std::uint64_t gridStamp = 0, locatedStamp = 0;
        bool same = false;
    };
    mutable LayoutMatch layoutMatches[3];
    mutable SharedCells shared;
};

// The region and the solution together; owns both.
class CVectorField {
  public:
    CVectorField();
    CVectorField(CartesianGrid* grid, Solution* solution, int timeSteps);
    ~CVectorField();
    CVectorField(const CVectorField&) = delete;
    CVectorField& operator=(const CVectorField&) = delete;

    void Reset();
    int getFieldValue(VECTOR3& p, float t, VECTOR3& out);
    bool isTimeVarying() const { return timeSteps > 1; }
    void getDimension(int& x, int& y, int& z);
    int at_comp(int /*i*/, int /*j*/, int /*k*/, float /*t*/, VECTOR3& /*out*/) const { return 1; }

    CartesianGrid* GetGrid() { return grid; }
    Solution* GetSolution() { return solution; }
    int GetTimeSteps() const { return timeSteps; }

  private:
    CartesianGrid* grid;
    Solution* solution;
    int timeSteps;
};

// A steady vector field read the quick way while lines are traced: where the region is a
// CartesianGrid and the one slot's three components share their cells, the region test, the
// cell and the three reads take one call. Taken for one time at the start of a line: the
// grids do not change while it is in use.
class SteadyReader {
  public:
    void take(CVectorField* field, float time);
    bool ready(float time) const { return usable && time == takenAt; }
    // The field's answer at p, as CVectorField::getFieldValue gives it, or status 0 where the
    // field must answer itself (on a grid plane, in the last cell, outside the grids). Inline
    // (SharedCellsRead.h) and given back by value, so that a sample stays in registers.
    struct Reading {
        VECTOR3 value;
        int status;
    };
    Reading read(const VECTOR3& p) const;

  private:
    bool usable = false;
    float takenAt = 0.0f;
    VECTOR3 regionMin, regionMax;
    bool periodic[3] = {false, false, false};
    float fieldScale = 1.0f;
    SharedCells cells;
    ComponentValues values;
};

class DataMgr;

// A vector field turned into magnitudes, for seeding and priorities. Owns the
// vector field and the component arrays, not the grids.
class FieldData {
  public:
    FieldData();
    ~FieldData();
    FieldData(const FieldData&) = delete;
    FieldData& operator=(const FieldData&) = delete;

    void setup(CVectorField* field, CartesianGrid* grid, RegularGrid** x, RegularGrid** y,
               RegularGrid** z, int timeStep, const bool periodic[3]);
    float getFieldMag(VECTOR3& p);       // -1 outside
    float getValidFieldMag(VECTOR3& p);  // -1 outside, -2 on missing data
    void releaseData(DataMgr* manager);  // the grids stay with the manager

    CVectorField* field() { return vectorField; }

  private:
    int timeStep;
    CVectorField* vectorField;
    CartesianGrid* region;
    RegularGrid** arrays[3];
};

}  // namespace OSUFlow

#endif
