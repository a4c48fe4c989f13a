#ifndef VOLUME_DATAMGR_H
#define VOLUME_DATAMGR_H

#include <cstddef>
#include <string>
#include <vector>

#include "data/UniversalModel.h"

class RegularGrid;

namespace OSUFlow {

struct GridWindow;

// The flow library's field data: the U, V and W components of one time,
// cropped to a horizontal rake and turned into grids in index coordinates
// (fractional column, row and level; row 0 south, level 0 the bottom).
// Only the levels that all present components share are used.
class DataMgr {
  public:
    DataMgr();
    virtual ~DataMgr();
    DataMgr(const DataMgr&) = delete;
    DataMgr& operator=(const DataMgr&) = delete;

    // rake: west, east, first latitude, last latitude (degrees).
    void SetVectorFieldData(const tagUniversalModelTemporalData& u,
                            const tagUniversalModelTemporalData& v,
                            const tagUniversalModelTemporalData& w, const double* rake,
                            int levelType);
    void RemakeGrid(const double* rake, int levelType);
    tagUniversalModelTemporalData* GetVectorFieldData(const std::string& name);

    virtual std::vector<double> GetExtents(size_t timeStep);
    virtual void GetSpaceExtents(double* out) const;  // west, south, bottom m, east, north, top m
    virtual void GetDim(size_t* dims, int level) const;
    virtual RegularGrid* GetGrid(size_t timeStep, const std::string& name, int level, int detail,
                                 const size_t* minVoxel, const size_t* maxVoxel, bool flag);
    virtual double GetTSUserTime(size_t /*timeStep*/) const { return 0.0; }
    virtual void GetEnclosingRegion(size_t timeStep, const double* minUser, const double* maxUser,
                                    size_t* minVoxel, size_t* maxVoxel, int level, int detail);

    tagUniversalModelTemporalData uData, vData, wData;
    RegularGrid* grids[3];
    // The built grids' geographic box: their first and last points.
    double west = 0, south = 0, bottomHeight = 0;
    double east = 0, north = 0, topHeight = 0;

  private:
    void destroyGrids();
    bool placeWindow(const micaps_data4& grid, const GridWindow& window);
    RegularGrid* firstGrid() const;
};

}  // namespace OSUFlow

#endif
