/*
 * Traces stream lines from seed points and stores them, resampled at even intervals, in a
 * FlowLineData. setSeedPoints comes first; computeStreamLine then runs computeFieldLine for each
 * seed and direction, and SampleFieldline writes the resulting points outwards from slot 0,
 * backward ones into negative slots. Steps are fourth-order Runge-Kutta, with lengths adapted to
 * how sharply the line turns. All reads go through sample, which remembers the last point and uses
 * a SteadyReader, both renewed by startLine at the start of each line. A status of -1, 0 or 1
 * travels from the tracer to the storage and decides how a line is closed.
 */
#include "volume/flow/FieldLine.h"

#include "volume/flow/SharedCellsRead.h"

#include <cmath>

namespace OSUFlow {

// The field is borrowed and must outlive this object. The seeds, by contrast, are owned and freed
// in releaseSeedMemory.
vtCFieldLine::vtCFieldLine(CVectorField* f)
    : seedCount(0),
      timeDirection(1),
      initialStepFactor(1.0),
      largestTurnCos(0.9659258f),
      smallestTurnCos(0.9986295f),
      maxStepFactor(5.0),
      pointCapacity(20),
      field(f),
      samplingInterval(1.0f),
      stationaryThreshold(0.0) {}

vtCFieldLine::~vtCFieldLine() { releaseSeedMemory(); }

void vtCFieldLine::releaseSeedMemory() {
    for (PointInfo* s : seeds) delete s;
    seeds.clear();
    seedCount = 0;
}

// Positions are x, y, z triples. An unchanged count reuses the existing seed objects, and any
// other count rebuilds the list. A null array or a negative count leaves the old seeds in place.
void vtCFieldLine::setSeedPoints(const float* positions, int n, float time) {
    if (!positions || n < 0) return;
    if (n != seedCount) {
        releaseSeedMemory();
        for (int i = 0; i < n; ++i) {
            PointInfo* s = new PointInfo;
            s->phyCoord.Set(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
            s->time = time;
            s->seedIndex = i;
            s->inRegion =
                field && field->GetGrid() && field->GetGrid()->isInRegion(s->phyCoord) ? 1 : 0;
            seeds.push_back(s);
        }
    } else {
        int i = 0;
        for (PointInfo* s : seeds) {
            s->phyCoord.Set(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
            s->time = time;
            s->seedIndex = i;
            s->inRegion = 1;
            ++i;
        }
    }
    seedCount = n;
}

bool vtCFieldLine::sample(const VECTOR3& p, float t, VECTOR3* v, int* status) {
    // The tracer samples each new point to test it, and the next Runge-Kutta step begins at that
    // same point and time, so this saves one full read per step. The comparison is exact.
    if (last.valid && last.time == t && last.point[0] == p[0] && last.point[1] == p[1] &&
        last.point[2] == p[2]) {
        *v = last.value;
        *status = last.status;
        return *status == kSampleValid;
    }
    // 0 is none of the sample statuses, so it marks a reading that the field itself still has to
    // supply.
    SteadyReader::Reading r = {VECTOR3(), 0};
    if (steady.ready(t)) r = steady.read(p);
    if (r.status == 0) {  // apart, so that the quick reading never passes through memory
        VECTOR3 q = p, value;
        r.status = field ? field->getFieldValue(q, t, value) : kSampleOutside;
        r.value = value;
    }
    *v = r.value;
    *status = r.status;
    // Failed samples are remembered too, with their status, so asking again gives the same
    // failure.
    last = {true, p, r.value, t, r.status};
    return *status == kSampleValid;
}

// Must run before the first sample of a line: the remembered sample and the reader may come from
// grids that have changed since.
void vtCFieldLine::startLine(float time) {
    last.valid = false;
    steady.take(field, time);
}

// The comparison is strict, so with the default threshold of 0 not even a zero vector passes.
// computeFieldLine therefore tests the speed separately.
bool vtCFieldLine::belowThreshold(const VECTOR3& v) const {
    return std::fabs(v[0]) < stationaryThreshold && std::fabs(v[1]) < stationaryThreshold &&
           std::fabs(v[2]) < stationaryThreshold;
}

// The tracer uses this value as a length, the unit for its step sizes.
float vtCFieldLine::cellSize() {
    return field && field->GetGrid() ? field->GetGrid()->GetMinCellVolume() : 1.0f;
}

// Divides the scaling out again, so the stored speed is in the units of the grids. A zero scale
// gives 0 instead of a division by zero.
float vtCFieldLine::speedAt(const VECTOR3& p, float time) {
    VECTOR3 v;
    int status;
    sample(p, time, &v, &status);
    const Solution* s = field ? field->GetSolution() : nullptr;
    float scale = s ? s->fieldScale * s->timeScale : 1.0f;
    return scale != 0.0f ? v.GetMag() / scale : 0.0f;
}

// Speeds of the steady store are sampled at time 0 of a time-varying field,
// else at the first time step.
float vtCFieldLine::speedForStore(const VECTOR3& p) {
    const Solution* s = field ? field->GetSolution() : nullptr;
    float t = (!s || s->isTimeVarying()) ? 0.0f : float(s->firstTimeStep);
    return speedAt(p, t);
}

// Advances the point by one step. Returns 1 when it moved, -1 when a sample was not valid and -2
// when h would carry it further than maxDisplacement. On -2 the point is untouched, so the caller
// can retry with a smaller h.
int vtCFieldLine::runge_kutta4(TIME_DIR dir, TIME_DEP dep, PointInfo& point, double* time, double h,
                               double maxDisplacement) {
    const float k = float(dir * h);
    VECTOR3 g1, g2, g3, g4;
    int status;
    sample(point.phyCoord, float(*time), &g1, &status);
    if (status != kSampleValid) return -1;
    if (g1.GetMag() * h > maxDisplacement) return -2;
    // Only an unsteady trace moves the clock. A steady one keeps its time, which also keeps the
    // SteadyReader ready.
    if (dep == UNSTEADY) *time += dir * h / 2.0;

    const VECTOR3 kg1 = k * g1;
    VECTOR3 trial = point.phyCoord + 0.5f * kg1;
    sample(trial, float(*time), &g2, &status);
    // Length is tested before validity: a trial that is too long is retried with a shorter step
    // before the line is taken to have ended.
    if (g2.GetMag() * h > maxDisplacement) return -2;
    if (status != kSampleValid) {
        // The point moves to the trial position that failed, so the caller can store it as the
        // place where the line leaves the data.
        point.phyCoord = trial;
        return -1;
    }
    const VECTOR3 kg2 = k * g2;
    trial = point.phyCoord + 0.5f * kg2;
    sample(trial, float(*time), &g3, &status);
    if (g3.GetMag() * h > maxDisplacement) return -2;
    if (status != kSampleValid) {
        point.phyCoord = trial;
        return -1;
    }
    if (dep == UNSTEADY) *time += dir * h / 2.0;
    const VECTOR3 kg3 = k * g3;
    trial = point.phyCoord + kg3;
    sample(trial, float(*time), &g4, &status);
    if (g4.GetMag() * h > maxDisplacement) return -2;
    if (status != kSampleValid) {
        point.phyCoord = trial;
        return -1;
    }
    const VECTOR3 kg4 = k * g4;
    for (int a = 0; a < 3; ++a) {
        // The four displacements are weighted 1, 2, 2, 1 and divided by 6: values of 1, 2, 2 and 3
        // move the point by 12 / 6 = 2. Summing in double limits the rounding over many steps.
        double sum = double(kg1[a]) + 2.0 * double(kg2[a]) + 2.0 * double(kg3[a]) + double(kg4[a]);
        point.phyCoord[a] = float(double(point.phyCoord[a]) + sum / 6.0);
    }
    return 1;
}

// Judges the turn at p1 between the last two segments. Returns 1 when the step is refused and h
// was halved, 0 when it stands. The cosine limits correspond to about 15 and 3 degrees; between
// them h stays as it is.
int vtCFieldLine::adapt_step(const VECTOR3& p0, const VECTOR3& p1, const VECTOR3& p2,
                             double minStep, double maxStep, double* h, bool* adaptive) {
    const VECTOR3 a = p1 - p0, b = p2 - p1;
    const double la = a.GetMag(), lb = b.GetMag();
    // Segments too short to give a direction get the limit itself as cosine, which fails both
    // tests below and leaves h alone.
    const double c = la * lb > 1e-14 ? dot(a, b) / (la * lb) : largestTurnCos;
    if (c < largestTurnCos) {
        *h *= 0.5;
        // At the smallest step the sharp turn is accepted, and adapting is switched off so that
        // the same corner is not refused again. With minStep 0.2, an h of 0.3 would fall to 0.15
        // and is set to 0.2.
        if (*h < minStep) {
            *h = minStep;
            *adaptive = false;
            return 0;
        }
        return 1;
    }
    // A nearly straight line lengthens the next step by a quarter, up to maxStep.
    if (c > smallestTurnCos) {
        *h *= 1.25;
        if (*h > maxStep) *h = maxStep;
    }
    return 0;
}

// Writes one direction of line i, from the seed at slot 0 outwards, and returns the carry left by
// the resampling. The status is the one from computeFieldLine.
float vtCFieldLine::SampleFieldline(FlowLineData* lines, int i, int dir, const PointList& points,
                                    const StepList& steps, float carry, bool storeSeed,
                                    int status) {
    if (!lines || points.empty()) return carry;
    const bool speeds = lines->slotSpeeds != nullptr;
    float lastSpeed = 0.0f;
    if (storeSeed) {
        const VECTOR3& s = points.front();
        lines->setFlowPoint(i, 0, s[0], s[1], s[2]);
        if (speeds) lines->setSpeed(i, 0, lastSpeed = speedForStore(s));
    }
    // The trace never left its seed, so this side of the line both begins and ends at slot 0.
    if (points.size() == 1) {
        if (dir > 0) {
            lines->setFlowEnd(i, 0);
            lines->addEndFlag(i, kLastIsExit);
        } else {
            lines->setFlowBegin(i, 0);
            lines->addEndFlag(i, kFirstIsExit);
        }
        return 0.0f;
    }

    const int capacity = lines->getMaxLength(dir);
    // n counts the filled slots, the seed included, and k is the next slot to write, so k runs
    // negative for a backward line.
    int n = 1, k = dir;
    if (capacity < 2) {
        carry = 0.0f;
    } else {
        carry = resampleSteps(points, steps, usableSteps(points, steps, status), samplingInterval,
                              carry, [&](const VECTOR3& p) {
                                  lines->setFlowPoint(i, k, p[0], p[1], p[2]);
                                  if (speeds) lines->setSpeed(i, k, lastSpeed = speedForStore(p));
                                  ++n;
                                  k += dir;
                                  // Returning false once the slots are full ends the resampling.
                                  return n < capacity;
                              });
    }

    if (n < capacity) {
        // The exit point takes the next free slot and repeats the last speed, as there is no valid
        // sample out there. The end marker follows only if a slot remains: with capacity 5 and n =
        // 4, the exit point goes to slot 4 without a marker.
        if (status == -1) {
            const VECTOR3& out = points.back();
            lines->setFlowPoint(i, k, out[0], out[1], out[2]);
            lines->addEndFlag(i, dir > 0 ? kLastIsExit : kFirstIsExit);
            if (n < capacity - 1) lines->setFlowPoint(i, k + dir, kEndMarker, 0.0f, 0.0f);
            if (speeds) lines->setSpeed(i, k, lastSpeed);
        } else if (status == 0) {
            lines->setFlowPoint(i, k, kStationaryMarker, 0.0f, 0.0f);
            if (speeds) lines->setSpeed(i, k, 0.0f);
        } else {
            lines->setFlowPoint(i, k, kEndMarker, 0.0f, 0.0f);
        }
    } else {
        // With every slot filled, k points one past the last, so it steps back before it is
        // recorded as the end.
        k -= dir;
    }
    if (dir > 0) lines->setFlowEnd(i, k);
    else lines->setFlowBegin(i, k);
    return carry;
}

// ---- stream lines

vtCStreamLine::vtCStreamLine(CVectorField* f)
    : vtCFieldLine(f), tracingState(3), currentTime(0.0f) {}

// The state is a pair of bits: 1 for backward, 2 for forward. Switching one direction leaves the
// other as it was, so turning forward on takes 1 to 3.
void vtCStreamLine::setForwardTracing(bool on) {
    if (on) tracingState = tracingState == 0 ? 2 : (tracingState == 1 ? 3 : tracingState);
    else tracingState = tracingState == 2 ? 0 : (tracingState == 3 ? 1 : tracingState);
}

void vtCStreamLine::setBackwardTracing(bool on) {
    if (on) tracingState = tracingState == 0 ? 1 : (tracingState == 2 ? 3 : tracingState);
    else tracingState = tracingState == 1 ? 0 : (tracingState == 3 ? 2 : tracingState);
}

// Fills points and steps so that steps[j] leads from points[j] to points[j + 1]. Returns -1 when
// the line left the data, 0 when it stopped at a stationary or missing seed or in still flow, and
// 1 when a length or iteration limit ended it.
int vtCStreamLine::computeFieldLine(TIME_DIR dir, TIME_DEP dep, PointList& points, StepList& steps,
                                    PointInfo& seed, long samplesKept) {
    startLine(currentTime);
    points.push_back(seed.phyCoord);
    VECTOR3 v;
    int status;
    sample(seed.phyCoord, currentTime, &v, &status);
    if (status == kSampleOutside) return -1;
    if (status == kSampleMissing) return 0;
    if (belowThreshold(v)) return 0;
    const double cell = cellSize();
    double speed = v.GetMag();
    // Written as a negation so that NaN is caught too. A zero speed would make the division below
    // meaningless.
    if (!(speed > 0.0) || !std::isfinite(speed)) return 0;
    // h is a time, chosen so that the first step covers initialStepFactor cells. With factor 1, a
    // cell of 0.5 and speed 10, h is 0.05 and the displacement limit is 5, ten cells.
    double h = initialStepFactor * cell / speed;
    const double maxDisplacement = 10.0 * h * speed;
    // The longest integration time worth tracing: the default 20 points at interval 1 give 19.
    const float budget = float(pointCapacity - 1) * samplingInterval;
    if (!(budget > 0.0f)) return 1;

    PointInfo current = seed;
    double time = currentTime;
    float sum = 0.0f;
    int stepCounter = 0;
    bool adaptive = true, redo = false;
    // A redo takes back the last two steps: all but the last one stand.
    ResampleCount standing(samplingInterval, samplesKept);
    size_t counted = 0;
    // Refused steps shrink without bound; the cap ends a line that stopped
    // moving forward in time instead of hanging the caller.
    const long stepLimit = 1000L * (pointCapacity > 0 ? pointCapacity : 1) + 1000L;
    for (long iteration = 0; iteration < stepLimit; ++iteration) {
        int result = -2;
        for (int calls = 0; calls < 40; ++calls) {
            result = runge_kutta4(dir, dep, current, &time, h, maxDisplacement);
            if (result != -2) break;
            // A step that is too long is retried at a tenth of its length. The shortened h also
            // serves the following steps until adapt_step lets it grow.
            h *= 0.1;
        }
        // Stored before the result is tested, so that the last point is the exit position
        // SampleFieldline writes.
        points.push_back(current.phyCoord);
        steps.push_back(float(h));
        if (result == -1) return -1;
        sample(current.phyCoord, float(time), &v, &status);
        if (status == kSampleOutside) return -1;
        if (belowThreshold(v)) return 0;
        sum += float(h);
        // After adapt_step has switched adapting off, one step passes unjudged and the second is
        // tested again.
        if (++stepCounter == 2 && !adaptive) adaptive = true;
        const double mag = v.GetMag();
        if (points.size() >= 3 && adaptive && mag > 0.0) {
            const double minStep = initialStepFactor * cell / mag;
            const double maxStep = maxStepFactor * cell / mag;
            const size_t m = points.size();
            int again = adapt_step(points[m - 3], points[m - 2], points[m - 1], minStep, maxStep,
                                   &h, &adaptive);
            if (!adaptive) stepCounter = 0;
            if (again == 1) {
                // The first refusal drops the last two steps and restarts from the point before
                // them with the halved h. A second refusal in a row lets the step stand, so the
                // line still makes progress.
                if (!redo) {
                    // The time of the dropped steps comes off the budget while they are still in
                    // the list.
                    sum -= steps[steps.size() - 1] + steps[steps.size() - 2];
                    points.resize(m - 2);
                    steps.resize(steps.size() - 2);
                    current.phyCoord = points.back();
                    redo = true;
                } else {
                    redo = false;
                }
                continue;
            }
        }
        redo = false;
        if (sum >= budget) return 1;
        // Ends the trace once the slots on this side are filled, even if time is left in the
        // budget. A samplesKept of 0 turns this test off.
        if (samplesKept > 0) {
            for (; counted + 1 < steps.size(); ++counted) standing.add(steps[counted]);
            if (standing.full()) return 1;
        }
    }
    return 1;
}

// Stores a seed outside the region as a line of one point, with end markers on either side where
// there is room.
void vtCStreamLine::storeOutsideSeed(FlowLineData* lines, int i, const VECTOR3& s) {
    lines->setFlowPoint(i, 0, s[0], s[1], s[2]);
    if (lines->getMaxLength(-1) >= 2) lines->setFlowPoint(i, -1, kEndMarker, 0.0f, 0.0f);
    if (lines->getMaxLength(1) >= 2) lines->setFlowPoint(i, 1, kEndMarker, 0.0f, 0.0f);
    lines->setSpeed(i, 0, 0.0f);
    // The arrays are written directly here, so the line index has to be checked first.
    if (lines->validLine(i)) {
        lines->firstSlots[i] = lines->seedSlot;
        lines->pointCounts[i] = 1;
    }
}

void vtCStreamLine::computeStreamLine(float time, FlowLineData* lines) {
    if (!lines) return;
    currentTime = time;
    int i = 0;
    PointList points;  // emptied for each line, its room kept
    StepList steps;
    for (PointInfo* seed : seeds) {
        // Tested afresh instead of relying on the seed's inRegion, which setSeedPoints fills
        // without a test when it reuses seeds.
        bool inside = field && field->GetGrid() && field->GetGrid()->isInRegion(seed->phyCoord);
        if (!inside) {
            // The index advances for outside seeds as well, so line i belongs to seed i.
            storeOutsideSeed(lines, i++, seed->phyCoord);
            continue;
        }
        for (int dir : {-1, 1}) {
            bool traced = dir < 0 ? getBackwardTracing() : getForwardTracing();
            // A direction that is switched off still stores the seed and closes its side at slot
            // 0, so the line has both a beginning and an end.
            if (!traced) {
                lines->setFlowPoint(i, 0, seed->phyCoord[0], seed->phyCoord[1], seed->phyCoord[2]);
                if (dir < 0) lines->setFlowBegin(i, 0);
                else lines->setFlowEnd(i, 0);
                continue;
            }
            points.clear();
            steps.clear();
            // The length includes the seed's own slot. A side with room for the seed alone gives
            // 0, which leaves the tracer's sample count unused.
            const long kept = lines->getMaxLength(dir) - 1;  // after the seed
            int status = computeFieldLine(TIME_DIR(dir), STEADY, points, steps, *seed, kept);
            SampleFieldline(lines, i, dir, points, steps, 0.0f, true, status);
        }
        ++i;
    }
}

}  // namespace OSUFlow
