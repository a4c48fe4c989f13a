/*
 * Carries particles through a time-varying flow from one time to the next and writes resampled
 * positions into path lines or into one set of flow lines per time step. The integrator fills a
 * list of points and a list of step sizes, and the samplers turn these into evenly timed samples,
 * handing back a leftover that the particle keeps for its next interval. Seeds are gathered first,
 * from stored lines at a given time; an advance then moves the existing particles, injects the
 * seeds and last deletes the particles that did not survive. The particle list and the seed list
 * are shared state between those calls.
 */
#include "volume/flow/TimeVaryingFieldLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OSUFlow {

vtCTimeVaryingFieldLine::vtCTimeVaryingFieldLine(CVectorField* f)
    : vtCFieldLine(f), particleLife(200) {
    timeDirection = 1;
}

vtCTimeVaryingFieldLine::~vtCTimeVaryingFieldLine() { releaseParticleMemory(); }

// The list owns its particles, so they are deleted here; clearing it afterwards leaves no dangling
// pointers and makes a second call harmless.
void vtCTimeVaryingFieldLine::releaseParticleMemory() {
    for (vtParticleInfo* p : particles) delete p;
    particles.clear();
}

// Integrates from t0 towards t1, leaving in points one entry more than in steps: steps[k] leads
// from points[k] to points[k + 1]. Returns 1 when the particle survives and -1 when its start has
// no valid sample or it leaves the field. The position in out is written only on 1. The start is
// copied before out is touched, so in and out may be the same particle, as advectOldParticles
// passes them.
int vtCTimeVaryingFieldLine::advectParticle(const vtParticleInfo& in, vtParticleInfo& out, float t0,
                                            float t1, PointList& points, StepList& steps,
                                            bool adaptive) {
    startLine(t0);
    PointInfo current = in;
    points.push_back(current.phyCoord);
    double time = t0;
    VECTOR3 v;
    int status;
    sample(current.phyCoord, t0, &v, &status);
    if (status != kSampleValid) return -1;
    const double cell = cellSize();
    const double speed = v.GetMag();
    // Zero or NaN speed would spoil the division below. Such a particle stays where it is and
    // counts as surviving, with a single point and no steps.
    if (!(speed > 0.0)) {
        out.phyCoord = current.phyCoord;
        return 1;
    }
    // The first step is the time needed to cross one cell at the starting speed, and the
    // displacement limit is ten cells. With cell 2 and speed 4, h is 0.5 and the limit 20.
    double h = cell / speed;
    const double maxDisplacement = float(10.0 * speed * h);
    const int dir = timeDirection >= 0 ? 1 : -1;
    bool halving = false;
    int kept = 0, mostKept = 0, stepCounter = 0;
    const long stepLimit = 1000L * std::max(pointCapacity, 1) + 1000L;
    // Multiplying by dir lets one test serve both directions: going back from 5 to 4 it compares
    // -4 > -5. The iteration limit ends the loop even if steps become tiny or keep being taken
    // back.
    for (long iteration = 0; iteration < stepLimit && dir * t1 > dir * time; ++iteration) {
        const double remaining = dir > 0 ? t1 - time : time - t1;
        if (remaining < 1e-6) break;
        // Shortening the step keeps the path from running past t1.
        if (h > remaining) h = remaining;
        int result = -2;
        for (int calls = 0; calls < 40; ++calls) {
            // A refused step leaves the time where it was: the half step
            // the integrator took is undone, never going back before t0.
            const double before = time;
            result = runge_kutta4(TIME_DIR(dir), UNSTEADY, current, &time, h, maxDisplacement);
            if (result != -2) break;
            time = dir > 0 ? std::max(before, double(t0)) : std::min(before, double(t0));
            h *= 0.5;
            halving = true;
        }
        // Stored before the exit test, so that on an exit the last point is the one the step ended
        // on; SampleFieldline writes it as the exit point.
        points.push_back(current.phyCoord);
        steps.push_back(float(h));
        if (result == -1) return -1;
        sample(current.phyCoord, float(time), &v, &status);
        // Only leaving the region ends the path here; a missing value inside it does not.
        if (status == kSampleOutside) return -1;
        // Adaptation that is off comes on after two steps. The counter restarts below when
        // adapt_step switches it off, giving another two steps at a fixed size.
        if (++stepCounter == 2 && !adaptive) adaptive = true;
        mostKept = std::max(mostKept, ++kept);
        const double mag = v.GetMag();
        // Step adaptation needs three points and a nonzero speed to divide by.
        if (points.size() < 3 || !adaptive || !(mag > 0.0)) continue;
        const double before = h;
        const size_t m = points.size();
        // Both step sizes passed in are multiples of the time to cross a cell at the speed here,
        // so they shrink where the flow is fast.
        int again =
            adapt_step(points[m - 3], points[m - 2], points[m - 1], initialStepFactor * cell / mag,
                       maxStepFactor * cell / mag, &h, &adaptive);
        if (!adaptive) stepCounter = 0;
        // After a refused step, the first growth is cancelled, so h does not jump straight back
        // towards the size that was just refused.
        if (h > before && halving) {
            h = before;
            halving = false;
        }
        if (again == 1 && kept == mostKept) {
            // Takes back the last two steps: five points and four steps become three and two. The
            // time must be reduced before steps is shortened, since it reads the two sizes being
            // dropped, and it is kept from passing t0.
            time -= dir * (double(steps[steps.size() - 1]) + double(steps[steps.size() - 2]));
            time = dir > 0 ? std::max(time, double(t0)) : std::min(time, double(t0));
            points.resize(m - 2);
            steps.resize(steps.size() - 2);
            current.phyCoord = points.back();
            --kept;
        }
    }
    out.phyCoord = current.phyCoord;
    return 1;
}

