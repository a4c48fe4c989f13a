#ifndef VOLUME_MGRAPHICLAYERVECTORFIELDFLOW_H
#define VOLUME_MGRAPHICLAYERVECTORFIELDFLOW_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "data/UniversalModel.h"
#include "graphics/mGraphicLayer.h"
#include "layers/model/mModelSubLayer.h"
#include "volume/mGraphicVectorFieldFlowParams.h"

struct mVertexData;

namespace OSUFlow {
class DataMgr;
class VaporFlow;
class FlowLineData;
class PathLineData;
}  // namespace OSUFlow

// Steady flow lines through one time of a three-component wind (U, V, W on
// shared levels), drawn in the box and on the globe as tubes, curves,
// points or arrows. Lines are integrated in the grid's index space, then
// placed at their longitude, latitude and height in the current 3D view and
// recorded into one batch list. Nothing is drawn on the flat map.
class mGraphicLayerVectorFieldFlow : public mGraphicLayer, public mModelSubLayer {
  public:
    explicit mGraphicLayerVectorFieldFlow(const char* name);
    ~mGraphicLayerVectorFieldFlow() override;

    void Draw() override;
    void OnProjChange() override;
    void OnDimensionChanged() override;
    void GenBatchList() override;
    unsigned int color() const override;
    std::string name() const override;

    void setVectorFieldData(const tagUniversalModelTemporalData& u,
                            const tagUniversalModelTemporalData& v,
                            const tagUniversalModelTemporalData& w) override;
    void setFlowParam(const mGraphicVectorFieldFlowParams& p);
    void set_field_source(const int* common_indices, int count, int level_type) override;
    int field_source(int* common_indices) const override;
    // The flow settings, the three component indices and the level type.
    bool read_settings_block(std::istream& in) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 123

    bool buildFlowData();
    OSUFlow::FlowLineData* generateSteadyFieldLines(OSUFlow::FlowLineData* lines,
                                                    OSUFlow::PathLineData* paths, int timeStep);
    float getAvgVectorMag(int timeStep);
    void renderFlowData();
    void transformCoordinates(OSUFlow::FlowLineData* lines);
    void mapColors(OSUFlow::FlowLineData* lines, int timeStep = 0);
    void calcPeriodicExtents();
    bool setupFlowRegion(int timeStep);
    bool mapPeriodicCycle(const float* in, float* out, const int* cyclesIn, int* cyclesOut) const;

    // Geometry of the transformed lines, each into a new batch list kept in flowList.
    void renderPoints(OSUFlow::FlowLineData* lines, float unused, int firstSlot, int lastSlot,
                      bool constantColour);
    void renderCurves(OSUFlow::FlowLineData* lines, float size, bool lighting, int firstSlot,
                      int lastSlot, bool constantColour);
    void renderTubes(OSUFlow::FlowLineData* lines, float radius, bool lighting, int firstSlot,
                     int lastSlot, bool constantColour);
    void renderArrows(OSUFlow::FlowLineData* lines, float radius, bool lighting, int firstSlot,
                      int lastSlot, bool constantColour);
    void renderStationary(const float* point, bool lighting, bool constantColour);
    void makeRing(mVertexData* vertices, unsigned* count, const float* colour, const float* centre,
                  const float* up, const float* side, float radius, bool constantColour);
    void makeArrow(mVertexData* vertices, unsigned* count, const float* colour, const float* p0,
                   const float* p1, const float* direction, const float* up, const float* side,
                   float radius, bool constantColour);

    mGraphicVectorFieldFlowParams flowParams;
    int componentIndices[3] = {0, 0, 0};
    int levelType = 0;
    OSUFlow::DataMgr* dataManager = nullptr;
    OSUFlow::VaporFlow* flowEngine = nullptr;
    OSUFlow::FlowLineData* steadyLines = nullptr;
    OSUFlow::FlowLineData* drawnLines = nullptr;
    OSUFlow::FlowLineData* unsteadyLines = nullptr;  // never filled: only steady lines are built
    bool needsBuild = true;
    bool needsRender = true;
    unsigned int flowList = 0;
    float domainMin[3] = {0, 0, 0}, domainMax[3] = {0, 0, 0};
    uint64_t regionMinVoxel[3] = {0, 0, 0}, regionMaxVoxel[3] = {0, 0, 0};
    float periodicMin[3] = {0, 0, 0}, periodicMax[3] = {0, 0, 0};
    float fieldScale = 1;
    float arrowheadRadius = 0;
    float diamondRadius = 0;
    // Set when a build failed or was refused (with its one message); the next
    // data change or change of the line settings clears it.
    bool buildRefused = false;

  private:
    // The last mean speed worked out and the serial numbers of the three grids it is of.
    std::uint64_t meanSpeedGrids[3] = {0, 0, 0};
    float meanSpeed = -1;

    void invalidateGeometry();
    void clearLines();
    bool refuseBuild(const char* format, ...);
    bool wrapPeriodic(float* p) const;
    bool lighting() const { return flowParams.lighting; }
};

#endif
