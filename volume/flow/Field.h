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