// Writes samples at t0 plus or minus whole sampling intervals; with t0 3, interval 0.5 and a
// negative direction they fall at 2.5, 2.0 and so on. Returns the leftover to pass as carry for
// the next interval, never below 0.
float vtCTimeVaryingFieldLine::SampleFieldline(PathLineData* paths, float t0, float, int line,
                                               int direction, const PointList& points,
                                               const StepList& steps, bool storeSeed, int status,
                                               float carry, bool omitExitPoints) {
    if (!paths || points.empty()) return 0.0f;
    float time = t0;
    float lastSpeed = 0.0f;
    if (storeSeed) {
        const VECTOR3& s = points.front();
        paths->setPointAtTime(line, t0, s[0], s[1], s[2]);
        paths->setSpeedAtTime(line, t0, lastSpeed = speedAt(s, t0));
    }
    // A lone point means no step was taken, so the line is closed at t0: at its start when going
    // backward, at its end when going forward.
    if (points.size() == 1 && status != 0) {
        if (direction <= 0) paths->setFlowStartAtTime(line, t0);
        else paths->setFlowEndAtTime(line, t0);
        return 0.0f;
    }
    const float advance = samplingInterval * float(direction >= 0 ? 1 : -1);
    carry = resampleSteps(points, steps, usableSteps(points, steps, status), samplingInterval,
                          carry, [&](const VECTOR3& p) {
                              time += advance;
                              paths->setPointAtTime(line, time, p[0], p[1], p[2]);
                              paths->setSpeedAtTime(line, time, lastSpeed = speedAt(p, time));
                              return true;
                          });
    // The exit point takes the next sample time and repeats the last speed recorded in this call,
    // or 0 if there was none.
    if (status == -1 && !omitExitPoints) {
        const VECTOR3& out = points.back();
        time += advance;
        paths->setPointAtTime(line, time, out[0], out[1], out[2]);
        paths->setSpeedAtTime(line, time, lastSpeed);
    }
    return std::max(carry, 0.0f);
}

