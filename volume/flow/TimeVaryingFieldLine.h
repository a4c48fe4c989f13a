#ifndef VOLUME_FLOW_TIMEVARYINGFIELDLINE_H
#define VOLUME_FLOW_TIMEVARYINGFIELDLINE_H

#include <list>
#include <vector>

#include "volume/flow/FieldLine.h"

namespace OSUFlow {

// Moves particles through a time-varying field from one time to the next.
class vtCTimeVaryingFieldLine : public vtCFieldLine {
  public:
    explicit vtCTimeVaryingFieldLine(CVectorField* field);
    ~vtCTimeVaryingFieldLine() override;

    virtual void setParticleLife(int n) {
        particleLife = n;
        pointCapacity = n;
    }
    virtual int getParticleLife() { return particleLife; }

    // 1 reached t1 (out receives the position), -1 failed.
    int advectParticle(const vtParticleInfo& in, vtParticleInfo& out, float t0, float t1,
                       PointList& points, StepList& steps, bool adaptive);
    void releaseParticleMemory();
    int liveParticleCount() const { return int(particles.size()); }

    // Path-line sampler: writes by time from t0; the leftover time, >= 0.
    float SampleFieldline(PathLineData* paths, float t0, float t1, int line, int direction,
                          const PointList& points, const StepList& steps, bool storeSeed,
                          int status, float carry, bool omitExitPoints);
    // Field-line advection sampler: writes into the store of each time step.
    float SampleFLALine(std::vector<FlowLineData*>& perTimeStep, float t0, float t1, int line,
                        int sample, int direction, const PointList& points, const StepList& steps,
                        int status, float carry);

  protected:
    typedef std::list<vtParticleInfo*> ParticleList;
    int particleLife;
    ParticleList particles;
};

// Keeps the live particles, injects new ones from the seeds and writes every
// advected stretch into path lines or per-time-step field lines.
class vtCStreakLine : public vtCTimeVaryingFieldLine {
  public:
    explicit vtCStreakLine(CVectorField* field) : vtCTimeVaryingFieldLine(field) {}

    void execute(float t, PathLineData* paths, bool inject, bool omitExitPoints) {
        computeStreakLine(t, paths, inject, omitExitPoints);
    }
    void computeStreakLine(float t, PathLineData* paths, bool inject, bool omitExitPoints);
    int addSeeds(float t, PathLineData* paths);
    int addFLASeeds(float t, FlowLineData* lines, int maxSamples);
    void advectFLAPoints(float t, int direction, std::vector<FlowLineData*>& perTimeStep,
                         bool inject);

    int advectOldParticles(PathLineData* paths, float t0, float t1, ParticleList& dead,
                           bool omitExitPoints);
    int advectOldParticles(std::vector<FlowLineData*>& perTimeStep, float t0, float t1,
                           ParticleList& dead);

  private:
    void deleteDead(ParticleList& dead);
    // Advects a seed from t to t1 and samples it; one that arrives becomes a
    // live particle with the sampler's leftover time.
    template <class Sample>
    void injectParticle(const PointInfo& seed, float t, float t1, Sample sample) {
        vtParticleInfo start;
        start.phyCoord = seed.phyCoord;
        start.seedIndex = seed.seedIndex;
        vtParticleInfo end = start;
        PointList points;
        StepList steps;
        const int status = advectParticle(start, end, t, t1, points, steps, true);
        const float leftover = sample(points, steps, status);
        if (status != 1) return;
        vtParticleInfo* p = new vtParticleInfo(end);
        p->time = t;
        p->leftover = leftover;
        particles.push_back(p);
    }
};

}  // namespace OSUFlow

#endif
