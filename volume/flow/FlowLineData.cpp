/*
 * Stores flow lines as fixed-size rows of point slots, each line described by a first slot, a
 * count and end flags. Steady lines address a slot by its offset from the seed slot, while path
 * lines turn a time into a slot; both then widen the line's range to take in what was written.
 * Scaling and resampling walk that range, clipped to the capacity, and skip slots that hold a
 * marker in x. Points, speeds and colours share slot numbers, so an index found in one array
 * applies to the others.
 */
#include "volume/flow/FlowLineData.h"

#include <algorithm>
#include <cstring>

namespace OSUFlow {

namespace {

float** allocateRows(int rows, int width) {
    float** a = new float*[rows];
    for (int i = 0; i < rows; ++i) {
        a[i] = new float[width];
        std::fill(a[i], a[i] + width, 0.0f);
    }
    return a;
}

// Accepts null because the speed and colour arrays are optional; rows must equal the number given
// to allocateRows.
void freeRows(float** a, int rows) {
    if (!a) return;
    for (int i = 0; i < rows; ++i) delete[] a[i];
    delete[] a;
}

}  // namespace

FlowLineData::FlowLineData(int lines, int capacity, bool keepSpeeds, int direction,
                           bool keepColours)
    : pointCapacity(std::max(0, capacity)),
      lineCount(std::max(0, lines)),
      flowDirection(direction) {
    // The seed sits where the row leaves room for the allowed direction: with capacity 100 that is
    // slot 99 for backward, 50 for both ways and 0 for forward.
    seedSlot = direction < 0 ? pointCapacity - 1 : (direction == 0 ? pointCapacity / 2 : 0);
    firstSlots = new int[lineCount];
    pointCounts = new int[lineCount];
    endFlags = new int[lineCount];
    for (int i = 0; i < lineCount; ++i) {
        // A one-way line begins at its seed slot, a two-way line at -1 until its first point is
        // written. A count of -1 marks a line without points.
        firstSlots[i] = direction > 0 ? 0 : (direction < 0 ? pointCapacity - 1 : -1);
        pointCounts[i] = -1;
        endFlags[i] = 0;
    }
    slotPoints = allocateRows(lineCount, 3 * pointCapacity);
    slotSpeeds = keepSpeeds ? allocateRows(lineCount, pointCapacity) : nullptr;
    slotColours = keepColours ? allocateRows(lineCount, 4 * pointCapacity) : nullptr;
}

// lineCount is public but must still hold its constructed value here, since it bounds the rows
// that are freed.
FlowLineData::~FlowLineData() {
    delete[] firstSlots;
    delete[] pointCounts;
    delete[] endFlags;
    freeRows(slotPoints, lineCount);
    freeRows(slotSpeeds, lineCount);
    freeRows(slotColours, lineCount);
}

// Makes a deep copy that the caller owns. The result is a plain FlowLineData even when called on
// path lines, so the time mapping and seed indices do not come along.
FlowLineData* FlowLineData::clone() const {
    FlowLineData* c = new FlowLineData(lineCount, pointCapacity, slotSpeeds != nullptr,
                                       flowDirection, slotColours != nullptr);
    c->seedSlot = seedSlot;
    std::copy(firstSlots, firstSlots + lineCount, c->firstSlots);
    std::copy(pointCounts, pointCounts + lineCount, c->pointCounts);
    std::copy(endFlags, endFlags + lineCount, c->endFlags);
    for (int i = 0; i < lineCount; ++i) {
        std::memcpy(c->slotPoints[i], slotPoints[i], sizeof(float) * 3 * pointCapacity);
        if (slotSpeeds) std::memcpy(c->slotSpeeds[i], slotSpeeds[i], sizeof(float) * pointCapacity);
        if (slotColours)
            std::memcpy(c->slotColours[i], slotColours[i], sizeof(float) * 4 * pointCapacity);
    }
    return c;
}

// Slots skipped between the old range and the new point count as part of the line although nothing
// was written to them.
bool FlowLineData::setFlowPoint(int line, int k, float x, float y, float z) {
    int s = seedSlot + k;
    if (!validLine(line) || !validSlot(s)) return false;
    float* p = slotPoint(line, s);
    p[0] = x;
    p[1] = y;
    p[2] = z;
    int& first = firstSlots[line];
    int& count = pointCounts[line];
    if (first < 0) {
        first = s;
        count = 1;
    } else if (s < first) {
        // With slots 50 to 52 in use, writing slot 49 keeps end 52 and gives first 49, count 4.
        // The floor of 1 serves a backward line still at count -1, whose end is then its seed
        // slot.
        int end = first + std::max(count, 1) - 1;  // the old end stays
        first = s;
        count = end - first + 1;
    } else if (s > first + count - 1) {
        count = flowDirection > 0 ? k + 1 : seedSlot + k + 1 - first;
    }
    return true;
}

// Makes offset k the last point, itself included: seed slot 50, first slot 40 and k = 5 give 16
// points, slots 40 to 55. An offset beyond the row is pulled back to the last slot.
void FlowLineData::setFlowEnd(int line, int k) {
    if (!validLine(line)) return;
    k = std::min(k, pointCapacity - 1 - seedSlot);
    pointCounts[line] = flowDirection > 0 ? k + 1 : seedSlot + k - firstSlots[line] + 1;
}

void FlowLineData::setFlowBegin(int line, int k) {
    if (!validLine(line)) return;
    int s = std::max(0, seedSlot + k);
    // The end stays put while the start moves: slots 50 to 52 with seed slot 50 and k = -4 become
    // first 46, count 7. A line without points is taken to end at its seed slot.
    int end = firstSlots[line] >= 0 && pointCounts[line] > 0
                  ? firstSlots[line] + pointCounts[line] - 1
                  : seedSlot;
    firstSlots[line] = s;
    pointCounts[line] = end - s + 1;
}

bool FlowLineData::setSpeed(int line, int k, float speed) {
    int s = seedSlot + k;
    if (!slotSpeeds || !validLine(line) || !validSlot(s)) return false;
    slotSpeeds[line][s] = speed;
    return true;
}

int FlowLineData::getMaxLength(int direction) const {
    if (flowDirection != 0) return (direction > 0) == (flowDirection > 0) ? pointCapacity : 0;
    // The shorter side decides, seed included: capacity 100 has 51 slots back to the start and 50
    // to the end, so 50.
    return std::min(pointCapacity - seedSlot, seedSlot + 1);
}

void FlowLineData::scaleLines(const float scale[3]) {
    if (scale[0] == 1.0f && scale[1] == 1.0f && scale[2] == 1.0f) return;
    for (int i = 0; i < lineCount; ++i) {
        int first = std::max(0, firstSlots[i]);
        int last = std::min(pointCapacity - 1, firstSlots[i] + pointCounts[i] - 1);
        for (int s = first; s <= last; ++s) {
            float* p = slotPoint(i, s);
            // Markers are special values in x; scaling one would turn it into an ordinary-looking
            // coordinate.
            if (isMarker(p[0])) continue;
            for (int a = 0; a < 3; ++a) p[a] *= scale[a];
        }
    }
}

// Spreads at most maxCount picks evenly over the line's valid points, leaving out flagged exit
// points, and writes their slot numbers to indices. Returns how many were picked, 0 when no point
// remains between the exits.
int FlowLineData::resampleFieldLines(int* indices, int maxCount, int line) const {
    if (!validLine(line) || !indices || maxCount < 1) return 0;
    int first = std::max(0, firstSlots[line]);
    int last = std::min(pointCapacity - 1, firstSlots[line] + pointCounts[line] - 1);
    int valid = 0;
    for (int s = first; s <= last; ++s)
        if (!isMarker(slotPoint(line, s)[0])) ++valid;
    int a = valid - ((endFlags[line] & kFirstIsExit) ? 1 : 0) -
            ((endFlags[line] & kLastIsExit) ? 1 : 0);
    if (a < 1) return 0;
    int from = first + ((endFlags[line] & kFirstIsExit) ? 1 : 0);
    int to = last - ((endFlags[line] & kLastIsExit) ? 1 : 0);
    int m = std::min(maxCount, a);
    int j = 0, previous = -1;
    for (int s = from; s <= to && j < a; ++s) {
        if (isMarker(slotPoint(line, s)[0])) continue;
        if (m >= a) {
            indices[j] = s;
        } else {
            // Maps the j-th valid point to the nearest of m outputs. The first half keeps the
            // first point that maps to an output and the second half the last, so both ends
            // survive: 10 points into 4 picks gives points 0, 2, 7 and 9.
            int i = a > 1 ? int(float(j) * float(m - 1) / float(a - 1) + 0.5f) : 0;
            if (j > a / 2 || i != previous) indices[i] = s;
            previous = i;
        }
        ++j;
    }
    return m;
}

// Shifts each row left so that its first valid point lands in slot 0, then recomputes the count.
// Only the points move.
void FlowLineData::realignFlowLines() {
    for (int i = 0; i < lineCount; ++i) {
        int count = std::min(pointCounts[i], pointCapacity);
        int j = -1;
        for (int s = 0; s < count; ++s)
            if (!isMarker(slotPoint(i, s)[0])) {
                j = s;
                break;
            }
        if (count < 1 || j < 0) {
            pointCounts[i] = flowDirection > 0 ? 1 : seedSlot - firstSlots[i] + 1;
            continue;
        }
        if (j == 0) continue;
        float* row = slotPoints[i];
        int q = 0;
        // Copying in place works because q stays below f, so no float is overwritten before it is
        // read. The run ends at the first marker, even if valid points follow it.
        for (int f = 3 * j; f < 3 * count; ++f, ++q) {
            if (row[f] == kEndMarker || row[f] == kStationaryMarker) break;
            row[q] = row[f];
        }
        // q counts floats, so this is the index of the last moved point: 15 floats give e = 4, and
        // a forward line then has 5 points.
        int e = q > 0 ? (q - 1) / 3 : 0;
        pointCounts[i] = flowDirection > 0 ? e + 1 : e + seedSlot - firstSlots[i] + 1;
    }
}

// ---- path lines

PathLineData::PathLineData(int lines, int capacity, bool keepSpeeds, int direction,
                           bool keepColours, int start, float perStep)
    : FlowLineData(lines, capacity, keepSpeeds, direction, keepColours),
      startTimeStep(start),
      samplesPerTimeStep(perStep > 0.0f ? perStep : 1.0f),
      insertedLines(0) {
    seedIndices = new int[lineCount];
    // -1 means that no seed has been inserted into the line yet.
    for (int i = 0; i < lineCount; ++i) seedIndices[i] = -1;
}

PathLineData::~PathLineData() { delete[] seedIndices; }

// Rounds to the nearest slot for times from the start onward: start 10, 4 samples per step and t =
// 12.3 give 9.2, hence slot 9. The result is not bounded, so callers check it.
int PathLineData::slotOfTime(float t) const {
    return int((t - float(startTimeStep)) * samplesPerTimeStep + 0.5f);
}

bool PathLineData::writeSlot(int line, int s, float x, float y, float z) {
    if (!validLine(line) || !validSlot(s)) return false;
    float* p = slotPoint(line, s);
    p[0] = x;
    p[1] = y;
    p[2] = z;
    return true;
}

// The count grows by one however far the slot lies outside the range, so a line has to be written
// slot after slot, in either direction.
bool PathLineData::setPointAtTime(int line, float t, float x, float y, float z) {
    const int s = slotOfTime(t);
    if (!writeSlot(line, s, x, y, z)) return false;
    if (firstSlots[line] < 0 || pointCounts[line] < 1) {
        firstSlots[line] = s;
        pointCounts[line] = 1;
    } else if (s < firstSlots[line]) {
        firstSlots[line] = s;
        pointCounts[line] += 1;
    } else if (s > firstSlots[line] + pointCounts[line] - 1) {
        pointCounts[line] += 1;
    }
    return true;
}

void PathLineData::setSpeedAtTime(int line, float t, float speed) {
    int s = slotOfTime(t);
    if (slotSpeeds && validLine(line) && validSlot(s)) slotSpeeds[line][s] = speed;
}

void PathLineData::setFlowStartAtTime(int line, float t) {
    if (!validLine(line)) return;
    int s = std::max(0, std::min(slotOfTime(t), pointCapacity - 1));
    // Keeps the last slot in place: first 10 with count 5 moved to slot 8 gives count 7, still
    // ending at 14.
    if (firstSlots[line] >= 0 && pointCounts[line] >= 0) pointCounts[line] += firstSlots[line] - s;
    firstSlots[line] = s;
}

// The slot of t is itself excluded, unlike in setFlowEnd, which is why it may equal the capacity.
// The start must be set beforehand, as the count is measured from it.
void PathLineData::setFlowEndAtTime(int line, float t) {
    if (!validLine(line)) return;
    int s = std::max(0, std::min(slotOfTime(t), pointCapacity));
    pointCounts[line] = std::max(0, s - firstSlots[line]);
}

// Fills the next unused line. On failure insertedLines does not advance, so the next call tries
// the same line again.
bool PathLineData::insertSeedAtTime(int seedIndex, float t, float x, float y, float z) {
    const int line = insertedLines;
    const int s = slotOfTime(t);
    if (!writeSlot(line, s, x, y, z)) return false;
    firstSlots[line] = s;
    pointCounts[line] = 1;
    seedIndices[line] = seedIndex;
    ++insertedLines;
    return true;
}

// Works in whole time steps, rounding the start up and the end down. With start step 0, 4 samples
// per step and slots 5 to 14, the line covers times 2 to 3.
bool PathLineData::lineCoversTime(int i, float t) const {
    if (!validLine(i) || firstSlots[i] < 0 || pointCounts[i] < 1) return false;
    float first = float(firstSlots[i]);
    bool starts = float(startTimeStep) + float(int(first / samplesPerTimeStep + 0.999f)) <= t;
    bool ends = float(int((first + float(pointCounts[i]) - 1.0f) / samplesPerTimeStep +
                          float(startTimeStep))) >= t;
    return starts && ends;
}

int PathLineData::getNumLinesAtTime(float t) const {
    int n = 0;
    for (int i = 0; i < insertedLines; ++i)
        if (lineCoversTime(i, t)) ++n;
    return n;
}

// Tests single slots, so it can return a point at a time for which lineCoversTime is false. The
// pointer leads into the line's own row.
const float* PathLineData::getPointAtTime(int line, float t) const {
    int s = slotOfTime(t);
    if (!validLine(line) || firstSlots[line] < 0 || s < firstSlots[line] ||
        s > firstSlots[line] + pointCounts[line] - 1 || !validSlot(s))
        return nullptr;
    return slotPoint(line, s);
}

}  // namespace OSUFlow