float vtCTimeVaryingFieldLine::SampleFLALine(std::vector<FlowLineData*>& perTimeStep, float t0,
                                             float, int line, int sample, int direction,
                                             const PointList& points, const StepList& steps,
                                             int status, float carry) {
    if (points.empty()) return 0.0f;
    if (points.size() == 1 && status != 0) {
        std::fprintf(stderr, "Seed for flow line %d\nis outside of region", line);
        return 0.0f;
    }
    // Rounds a time to the nearest step, 3.6 giving 4. Times beyond the vector or steps without
    // lines give null, and their samples are dropped while time still advances.
    auto store = [&perTimeStep](float time) -> FlowLineData* {
        const int index = int(time + 0.5f);
        return index >= 0 && index < int(perTimeStep.size()) ? perTimeStep[index] : nullptr;
    };
    const float advance = samplingInterval * float(direction >= 0 ? 1 : -1);
    float time = t0;
    carry = resampleSteps(points, steps, usableSteps(points, steps, status), samplingInterval,
                          carry, [&](const VECTOR3& p) {
                              time += advance;
                              if (FlowLineData* lines = store(time))
                                  lines->setFlowPoint(line, sample, p[0], p[1], p[2]);
                              return true;
                          });
    // The end marker goes one interval after the last sample, telling readers of this slot that
    // the particle has left; SteadyReader::read reports such a point as outside.
    if (status == -1)
        if (FlowLineData* lines = store(time + advance))
            lines->setFlowPoint(line, sample, kEndMarker, kEndMarker, kEndMarker);
    return std::max(carry, 0.0f);
}

// ---- streak lines

void vtCStreakLine::deleteDead(ParticleList& dead) {
    for (vtParticleInfo* p : dead) {
        particles.remove(p);
        delete p;
    }
    dead.clear();
}

int vtCStreakLine::advectOldParticles(PathLineData* paths, float t0, float t1, ParticleList& dead,
                                      bool omitExitPoints) {
    int alive = 0;
    for (vtParticleInfo* p : particles) {
        PointList points;
        StepList steps;
        int status = advectParticle(*p, *p, t0, t1, points, steps, true);
        // The seed is not stored again, since an old particle starts from a position already
        // reached in the previous interval.
        p->leftover = SampleFieldline(paths, t0, t1, p->seedIndex, timeDirection, points, steps,
                                      false, status, p->leftover, omitExitPoints);
        if (status != 1) dead.push_back(p);
        else ++alive;
    }
    return alive;
}

int vtCStreakLine::advectOldParticles(std::vector<FlowLineData*>& perTimeStep, float t0, float t1,
                                      ParticleList& dead) {
    const int t = int(t0 + 0.5f);
    const int n =
        t >= 0 && t < int(perTimeStep.size()) && perTimeStep[t] ? perTimeStep[t]->getNumLines() : 0;
    int alive = 0;
    for (vtParticleInfo* p : particles) {
        PointList points;
        StepList steps;
        int status = advectParticle(*p, *p, t0, t1, points, steps, true);
        const int line = n > 0 ? p->seedIndex % n : 0, sample = n > 0 ? p->seedIndex / n : 0;
        p->leftover = SampleFLALine(perTimeStep, t0, t1, line, sample, t1 >= t0 ? 1 : -1, points,
                                    steps, status, p->leftover);
        if (status != 1) dead.push_back(p);
        else ++alive;
    }
    return alive;
}

void vtCStreakLine::computeStreakLine(float t, PathLineData* paths, bool inject,
                                      bool omitExitPoints) {
    if (!paths) return;
    const float t1 = t + float(timeDirection);
    ParticleList dead;
    // Runs before injection because it moves the whole particle list: a particle added earlier
    // would be carried over this interval too.
    advectOldParticles(paths, t, t1, dead, omitExitPoints);
    if (inject) {
        for (PointInfo* seed : seeds) {
            const VECTOR3& s = seed->phyCoord;
            VECTOR3 q = s;
            if (!field || !field->GetGrid() || !field->GetGrid()->isInRegion(q)) {
                // A seed outside the region still gets its point at t, and its line is closed
                // there instead of being integrated.
                paths->setPointAtTime(seed->seedIndex, t, s[0], s[1], s[2]);
                if (paths->flowDirection <= 0) paths->setFlowStartAtTime(seed->seedIndex, t);
                else paths->setFlowEndAtTime(seed->seedIndex, t);
                continue;
            }
            injectParticle(
                *seed, t, t1, [&](const PointList& points, const StepList& steps, int status) {
                    return SampleFieldline(paths, t, t1, seed->seedIndex, timeDirection, points,
                                           steps, true, status, 0.0f, omitExitPoints);
                });
        }
    }
    deleteDead(dead);
    if (particles.empty()) std::fprintf(stderr, "All unsteady flow lines have exited region.");
}

