#ifndef VOLUME_FLOW_SEEDING_H
#define VOLUME_FLOW_SEEDING_H

#include <cstddef>
#include <string>

namespace OSUFlow {

class FieldData;
class VaporFlow;

// Uniform deviate in (0, 1): the minimal-standard multiplicative generator
// (16807 modulo 2^31 - 1) behind a 32-entry shuffle table. An argument of
// at most 0 restarts it from -argument (0 counts as 1). Process-wide state.
double ran1(long* idum);
// One step of the multiplicative generator alone (Schrage's method).
long minimal_standard_next(long x);

// qsort comparators of (key, x, y, z) records by key.
int compLT(const void* a, const void* b);
int compGT(const void* a, const void* b);

// Seed rakes: boxes relative to the domain minimum. Seeds are written as three
// floats with a stride (in floats); each is the rake point plus the domain
// minimum. The extents are the domain's six user extents.
class Rake {
  public:
    virtual ~Rake() {}
    virtual void GenSeedRegular(const double* extents, const size_t* counts, const double* rakeMin,
                                const double* rakeMax, float* seeds, int stride) = 0;
    virtual bool GenSeedBiased(const double* extents, float bias, float fieldMin, float fieldMax,
                               FieldData* field, const size_t* counts, const double* rakeMin,
                               const double* rakeMax, float* seeds, unsigned int randomSeed,
                               int stride) = 0;

    // Records of (key, x, y, z), sorted by key.
    class PointSorter {
      public:
        explicit PointSorter(size_t n) : records(new float[4 * n]), count(n) {}
        ~PointSorter() { delete[] records; }
        PointSorter(const PointSorter&) = delete;
        PointSorter& operator=(const PointSorter&) = delete;
        void sortPoints(size_t first, size_t last, bool ascending);
        float* records;
        size_t count;
    };
};

class PointRake : public Rake {
  public:
    void GenSeedRegular(const double*, const size_t*, const double*, const double*, float*,
                        int) override;
    bool GenSeedBiased(const double*, float, float, float, FieldData*, const size_t*, const double*,
                       const double*, float*, unsigned int, int) override;
};

class LineRake : public Rake {
  public:
    void GenSeedRegular(const double*, const size_t*, const double*, const double*, float*,
                        int) override;
    bool GenSeedBiased(const double*, float, float, float, FieldData*, const size_t*, const double*,
                       const double*, float*, unsigned int, int) override;
};

class PlaneRake : public Rake {
  public:
    void GenSeedRegular(const double*, const size_t*, const double*, const double*, float*,
                        int) override;
    bool GenSeedBiased(const double*, float, float, float, FieldData*, const size_t*, const double*,
                       const double*, float*, unsigned int, int) override;
};

class SolidRake : public Rake {
  public:
    void GenSeedRegular(const double*, const size_t*, const double*, const double*, float*,
                        int) override;
    bool GenSeedBiased(const double*, float, float, float, FieldData*, const size_t*, const double*,
                       const double*, float*, unsigned int, int) override;
};

// Turns a rake with seed counts into seed points.
class SeedGenerator {
  public:
    SeedGenerator(const double rakeMin[3], const double rakeMax[3], const size_t counts[3]);
    void SetRakeDim();
    int GetRakeDim() const { return rakeKind; }
    bool GetSeeds(size_t timeStep, VaporFlow* flow, float* seeds, bool random,
                  unsigned int randomSeed, int stride);

    double rakeMin[3], rakeMax[3];
    size_t seedCounts[3];
    int rakeKind;  // 0 point, 1 line, 2 plane, 3 solid
    float bias;
    std::string distributionNames[3];
    int refinementLevel;
    int timeStep;
};

}  // namespace OSUFlow

#endif
