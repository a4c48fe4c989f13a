/*
 * Places seed points in a rake, a box that may be flat along some axes, either at regular spacing
 * or at random with a bias towards strong or weak field. GetSeeds chooses the rake class and
 * obtains the field; the biased generators draw more candidates than needed, sort them by field
 * magnitude and keep the best n. Rake coordinates are relative to the data's minimum corner, which
 * writeSeed adds. The random generator keeps its table in variables shared by all calls, so
 * concurrent seeding would mix sequences.
 */
#include "volume/flow/Seeding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "volume/DataMgr.h"
#include "volume/flow/Field.h"
#include "volume/flow/VaporFlow.h"

namespace OSUFlow {

namespace {

const long kModulus = 2147483647;  // 2^31 - 1
const long kMultiplier = 16807;
const long kSchrageQ = 127773;  // modulus / multiplier
const long kSchrageR = 2836;    // modulus % multiplier
const int kTable = 32;
// Rounded up so that an output divided by it is a table index from 0 to 31, even for the largest
// output 2147483646.
const long kDivisor = 1 + (kModulus - 1) / kTable;  // 67108864
const double kScale = 1.0 / double(kModulus);
const double kLargest = 1.0 - 1.2e-7;

long shuffleTable[kTable];
// Zero means that the table has not been filled yet, which makes ran1 seed itself.
long previousOutput = 0;

// Computes 16807 * x modulo 2^31 - 1 by Schrage's method, so that no intermediate value leaves 32
// bits. For x = 127774, k is 1 and the result 16807 - 2836 = 13971. A state of 0 would stay 0.
long advance(long x) {
    long k = x / kSchrageQ;
    x = kMultiplier * (x - k * kSchrageQ) - kSchrageR * k;
    return x < 0 ? x + kModulus : x;
}

// The cap keeps the weight below 1 after narrowing to float.
float draw(long* state) { return std::min(float(ran1(state)), 0.9999999f); }

// Buffer of candidate records; fails (0) when it would hold fewer than 2n.
size_t biasedBufferSize(size_t n, size_t extra) {
    // Behind the n records kept there must be room for at least n new ones. For n = 10000 and
    // extra = 80000 the size is 72500; any n above 62500 fails.
    size_t size = std::min(n + 62500, n + extra);
    return size < 2 * n ? 0 : size;
}

// A record is four floats: the key, then x, y and z. Sorting indices first moves each record as a
// whole, and the stable sort leaves equal keys in the order drawn, so results repeat for the same
// random seed.
void sortRecords(float* records, size_t count, bool ascending) {
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [records, ascending](size_t a, size_t b) {
        return ascending ? records[4 * a] < records[4 * b] : records[4 * a] > records[4 * b];
    });
    std::vector<float> copy(records, records + 4 * count);
    for (size_t i = 0; i < count; ++i)
        for (int f = 0; f < 4; ++f) records[4 * i + f] = copy[4 * order[i] + f];
}

// stride counts floats from one seed to the next; only the first three of them are written.
void writeSeed(float* seeds, size_t i, int stride, const double* extents, double x, double y,
               double z) {
    float* s = seeds + i * size_t(stride);
    s[0] = float(x + extents[0]);
    s[1] = float(y + extents[1]);
    s[2] = float(z + extents[2]);
}

float validMagnitude(FieldData* field, const double* extents, double x, double y, double z) {
    // Without a field all candidates tie at 0, and the stable sort then leaves them in drawing
    // order.
    if (!field) return 0.0f;
    VECTOR3 p(float(x + extents[0]), float(y + extents[1]), float(z + extents[2]));
    return field->getValidFieldMag(p);
}

// Candidates along `dims` axes of the rake (the line and the plane): every
// candidate is kept with its magnitude as key; the best n stay in front.
bool biasedAlongAxes(const double* extents, float bias, FieldData* field, const size_t* counts,
                     const double* lo, const double* hi, float* seeds, unsigned int randomSeed,
                     int stride, const int* axes, int dims) {
    const size_t n = counts[0] * counts[1] * counts[2];
    // The surplus doubles with each unit of bias: n = 1000 and bias 3 or -3 give 8000 extra, 9000
    // candidates in all.
    const size_t extra = size_t(std::pow(2.0, std::fabs(bias)) * double(n));
    const size_t candidates = n + extra;
    const size_t size = biasedBufferSize(n, extra);
    if (n == 0) return true;
    if (size == 0) return false;
    // A state of zero or less makes ran1 refill its table, so the same randomSeed gives the same
    // seeds whatever was drawn before. Seeds 0 and 1 give the same sequence.
    long state = -long(randomSeed);
    std::vector<float> records(4 * size);
    size_t position = 0;
    for (size_t c = 0; c < candidates; ++c) {
        double p[3] = {lo[0], lo[1], lo[2]};
        if (dims == 1) {
            // One weight serves all three axes, which keeps the candidate on the line between the
            // two corners.
            const float w = draw(&state);
            for (int a = 0; a < 3; ++a) p[a] = lo[a] + w * (hi[a] - lo[a]);
        } else {
            for (int d = 0; d < dims; ++d)
                p[axes[d]] = lo[axes[d]] + draw(&state) * (hi[axes[d]] - lo[axes[d]]);
        }
        float* r = &records[4 * position++];
        r[0] = validMagnitude(field, extents, p[0], p[1], p[2]);
        r[1] = float(p[0]);
        r[2] = float(p[1]);
        r[3] = float(p[2]);
        // A full buffer is sorted and only its first n records survive; later candidates overwrite
        // the rest. With n = 10000, size 72500 and 90000 candidates, the first sort comes at
        // 72500, the other 17500 go in behind the best 10000, and the last sort covers 27500. A
        // negative bias sorts ascending and so keeps the smallest magnitudes.
        if (position == size || c + 1 == candidates) {
            sortRecords(records.data(), position, bias < 0);
            position = n;
        }
    }
    for (size_t i = 0; i < n; ++i)
        writeSeed(seeds, i, stride, extents, records[4 * i + 1], records[4 * i + 2],
                  records[4 * i + 3]);
    return true;
}

}  // namespace