// Replaces the seeds with one for each line that covers t, has a point there and has no living
// particle, so a line is not continued twice. Seeds outside the region are kept, because
// computeStreakLine closes their lines.
int vtCStreakLine::addSeeds(float t, PathLineData* paths) {
    releaseSeedMemory();
    if (!paths) return 0;
    std::vector<bool> live(paths->getNumLines(), false);
    for (vtParticleInfo* p : particles)
        if (p->seedIndex >= 0 && p->seedIndex < int(live.size())) live[p->seedIndex] = true;
    for (int i = 0; i < paths->getNumLines(); ++i) {
        if (live[i] || !paths->lineCoversTime(i, t)) continue;
        const float* at = paths->getPointAtTime(i, t);
        if (!at) continue;
        PointInfo* s = new PointInfo;
        s->phyCoord.Set(at[0], at[1], at[2]);
        s->time = t;
        s->seedIndex = i;
        s->inRegion =
            field && field->GetGrid() && field->GetGrid()->isInRegion(s->phyCoord) ? 1 : 0;
        seeds.push_back(s);
    }
    seedCount = int(seeds.size());
    return seedCount;
}

// Seeds up to maxSamples points from each line, packing line and sample into one index. Unlike
// addSeeds, it discards points outside the region, so the returned count covers only usable seeds.
int vtCStreakLine::addFLASeeds(float t, FlowLineData* lines, int maxSamples) {
    releaseSeedMemory();
    if (!lines || maxSamples < 1) return 0;
    std::vector<int> picked(maxSamples);
    const int n = lines->getNumLines();
    for (int i = 0; i < n; ++i) {
        const int m = lines->resampleFieldLines(picked.data(), maxSamples, i);
        for (int j = 0; j < m; ++j) {
            const float* at = lines->slotPoint(i, picked[j]);
            PointInfo* s = new PointInfo;
            s->phyCoord.Set(at[0], at[1], at[2]);
            s->time = t;
            s->seedIndex = i + j * n;
            s->inRegion =
                field && field->GetGrid() && field->GetGrid()->isInRegion(s->phyCoord) ? 1 : 0;
            if (s->inRegion) seeds.push_back(s);
            else delete s;
        }
    }
    seedCount = int(seeds.size());
    return seedCount;
}

// The move follows timeDirection, while direction sets only the sign of the sample times for
// injected seeds, so the two must agree in sign. Without lines at step t nothing is injected,
// which also keeps the divisions by n valid.
void vtCStreakLine::advectFLAPoints(float t, int direction, std::vector<FlowLineData*>& perTimeStep,
                                    bool inject) {
    const int ti = int(t + 0.5f);
    const int n = ti >= 0 && ti < int(perTimeStep.size()) && perTimeStep[ti]
                      ? perTimeStep[ti]->getNumLines()
                      : 0;
    const float t1 = t + float(timeDirection);
    ParticleList dead;
    advectOldParticles(perTimeStep, t, t1, dead);
    if (inject && n > 0) {
        for (PointInfo* seed : seeds) {
            if (!seed->inRegion) continue;
            injectParticle(*seed, t, t1,
                           [&](const PointList& points, const StepList& steps, int status) {
                               return SampleFLALine(perTimeStep, t, t1, seed->seedIndex % n,
                                                    seed->seedIndex / n, direction, points, steps,
                                                    status, 0.0f);
                           });
        }
    }
    deleteDead(dead);
    if (particles.empty())
        std::fprintf(stderr, "No field lines remain in region\nat time step %d", int(t1));
}

}  // namespace OSUFlow
