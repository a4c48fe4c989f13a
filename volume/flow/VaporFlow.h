/*
 * Declares a facade that keeps its settings between requests, so a caller configures components,
 * periodic flags, region and seeding once and can then ask for lines repeatedly. Steady requests
 * read steadyTimeStep and integrationDirection, which callers set directly. Unsteady requests take
 * their start and end as arguments and look both up in the list given to SetUnsteadyTimeSteps. The
 * results go into line stores that the caller passes in.
 */
#ifndef VOLUME_FLOW_VAPORFLOW_H
#define VOLUME_FLOW_VAPORFLOW_H

#include <cstddef>
#include <string>

#include "volume/flow/Field.h"
#include "volume/flow/FlowLineData.h"

class RegularGrid;

namespace OSUFlow {

// Declared inside OSUFlow, whereas RegularGrid above is a global type; moving either declaration
// would name a different class.
class DataMgr;

// The one object through which a layer gets flow lines from three model
// fields. Each request fetches its grids from the data manager, builds its
// own sampling objects and destroys them before it returns. A component
// named "0" is absent and reads 0. Rake and local region are relative to
// the domain's minimum corner.
class VaporFlow {
  public:
    // The manager is used but not owned: the destructor leaves it alone, so it must outlive this
    // object.
    explicit VaporFlow(DataMgr* manager);
    ~VaporFlow() {}

    void Reset();
    void SetSteadyFieldComponents(const char* x, const char* y, const char* z);
    void SetUnsteadyFieldComponents(const char* x, const char* y, const char* z);
    void SetPriorityField(const char* x, const char* y, const char* z, float min, float max);
    void SetPeriodicDimensions(bool x, bool y, bool z);
    void SetLocalRegion(size_t refinement, int detail, const size_t minVoxel[3],
                        const size_t maxVoxel[3], const double localExtents[6]);
    void SetLocalRakeRegion(const double extents[6]);
    void SetRegularSeedPoints(const double min[3], const double max[3], const size_t counts[3]);
    void SetDistributedSeedPoints(const double min[3], const double max[3], int totalSeeds,
                                  const char* x, const char* y, const char* z, float bias,
                                  int unsteady);
    void SetUnsteadyTimeSteps(const int* steps, size_t count);
    void ScaleSteadyTimeStepSizes(double fieldScale, double sampleSpacing);
    void ScaleUnsteadyTimeStepSizes(double fieldScale, double sampleSpacing);

    double getInitStepSize(const double spacing[3]) const;
    double getMaxStepSize(const double spacing[3]) const;

    bool GenStreamLines(size_t timeStep, FlowLineData* lines, unsigned int randomSeed);
    bool GenStreamLinesNoRake(FlowLineData* lines, const float* seeds);
    bool GenStreamLines(size_t timeStep, FlowLineData* lines, PathLineData* paths, bool prioritize);
    int GenRakeSeeds(float* seeds, int timeStep, unsigned int randomSeed, int stride);
    bool prioritizeSeeds(FlowLineData* lines, PathLineData* paths, int timeStep);
    // Both times must be in the unsteady list and differ; an end before the start traces backward
    // in time.
    bool ExtendPathLines(PathLineData* paths, int startTime, int endTime, bool omitExitPoints);
    // perTimeStep is indexed by time step number, not by position in the unsteady list, so
    // startTime must be at least 0 and below storeCount.
    bool AdvectFieldLines(FlowLineData** perTimeStep, size_t storeCount, int startTime, int endTime,
                          int maxSamples);

    bool Get3GridData(size_t timeStep, const std::string& x, const std::string& y,
                      const std::string& z, const size_t* minVoxel, const size_t* maxVoxel,
                      RegularGrid** gx, RegularGrid** gy, RegularGrid** gz);
    FieldData* setupFieldData(const std::string names[3], bool useRake, int refinement,
                              int timeStep, bool scale);
    bool getFieldMagBounds(float* min, float* max, const std::string names[3], bool useRake,
                           int refinement, int timeStep);

    DataMgr* dataManager() const { return manager; }
    const std::string& seedDistributionName(int axis) const {
        return seedDistributionComponents[axis];
    }

    float integrationAccuracy = 0.0f;  // 0 ... 1
    size_t steadyTimeStep = 0;
    int integrationDirection = 0;  // > 0 forward only, < 0 backward only, 0 both

  private:
    CartesianGrid* makeRegion(size_t timeStep, const size_t* minVoxel, const size_t* maxVoxel);
    void enclosingVoxels(int timeStep, bool useRake, size_t* minVoxel, size_t* maxVoxel);
    // Index of t in the unsteady list, or -1 if it is not listed.
    int timeStepPosition(int t) const;

    // Working values: GenStreamLinesNoRake loads both from the steady pair, while ExtendPathLines
    // loads only sampleSpacing, from the unsteady pair.
    double fieldScale = 1.0, sampleSpacing = 1.0;
    double steadyFieldScale = 1.0, steadySampleSpacing = 1.0;
    // The unsteady spacing is a rate, inverted before use: 4 gives a sampling interval of 0.25, so
    // it must not be 0. The steady one is passed on as the interval itself.
    double unsteadyFieldScale = 1.0, unsteadySampleSpacing = 1.0;
    // Borrowed from the caller and never freed here.
    const int* unsteadyTimeSteps = nullptr;
    size_t unsteadyTimeStepCount = 0;
    double rakeMin[3] = {0, 0, 0}, rakeMax[3] = {0, 0, 0};
    size_t seedCounts[3] = {0, 0, 0};
    bool periodic[3] = {false, false, false};
    // Derived by SetLocalRegion; together with periodic it decides whether an axis wraps.
    bool fullAxis[3] = {false, false, false};
    bool randomSeeding = false;
    DataMgr* manager;
    std::string steadyComponents[3], unsteadyComponents[3], priorityComponents[3],
        seedDistributionComponents[3];
    size_t refinementLevel = 0;
    int detailLevel = 0;
    size_t regionMinVoxel[3] = {0, 0, 0}, regionMaxVoxel[3] = {0, 0, 0};
    double localRegionMin[3] = {0, 0, 0}, localRegionMax[3] = {0, 0, 0};
    float periodLength[3] = {0, 0, 0};
    // priorityMin is a factor on the magnitude at the seed, while priorityMax is an absolute
    // magnitude.
    float priorityMin = 0.0f, priorityMax = 1e30f;
    float seedBias = 0.0f;
};

}  // namespace OSUFlow

#endif
