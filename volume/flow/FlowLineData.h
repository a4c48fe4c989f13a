#ifndef VOLUME_FLOW_FLOWLINEDATA_H
#define VOLUME_FLOW_FLOWLINEDATA_H

#include "volume/flow/VectorMatrix.h"

namespace OSUFlow {

// Steady flow lines: a fixed number of lines, each an array of point slots
// with the seed at one fixed slot. Offsets are relative to the seed slot.
// Writers are bounded by the capacity: a point asked for outside it is not
// written and the line ends at the capacity.
class FlowLineData {
  public:
    FlowLineData(int lineCount, int pointCapacity, bool keepSpeeds, int flowDirection,
                 bool keepColours);
    virtual ~FlowLineData();
    virtual int getSeedIndex(int line) { return line; }
    virtual int getNumLines() { return lineCount; }

    FlowLineData* clone() const;

    bool setFlowPoint(int line, int offset, float x, float y, float z);  // false outside the store
    void setFlowEnd(int line, int offset);
    void setFlowBegin(int line, int offset);  // the line's first slot becomes seed slot + offset
    bool setSpeed(int line, int offset, float speed);
    void addEndFlag(int line, int bits) {
        if (validLine(line)) endFlags[line] |= bits;
    }
    int getMaxLength(int direction) const;
    void scaleLines(const float scale[3]);
    int resampleFieldLines(int* indices, int maxCount, int line) const;
    void realignFlowLines();

    bool validLine(int line) const { return line >= 0 && line < lineCount; }
    bool validSlot(int slot) const { return slot >= 0 && slot < pointCapacity; }
    float* slotPoint(int line, int slot) { return slotPoints[line] + 3 * slot; }
    const float* slotPoint(int line, int slot) const { return slotPoints[line] + 3 * slot; }

    int seedSlot;
    int pointCapacity;
    int lineCount;
    int flowDirection;  // -1 backward only, 0 both, 1 forward only
    int* firstSlots;
    int* pointCounts;
    int* endFlags;  // bit 1 first valid slot is an exit point, bit 2 the last
    float** slotPoints;
    float** slotSpeeds;   // optional
    float** slotColours;  // optional, filled by the layer

  private:
    FlowLineData(const FlowLineData&) = delete;
    FlowLineData& operator=(const FlowLineData&) = delete;
};

const int kFirstIsExit = 1;
const int kLastIsExit = 2;

// Path lines of unsteady flow, by time slot.
class PathLineData : public FlowLineData {
  public:
    PathLineData(int lineCount, int pointCapacity, bool keepSpeeds, int flowDirection,
                 bool keepColours, int startTimeStep, float samplesPerTimeStep);
    ~PathLineData() override;

    int slotOfTime(float t) const;
    bool setPointAtTime(int line, float t, float x, float y, float z);
    void setSpeedAtTime(int line, float t, float speed);
    void setFlowStartAtTime(int line, float t);
    void setFlowEndAtTime(int line, float t);
    bool insertSeedAtTime(int seedIndex, float t, float x, float y, float z);
    int getNumLinesAtTime(float t) const;
    const float* getPointAtTime(int line, float t) const;  // null outside the line
    bool lineCoversTime(int line, float t) const;

  private:
    bool writeSlot(int line, int slot, float x, float y, float z);  // false outside the store

  public:
    int startTimeStep;
    float samplesPerTimeStep;
    int* seedIndices;
    int insertedLines;
};

}  // namespace OSUFlow

#endif
