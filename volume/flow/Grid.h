/*
 * Declares the region test and cell size queries for flow lines behind an abstract interface, with
 * a box as the implementation. The box is built from dimensions and periodic flags, while its
 * bounds and period lengths arrive through setters afterwards.
 */
#ifndef VOLUME_FLOW_GRID_H
#define VOLUME_FLOW_GRID_H

#include "volume/flow/VectorMatrix.h"

namespace OSUFlow {

// The region in which lines may run.
class Grid {
  public:
    virtual void Reset() = 0;
    virtual void GetDimension(int& x, int& y, int& z) = 0;
    virtual ~Grid() {}
    virtual bool at_phys(VECTOR3& p) = 0;
    virtual void SetRegionExtents(VECTOR3& min, VECTOR3& max) = 0;
    virtual bool isInRegion(VECTOR3& p) = 0;
    virtual float GetMinCellVolume() = 0;
    virtual void GetMinGridSpacing(float* spacing) = 0;
};

// An axis-aligned box over a voxel region; periodic axes are not bounded.
class CartesianGrid : public Grid {
  public:
    CartesianGrid();
    CartesianGrid(int nx, int ny, int nz, bool periodicX, bool periodicY, bool periodicZ,
                  const int voxelCorner[3]);

    void Reset() override;
    void GetDimension(int& x, int& y, int& z) override;
    // A box needs no separate physical test, so a change to isInRegion changes this answer too.
    bool at_phys(VECTOR3& p) override { return isInRegion(p); }
    void SetRegionExtents(VECTOR3& min, VECTOR3& max) override;
    bool isInRegion(VECTOR3& p) override;
    float GetMinCellVolume() override;  // a length: the cube root of the cell volume
    void GetMinGridSpacing(float* spacing) override;

    // The axis must be 0 to 2, as nothing checks it. The length is only stored for callers to
    // read: isInRegion neither uses it nor wraps points.
    void SetPeriodLength(int axis, float length) { periodLength[axis] = length; }
    float GetPeriodLength(int axis) const { return periodLength[axis]; }
    bool IsPeriodic(int axis) const { return periodic[axis]; }
    const VECTOR3& RegionMin() const { return regionMin; }
    const VECTOR3& RegionMax() const { return regionMax; }

  private:
    int dimensions[3];
    int voxelCorner[3];
    VECTOR3 regionMin, regionMax;
    bool periodic[3];
    float periodLength[3];
};

}  // namespace OSUFlow

#endif