long minimal_standard_next(long x) { return advance(x); }

// Returns a number above 0 and below 1 from the multiplicative generator, shuffled through a table
// to break up the correlation between successive values. The caller holds the running state in
// idum; the table is shared.
double ran1(long* idum) {
    if (*idum <= 0 || previousOutput == 0) {
        *idum = std::max(-*idum, 1L);
        // The first eight values are discarded as warm-up, the next 32 fill the table from the top
        // down.
        for (int j = kTable + 7; j >= 0; --j) {
            *idum = advance(*idum);
            if (j < kTable) shuffleTable[j] = *idum;
        }
        previousOutput = shuffleTable[0];
    }
    *idum = advance(*idum);
    // The previous output selects the entry to return now, and the fresh value takes its place.
    const int j = int(previousOutput / kDivisor);
    previousOutput = shuffleTable[j];
    shuffleTable[j] = *idum;
    return std::min(kScale * double(previousOutput), kLargest);
}

int compLT(const void* a, const void* b) {
    const float x = *static_cast<const float*>(a), y = *static_cast<const float*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compGT(const void* a, const void* b) { return -compLT(a, b); }

// Both first and last are included. A range that is reversed or runs past the records is ignored
// without notice.
void Rake::PointSorter::sortPoints(size_t first, size_t last, bool ascending) {
    if (last < first || last >= count) return;
    sortRecords(records + 4 * first, last - first + 1, ascending);
}

// ---- regular seeding

void PointRake::GenSeedRegular(const double* extents, const size_t* counts, const double* lo,
                               const double* hi, float* seeds, int stride) {
    // Every requested seed gets the same position, the middle of the rake.
    const size_t n = counts[0] * counts[1] * counts[2];
    for (size_t i = 0; i < n; ++i)
        writeSeed(seeds, i, stride, extents, (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2,
                  (lo[2] + hi[2]) / 2);
}

void LineRake::GenSeedRegular(const double* extents, const size_t* counts, const double* lo,
                              const double* hi, float* seeds, int stride) {
    const size_t n = counts[0] * counts[1] * counts[2];
    for (size_t i = 1; i <= n; ++i) {
        // Dividing by n + 1 keeps seeds off the end points: three seeds lie at 1/4, 1/2 and 3/4 of
        // the line.
        const double t = double(i) / double(n + 1);
        writeSeed(seeds, i - 1, stride, extents, lo[0] + t * (hi[0] - lo[0]),
                  lo[1] + t * (hi[1] - lo[1]), lo[2] + t * (hi[2] - lo[2]));
    }
}

// Takes the axis with a count of 1 as the plane's normal and lays a grid over the other two.
void PlaneRake::GenSeedRegular(const double* extents, const size_t* counts, const double* lo,
                               const double* hi, float* seeds, int stride) {
    int inner, outer;
    size_t innerCount, outerCount;
    if (counts[2] == 1) {
        inner = 0;
        innerCount = counts[0] == 1 ? counts[1] : counts[0];
        outer = 1;
        outerCount = counts[1];
    } else if (counts[1] == 1) {
        inner = 0;
        innerCount = counts[0];
        outer = 2;
        outerCount = counts[2];
    } else if (counts[0] == 1) {
        inner = 1;
        innerCount = counts[1];
        outer = 2;
        outerCount = counts[2];
    } else {
        return;  // no normal axis: the callers always give one count 1
    }
    size_t index = 0;
    for (size_t i = 1; i <= outerCount; ++i)
        for (size_t j = 1; j <= innerCount; ++j) {
            // The axis that is neither inner nor outer stays at its lower bound. The inner axis
            // runs fastest: counts 3, 2, 1 give x at 1/4, 1/2 and 3/4 for y at 1/3, then the same
            // for y at 2/3.
            double p[3] = {lo[0], lo[1], lo[2]};
            p[inner] = lo[inner] + double(j) / double(innerCount + 1) * (hi[inner] - lo[inner]);
            p[outer] = lo[outer] + double(i) / double(outerCount + 1) * (hi[outer] - lo[outer]);
            writeSeed(seeds, index++, stride, extents, p[0], p[1], p[2]);
        }
}

// x runs fastest, then y, then z, so with counts 3, 2, 2 the first seed of the second z layer has
// index 6. No seed touches a face of a box with extent.
void SolidRake::GenSeedRegular(const double* extents, const size_t* counts, const double* lo,
                               const double* hi, float* seeds, int stride) {
    size_t index = 0;
    for (size_t i = 1; i <= counts[2]; ++i)
        for (size_t j = 1; j <= counts[1]; ++j)
            for (size_t k = 1; k <= counts[0]; ++k)
                writeSeed(seeds, index++, stride, extents,
                          lo[0] + double(k) / double(counts[0] + 1) * (hi[0] - lo[0]),
                          lo[1] + double(j) / double(counts[1] + 1) * (hi[1] - lo[1]),
                          lo[2] + double(i) / double(counts[2] + 1) * (hi[2] - lo[2]));
}

// ---- biased random seeding

bool PointRake::GenSeedBiased(const double* extents, float, float, float, FieldData*,
                              const size_t* counts, const double* lo, const double* hi,
                              float* seeds, unsigned int, int stride) {
    // A point leaves nothing to choose from, so bias, field and random seed have no effect.
    GenSeedRegular(extents, counts, lo, hi, seeds, stride);
    return true;
}

bool LineRake::GenSeedBiased(const double* extents, float bias, float, float, FieldData* field,
                             const size_t* counts, const double* lo, const double* hi, float* seeds,
                             unsigned int randomSeed, int stride) {
    // Not read for a single dimension, where one weight moves all axes together.
    const int axes[1] = {0};
    return biasedAlongAxes(extents, bias, field, counts, lo, hi, seeds, randomSeed, stride, axes,
                           1);
}

bool PlaneRake::GenSeedBiased(const double* extents, float bias, float, float, FieldData* field,
                              const size_t* counts, const double* lo, const double* hi,
                              float* seeds, unsigned int randomSeed, int stride) {
    int axes[3], dims = 0;
    // Only axes with extent are drawn; a flat one keeps its lower bound.
    for (int a = 0; a < 3 && dims < 2; ++a)
        if (hi[a] != lo[a]) axes[dims++] = a;
    if (dims == 0) return true;
    return biasedAlongAxes(extents, bias, field, counts, lo, hi, seeds, randomSeed, stride, axes,
                           dims);
}

bool SolidRake::GenSeedBiased(const double* extents, float bias, float, float, FieldData* field,
                              const size_t* counts, const double* lo, const double* hi,
                              float* seeds, unsigned int randomSeed, int stride) {
    const size_t n = counts[0] * counts[1] * counts[2];
    if (n == 0) return true;
    // Without a bias the first n valid points are the result, unsorted and in drawing order.
    const size_t extra = bias != 0.0f ? size_t(std::pow(2.0, std::fabs(bias)) * double(n)) : n;
    // Without a bias only n candidates are drawn, so n records suffice.
    const size_t size = bias != 0.0f ? biasedBufferSize(n, extra) : n;
    if (size == 0) return false;
    const size_t candidates = bias != 0.0f ? n + extra : n;
    float shrunkLo[3], shrunkHi[3];
    for (int a = 0; a < 3; ++a) {
        // Leaves 0.1% of the extent clear at each face: 0 to 10 becomes 0.01 to 9.99. A flat axis
        // has margin 0 and keeps its one value.
        const double margin = 0.001 * (hi[a] - lo[a]);
        shrunkLo[a] = float(lo[a] + margin);
        shrunkHi[a] = float(hi[a] - margin);
    }
    long state = -long(randomSeed);
    std::vector<float> records(4 * size);
    size_t position = 0;
    for (size_t c = 0; c < candidates; ++c) {
        bool accepted = false;
        float p[3], m = 0.0f;
        // A negative or NaN magnitude marks a point without valid data and is drawn again, up to
        // 10001 times. One candidate that finds no valid point ends the whole call, before any
        // seed has been written.
        for (int attempt = 0; attempt < 10001 && !accepted; ++attempt) {
            for (int a = 0; a < 3; ++a)
                p[a] = shrunkLo[a] + draw(&state) * (shrunkHi[a] - shrunkLo[a]);
            m = validMagnitude(field, extents, p[0], p[1], p[2]);
            accepted = m >= 0.0f;
        }
        if (!accepted) return false;
        float* r = &records[4 * position++];
        r[0] = m;
        r[1] = p[0];
        r[2] = p[1];
        r[3] = p[2];
        if (position == size || c + 1 == candidates) {
            if (bias != 0.0f) sortRecords(records.data(), position, bias < 0.0f);
            position = n;
        }
    }
    for (size_t i = 0; i < n; ++i)
        writeSeed(seeds, i, stride, extents, records[4 * i + 1], records[4 * i + 2],
                  records[4 * i + 3]);
    return true;
}

// ---- the generator

SeedGenerator::SeedGenerator(const double mn[3], const double mx[3], const size_t counts[3])
    : bias(0.0f), refinementLevel(0), timeStep(0) {
    for (int a = 0; a < 3; ++a) {
        rakeMin[a] = mn[a];
        rakeMax[a] = mx[a];
        seedCounts[a] = counts[a];
    }
    SetRakeDim();
}

// Counts the axes with extent, 0 for a point up to 3 for a solid, which is the index GetSeeds uses
// into its rakes. Only exactly equal bounds count as flat.
void SeedGenerator::SetRakeDim() {
    int flat = 0;
    for (int a = 0; a < 3; ++a)
        if (rakeMin[a] == rakeMax[a]) ++flat;
    rakeKind = 3 - flat;
}

// seeds needs room for the product of the three counts times stride floats. Regular seeding
// returns before the field is touched, so it needs only the data extents.
bool SeedGenerator::GetSeeds(size_t step, VaporFlow* flow, float* seeds, bool random,
                             unsigned int randomSeed, int stride) {
    if (!flow || !flow->dataManager() || !seeds) return false;
    PointRake point;
    LineRake line;
    PlaneRake plane;
    SolidRake solid;
    Rake* kinds[4] = {&point, &line, &plane, &solid};
    // Random seeding can use the solid rake for any shape, since flat axes collapse to their one
    // value, and it alone redraws points without valid data.
    Rake* rake = random ? &solid : kinds[rakeKind];
    const std::vector<double> extents = flow->dataManager()->GetExtents(step);
    if (extents.size() < 6) return false;
    if (!random) {
        rake->GenSeedRegular(extents.data(), seedCounts, rakeMin, rakeMax, seeds, stride);
        return true;
    }
    float fieldMin = 0.0f, fieldMax = 0.0f;
    // The magnitude range is fetched only for a bias, and failing to get it ends the call before a
    // field is set up.
    if (bias != 0.0f && !flow->getFieldMagBounds(&fieldMin, &fieldMax, distributionNames, true,
                                                 refinementLevel, timeStep))
        return false;
    FieldData* field =
        flow->setupFieldData(distributionNames, true, refinementLevel, timeStep, false);
    if (!field) return false;
    bool ok = rake->GenSeedBiased(extents.data(), bias, fieldMin, fieldMax, field, seedCounts,
                                  rakeMin, rakeMax, seeds, randomSeed, stride);
    if (ok) {
        field->releaseData(flow->dataManager());
    } else {
        std::fprintf(stderr,
                     "Unable to generate requested number of random seed points.\nEnsure the rake "
                     "overlaps valid "
                     "field data\nor choose a smaller bias.");
    }
    // The field object from setupFieldData is deleted here whether or not seeding succeeded.
    delete field;
    return ok;
}

}  // namespace OSUFlow
