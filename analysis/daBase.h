#pragma once
// Common base of the objective-analysis schemes: grid geometry, station columns bound from
// the driver's station table, great-circle distances, the quality control of stations
// against their neighbours and three grid smoothers.
#include <vector>

#include "analysis/tagDAPARAM.h"

class daBase {
  public:
    enum ExtremumKind { EXTREMUM_MINIMUM = 0, EXTREMUM_MAXIMUM = 1 };
    struct Extremum {
        int station;  // index into the station columns
        ExtremumKind kind;
    };

    daBase() = default;
    virtual ~daBase();
    daBase(const daBase&) = delete;
    daBase& operator=(const daBase&) = delete;

    // Returns a new malloc'ed nx x ny grid (row-major, row 0 at lat0, column 0 at lon0) or null.
    // Column codes: 1 station number, 2 lon, 3 lat, 4 value, 5 wind direction, 6 wind speed
    // (other codes: absent row). Grid code 11: the first guess.
    virtual double* assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1,
                               int n, double undef, int* column_codes, double* station_table,
                               int* grid_codes, double* grids, tagDAPARAM* param) = 0;
    virtual void qualityControl(unsigned short* accepted, int n, tagDAPARAM* param);
    virtual void boxSmooth(double* grid, int nx, int ny, int width);
    virtual void gaussSmooth(double* grid, int nx, int ny, double sigma);
    // Multilevel B-spline smoothing in place; type 2 adds the least-squares relaxation.
    // False (grid untouched) when the grid is too small or the fit fails.
    virtual bool splineSmooth(double* grid, int nx, int ny, int levels, int type);

    double* initDataPointers(int n, int* column_codes, double* table, int grid_points,
                             int* grid_codes, double* grids);
    static double sphereDist(double lon1, double lat1, double lon2, double lat2);     // degrees
    static double sphereDistSqr(double lon1, double lat1, double lon2, double lat2);  // degrees^2

    // Station numbers always rejected at surface levels (none unless set).
    void setRejectedSurfaceStations(const std::vector<int>& numbers) { rejectedSurface_ = numbers; }
    const std::vector<Extremum>& extrema() const { return extrema_; }

  protected:
    // Stores the geometry; false with one message line when it cannot carry a grid.
    bool setGeometry(const char* who, int nx, int ny, double lon0, double lon1, double lat0,
                     double lat1);

    int nx_ = 0, ny_ = 0;
    double lon0_ = 0, lon1_ = 0, lat0_ = 0, lat1_ = 0;
    int n_ = 0;
    double* stationNumbers_ = nullptr;
    double* lons_ = nullptr;
    double* lats_ = nullptr;
    double* values_ = nullptr;
    double* windDirections_ = nullptr;
    double* windSpeeds_ = nullptr;
    double* firstGuess_ = nullptr;
    std::vector<Extremum> extrema_;
    std::vector<int> rejectedSurface_;
};
