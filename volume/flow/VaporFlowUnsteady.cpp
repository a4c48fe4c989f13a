// Prioritised reseeding, unsteady path lines and field-line advection of the
// flow facade.
#include <cmath>
#include <memory>
#include <vector>

#include "mgral/RegularGrid.h"
#include "volume/DataMgr.h"
#include "volume/flow/TimeVaryingFieldLine.h"
#include "volume/flow/VaporFlow.h"

namespace OSUFlow {

namespace {

// Tests only the x coordinate, so a marked point is recognised by its first float alone.
bool marker(const float* p) { return isMarker(p[0]); }

// The working objects of one unsteady request: grid arrays per slot, the
// field over them and the integrator.
struct UnsteadyRun {
    // The solution keeps pointers into these vectors, so they must not be resized once it has been
    // built.
    std::vector<RegularGrid*> slots[3];
    // A plain pointer that this struct does not delete; it gives access to the solution the field
    // was built over.
    Solution* solution = nullptr;
    std::unique_ptr<CVectorField> field;
    // Declared last and so destroyed first, while the field it was constructed with still exists.
    std::unique_ptr<vtCStreakLine> streak;
};

}  // namespace

// Scans the whole list, so if a step occurs twice the later position wins. The list need not be
// sorted.
int VaporFlow::timeStepPosition(int t) const {
    int found = -1;
    for (size_t i = 0; i < unsteadyTimeStepCount; ++i)
        if (unsteadyTimeSteps[i] == t) found = int(i);
    return found;
}

// Has two modes. With paths, it searches each line around its seed for the strongest priority
// field point and moves the path line's point at this step there. Without paths, it reduces each
// line to a single new seed for the next advection. It returns false only without lines or when
// the priority field cannot be set up.
bool VaporFlow::prioritizeSeeds(FlowLineData* lines, PathLineData* paths, int step) {
    if (!lines) return false;
    // Built without the steady scale, so the magnitudes compared with priorityMax are those of the
    // unscaled field.
    std::unique_ptr<FieldData> data(
        setupFieldData(priorityComponents, false, int(refinementLevel), step, false));
    if (!data) return false;
    auto magnitude = [&data](const float* p) {
        VECTOR3 v(p[0], p[1], p[2]);
        return data->getFieldMag(v);
    };
    const int q = lines->seedSlot;
    std::vector<std::vector<float>> remembered(lines->getNumLines());
    for (int i = 0; i < lines->getNumLines(); ++i) {
        const int first = lines->firstSlots[i], last = first + lines->pointCounts[i] - 1;
        int best = -1, chosen = -1;
        float bestM = -1.0f;
        // The strict comparison keeps the first point met on a tie, and starting from -1 lets a
        // magnitude of 0 still win over nothing.
        auto better = [&](int k, float m) {
            if (m > bestM) {
                bestM = m;
                best = k;
            }
        };
        if (paths) {
            // A line with no usable seed point is skipped and its path point stays as it is.
            if (!lines->validSlot(q) || marker(lines->slotPoint(i, q))) continue;
            const float r = magnitude(lines->slotPoint(i, q));
            // Walks from the seed slot in one direction: a marker or a
            // negative magnitude ends it, a weak point cuts the line there,
            // a strong one is chosen at once; true when one was chosen.
            auto walk = [&](int dir, int end) {
                for (int k = q; dir < 0 ? k >= end : k <= end; k += dir) {
                    const float* p = lines->slotPoint(i, k);
                    const float m = marker(p) ? -1.0f : magnitude(p);
                    if (m < 0.0f) return false;
                    // The threshold is relative to the seed: a seed magnitude of 4 and priorityMin
                    // of 0.5 cut the line at the first point below 2. The cut is passed as an
                    // offset from the seed slot, so slot 47 with the seed at 50 gives -3.
                    if (m < priorityMin * r) {
                        if (dir < 0) lines->setFlowBegin(i, k - q);
                        else lines->setFlowEnd(i, k - q);
                        return false;
                    }
                    // An absolute limit. Reaching it ends the search even if a stronger point lies
                    // further along.
                    if (m >= priorityMax) {
                        chosen = k;
                        return true;
                    }
                    better(k, m);
                }
                return false;
            };
            bool done = false;
            // Backward goes first. A point chosen there, or a backward-only direction, skips the
            // forward walk. Otherwise the best point found so far carries over, and the forward
            // walk has to beat it.
            if (integrationDirection <= 0 && q >= first)
                done = walk(-1, std::max(first, 0)) || integrationDirection < 0;
            if (!done && q <= last) walk(1, std::min(last, lines->pointCapacity - 1));
            // A point that reached priorityMax outranks the strongest one merely seen. If there is
            // neither, the path point is not changed.
            const int point = chosen >= 0 ? chosen : best;
            if (point >= 0) {
                const float* p = lines->slotPoint(i, point);
                paths->setPointAtTime(i, float(step), p[0], p[1], p[2]);
            }
        } else {
            // Without paths neither threshold applies: this takes the strongest point from the
            // seed slot to the end of the line.
            for (int k = std::max(q, 0); k <= std::min(last, lines->pointCapacity - 1); ++k) {
                const float* p = lines->slotPoint(i, k);
                if (marker(p)) continue;
                const float m = magnitude(p);
                if (m >= 0.0f) better(k, m);
            }
            if (best >= 0)
                remembered[i].assign(lines->slotPoint(i, best), lines->slotPoint(i, best) + 3);
        }
    }
    if (!paths) {
        // The seed slot moves only after all lines have been searched, since the search relies on
        // the old layout. It leaves room on the side the line will grow: with capacity 100 it is
        // slot 99 for backward, 50 for both directions and 0 for forward.
        lines->flowDirection = integrationDirection;
        lines->seedSlot = integrationDirection < 0
                              ? lines->pointCapacity - 1
                              : (integrationDirection == 0 ? lines->pointCapacity / 2 : 0);
        for (int i = 0; i < lines->getNumLines(); ++i) {
            lines->firstSlots[i] = lines->seedSlot;
            lines->pointCounts[i] = 1;
            if (!lines->validSlot(lines->seedSlot)) continue;
            float* s = lines->slotPoint(i, lines->seedSlot);
            // A line for which nothing was found gets the marker in all three coordinates, so that
            // later steps can tell it has no seed.
            for (int a = 0; a < 3; ++a)
                s[a] = remembered[i].empty() ? kEndMarker : remembered[i][a];
        }
    }
    // Gives the grids back to the manager while the FieldData still exists; the unique_ptr deletes
    // it on return.
    data->releaseData(manager);
    return true;
}

namespace {

// Sets up slots, field and integrator of an unsteady request from start to
// end; false when a listed step is missing or the domain is empty.
bool prepareUnsteady(const std::string names[3], int slotCount, int start, int end, int direction,
                     double fieldScale, CartesianGrid* region, const bool periodic[3],
                     UnsteadyRun* run) {
    if (!region) return false;
    // Sized before data() is taken below, so the pointers handed to the solution stay valid.
    for (int c = 0; c < 3; ++c) run->slots[c].assign(size_t(slotCount), nullptr);
    RegularGrid** arrays[3];
    // An absent component gets no array at all, as opposed to an array of empty slots.
    for (int c = 0; c < 3; ++c) arrays[c] = names[c] != "0" ? run->slots[c].data() : nullptr;
    run->solution = new Solution(arrays[0], arrays[1], arrays[2], slotCount, periodic);
    run->solution->fieldScale = float(fieldScale);
    run->solution->firstTimeStep = start;
    run->solution->lastTimeStep = end;
    run->solution->timeDirection = direction;
    run->field.reset(new CVectorField(region, run->solution, slotCount));
    run->streak.reset(new vtCStreakLine(run->field.get()));
    run->streak->setTimeDirection(direction);
    return true;
}

}  // namespace

// Moves particles one time step at a time from start towards end and appends what they pass
// through to the path lines. If a grid cannot be fetched midway it returns false, and points
// written by earlier steps remain in paths.
bool VaporFlow::ExtendPathLines(PathLineData* paths, int start, int end, bool omitExitPoints) {
    if (!paths || !manager || start == end) return false;
    sampleSpacing = unsteadySampleSpacing;
    const int d = start < end ? 1 : -1;
    paths->flowDirection = d;
    const int ps = timeStepPosition(start), pe = timeStepPosition(end);
    if (ps < 0 || pe < 0 || ps == pe) return false;
    // d is the direction in time and dp the direction through the list. For the list 0, 5, 10 from
    // 10 to 0, ps is 2, pe is 0, dp is -1 and there are 3 slots.
    const int dp = pe > ps ? 1 : -1;
    // One slot per listed step of the span: the arrays the solution reads.
    const int slotCount = std::abs(pe - ps) + 1;
    UnsteadyRun run;
    if (!prepareUnsteady(unsteadyComponents, slotCount, start, end, d, unsteadyFieldScale,
                         makeRegion(size_t(start), regionMinVoxel, regionMaxVoxel), periodic, &run))
        return false;
    run.streak->setParticleLife(paths->pointCapacity);
    run.streak->setSamplingInterval(float(1.0 / sampleSpacing));
    // A single average distance serves for every pair, so it matches each of them only in an
    // evenly spaced list: 0, 5, 10 gives 10 / 2 = 5.
    const int spacing = std::abs(end - start) / std::abs(pe - ps);
    int lowerPos = ps;
    // Loads the grids of one list position into a slot. Positions index the caller's list, while
    // slots count from the start of the span.
    auto fetch = [&](int position, int slot) {
        RegularGrid* g[3];
        if (!Get3GridData(size_t(unsteadyTimeSteps[position]), unsteadyComponents[0],
                          unsteadyComponents[1], unsteadyComponents[2], regionMinVoxel,
                          regionMaxVoxel, &g[0], &g[1], &g[2]))
            return false;
        run.solution->SetGrid(slot, g[0], g[1], g[2], periodic);
        return true;
    };
    // Runs over every step, not just the listed ones, and stops before end because the last round
    // already advects up to it. With the list 0, 5, 10, step 0 loads slots 0 and 1, steps 1 to 4
    // reuse them, and step 5 loads slot 2 and empties slot 0.
    for (int t = start; t != end; t += d) {
        // Evaluated before lowerPos moves, so it has to test both ends of the current interval.
        // The comparison with pe keeps the index from running past the span.
        const bool listed = t == unsteadyTimeSteps[lowerPos] ||
                            (lowerPos + dp != pe + dp && t == unsteadyTimeSteps[lowerPos + dp]);
        if (t != start && lowerPos + dp != pe + dp && t == unsteadyTimeSteps[lowerPos + dp])
            lowerPos += dp;
        const int upperPos = lowerPos + dp;
        const int j = std::abs(lowerPos - ps);
        const double uLower = manager->GetTSUserTime(size_t(unsteadyTimeSteps[lowerPos]));
        const double uUpper = upperPos != pe + dp
                                  ? manager->GetTSUserTime(size_t(unsteadyTimeSteps[upperPos]))
                                  : uLower;
        // User time elapsed between the lower listed step and t, which places t within the
        // interval.
        run.solution->timeOffset = float(manager->GetTSUserTime(size_t(t)) - uLower);
        // The data manager knows no user times (all 0): the steps themselves
        // are the time then, or the particles would never move.
        const double userSpan = std::fabs(uUpper - uLower);
        // User time per time step: listed steps 5 apart with user times 0 and 20 give a scale of
        // 4.
        run.solution->timeScale = userSpan > 0.0 && spacing > 0 ? float(userSpan / spacing) : 1.0f;
        run.solution->slotSpacing = spacing > 0 ? spacing : 1;
        // The step sizes are set once from the first grids and kept for the whole run.
        if (t == start) {
            if (!fetch(lowerPos, j)) return false;
            double s[3];
            run.solution->getMinGridSpacing(j, s);
            run.streak->setInitialStepSize(getInitStepSize(s));
            run.streak->setMaxStepSize(getMaxStepSize(s));
        }
        // Only the upper grids are new, because the lower ones were loaded as the upper slot of
        // the previous interval.
        if (listed && upperPos != pe + dp) {
            if (!fetch(upperPos, j + 1)) return false;
            // Slot j - 1 lies behind the current interval and is emptied, so only two slots hold
            // grids at a time.
            if (t != start && j >= 1)
                run.solution->SetGrid(j - 1, nullptr, nullptr, nullptr, periodic);
        }
        // Seeds are added before execute so that they can be injected in the same round. With none
        // added, execute still runs to move the live particles on.
        const int added = run.streak->addSeeds(float(t), paths);
        run.streak->execute(float(t), paths, added > 0, omitExitPoints);
    }
    return true;
}

// Advects the seeds of the start store through time, with each time step's points going into that
// step's own store. It returns false if the start store yields no seeds or a grid cannot be
// fetched.
bool VaporFlow::AdvectFieldLines(FlowLineData** perTimeStep, size_t storeCount, int start, int end,
                                 int maxSamples) {
    if (!perTimeStep || !manager || start == end || start < 0 || size_t(start) >= storeCount)
        return false;
    const int d = start < end ? 1 : -1;
    const int ps = timeStepPosition(start), pe = timeStepPosition(end);
    if (ps < 0 || pe < 0 || ps == pe) return false;
    const int dp = pe > ps ? 1 : -1;
    const int slotCount = std::abs(pe - ps) + 1;
    UnsteadyRun run;
    if (!prepareUnsteady(unsteadyComponents, slotCount, start, end, d, unsteadyFieldScale,
                         makeRegion(size_t(start), regionMinVoxel, regionMaxVoxel), periodic, &run))
        return false;
    // One point per time step with both ends included: steps 3 to 7 need 5.
    run.streak->setParticleLife(std::abs(end - start) + 1);
    run.streak->setSamplingInterval(float(1.0 / unsteadySampleSpacing));
    // The average distance between listed steps, kept at 1 or more so that it is never 0 when the
    // list is denser than the steps.
    run.solution->slotSpacing = std::max(1, std::abs(end - start) / std::abs(pe - ps));
    // Copies only the pointers, so the samples land in the caller's stores.
    std::vector<FlowLineData*> stores(perTimeStep, perTimeStep + storeCount);
    if (run.streak->addFLASeeds(float(start), stores[size_t(start)], maxSamples) == 0) return false;
    int lowerPos = ps;
    for (int t = start; t != end; t += d) {
        if (t != start && lowerPos + dp != pe + dp && t == unsteadyTimeSteps[lowerPos + dp])
            lowerPos += dp;
        const int j = std::abs(lowerPos - ps);
        // Between listed steps the loaded slots and step sizes are reused. At each listed step
        // both ends of the interval are loaded and, unlike in ExtendPathLines, the step sizes are
        // computed again.
        if (t == start || t == unsteadyTimeSteps[lowerPos]) {
            for (int slot : {j, j + 1}) {
                // Converts a slot back to a list position: with ps at 2 and dp at -1, slot 1 is
                // position 1. The test that follows drops the slot beyond the end of the span.
                const int position = ps + dp * slot;
                if (slot >= slotCount) continue;
                RegularGrid* g[3];
                if (!Get3GridData(size_t(unsteadyTimeSteps[position]), unsteadyComponents[0],
                                  unsteadyComponents[1], unsteadyComponents[2], regionMinVoxel,
                                  regionMaxVoxel, &g[0], &g[1], &g[2]))
                    return false;
                run.solution->SetGrid(slot, g[0], g[1], g[2], periodic);
            }
            double s[3];
            run.solution->getMinGridSpacing(j, s);
            run.streak->setInitialStepSize(getInitStepSize(s));
            run.streak->setMaxStepSize(getMaxStepSize(s));
        }
        // Seeds are injected in the first round only; later rounds carry on the particles that are
        // still alive.
        run.streak->advectFLAPoints(float(t), d, stores, t == start);
    }
    return true;
}

}  // namespace OSUFlow
