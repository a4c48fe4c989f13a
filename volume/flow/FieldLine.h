#ifndef VOLUME_FLOW_FIELDLINE_H
#define VOLUME_FLOW_FIELDLINE_H

#include <algorithm>
#include <list>
#include <vector>

#include "volume/flow/Field.h"
#include "volume/flow/FlowLineData.h"
#include "volume/flow/VectorMatrix.h"

namespace OSUFlow {

typedef std::vector<VECTOR3> PointList;
typedef std::vector<float> StepList;

// Walks the integrated steps at a fixed integration-time interval, starting
// with `carry` left over from before: emit(point) receives each sample,
// interpolated inside its step, and returns false to stop (then the carry
// is 0). The steps considered are the first `usable`; the result is the
// carry left when they ran out. No step: carry 0.
template <class Emit>
float resampleSteps(const PointList& points, const StepList& steps, size_t usable, float interval,
                    float carry, Emit emit) {
    usable = std::min(usable, std::min(steps.size(), points.empty() ? 0 : points.size() - 1));
    if (usable == 0) return 0.0f;
    size_t step = 0;
    carry += steps[0];
    for (;;) {
        while (carry >= interval - 0.0001f) {
            carry -= interval;
            const float len = steps[step];
            const float t = len != 0.0f ? (len - carry) / len : 1.0f;
            const VECTOR3& a = points[step];
            const VECTOR3& b = points[step + 1];
            if (!emit(VECTOR3((1.0f - t) * a[0] + t * b[0], (1.0f - t) * a[1] + t * b[1],
                              (1.0f - t) * a[2] + t * b[2])))
                return 0.0f;
        }
        if (++step >= usable) return carry;
        carry += steps[step];
    }
}

// Counts the samples resampleSteps would emit from carry 0 over steps that no
// longer change, fed in order: the same float sums, so that a line may stop
// once its stored samples are known. Counting ends at `wanted` (an interval
// too small to lower the carry would never end it otherwise).
class ResampleCount {
  public:
    ResampleCount(float interval, long wanted) : interval(interval), wanted(wanted) {}
    void add(float step) {
        carry += step;
        while (emitted < wanted && carry >= interval - 0.0001f) {
            carry -= interval;
            ++emitted;
        }
    }
    bool full() const { return emitted >= wanted; }

  private:
    float interval;
    long wanted;
    float carry = 0.0f;
    long emitted = 0;
};

// Steps a sampler may use: all, or all but the one that left the field.
inline size_t usableSteps(const PointList& points, const StepList& steps, int status) {
    size_t usable = std::min(steps.size(), points.empty() ? 0 : points.size() - 1);
    if (status == -1 && usable > 0) --usable;
    return usable;
}

// Seeds, step controls and the sampler shared by every kind of line. Step
// sizes are integration times; the step factors are distances in cells.
class vtCFieldLine {
  public:
    explicit vtCFieldLine(CVectorField* field);
    virtual ~vtCFieldLine();

    void setSeedPoints(const float* seeds, int n, float time);  // three floats per seed
    void releaseSeedMemory();
    int getSeedCount() const { return seedCount; }

    void setTimeDirection(int direction) { timeDirection = direction; }
    void setInitialStepSize(double factor) { initialStepFactor = factor; }
    void setMaxStepSize(double factor) { maxStepFactor = factor; }
    void setMaxPoints(int capacity) { pointCapacity = capacity; }
    void setStationaryCutoff(double threshold) { stationaryThreshold = threshold; }
    void setSamplingInterval(float interval) { samplingInterval = interval; }

    // 1 done, -1 no valid sample, -2 step too large.
    int runge_kutta4(TIME_DIR dir, TIME_DEP dep, PointInfo& point, double* time, double step,
                     double maxDisplacement);
    // 1 asks for the last steps to be redone.
    int adapt_step(const VECTOR3& p0, const VECTOR3& p1, const VECTOR3& p2, double minStep,
                   double maxStep, double* step, bool* adaptive);
    // The steady sampler: writes line `line` in direction dir (+1 or -1) and
    // gives the leftover integration time.
    float SampleFieldline(FlowLineData* lines, int line, int dir, const PointList& points,
                          const StepList& steps, float carry, bool storeSeed, int status);

  protected:
    float speedAt(const VECTOR3& p, float time);
    float speedForStore(const VECTOR3& p);
    // A line samples the end of each step again as the start of the next: the
    // last sample is kept for the line being traced. A line starts by forgetting
    // it and taking the quick reader of the field at its time.
    bool sample(const VECTOR3& p, float t, VECTOR3* v, int* status);
    void startLine(float time);
    bool belowThreshold(const VECTOR3& v) const;
    float cellSize();

    int seedCount;
    int timeDirection;
    double initialStepFactor;
    float largestTurnCos;
    float smallestTurnCos;
    double maxStepFactor;
    int pointCapacity;
    std::list<PointInfo*> seeds;
    CVectorField* field;
    float samplingInterval;
    double stationaryThreshold;

  private:
    struct LastSample {
        bool valid = false;
        VECTOR3 point, value;
        float time = 0.0f;
        int status = 0;
    } last;
    SteadyReader steady;
};

// Steady stream lines traced backward and forward from each seed.
class vtCStreamLine : public vtCFieldLine {
  public:
    explicit vtCStreamLine(CVectorField* field);

    void setForwardTracing(bool on);
    void setBackwardTracing(bool on);
    bool getForwardTracing() const { return tracingState == 2 || tracingState == 3; }
    bool getBackwardTracing() const { return tracingState == 1 || tracingState == 3; }

    // -1 left the field, 0 stationary or no data, 1 reached the time budget. With
    // samplesKept > 0 the line also ends (1) once the steps that a redo can no
    // longer take back resample into that many points: the sampler keeps no more.
    int computeFieldLine(TIME_DIR dir, TIME_DEP dep, PointList& points, StepList& steps,
                         PointInfo& seed, long samplesKept = 0);
    void computeStreamLine(float time, FlowLineData* lines);

  private:
    void storeOutsideSeed(FlowLineData* lines, int line, const VECTOR3& seed);

    int tracingState;  // 0 none, 1 backward, 2 forward, 3 both
    float currentTime;
};

}  // namespace OSUFlow

#endif
