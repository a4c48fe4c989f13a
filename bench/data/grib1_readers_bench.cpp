// The two GRIB readers against plain ecCodes decoding the same GRIB1 file
// (20 messages of 360 x 181 values, 16 bits each), and one 0.25 degree global field
// (1440 x 721, 16 bits) loaded as the model layers load it against ecCodes decoding it.
#include <benchmark/benchmark.h>

#include <grib_api.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"
#include "quarter_degree_grid.h"

namespace {

const std::string& sample_file() {
    static std::string path;
    if (!path.empty()) return path;
    path = "/tmp/talvix_grib1_bench.grb";
    FILE* f = fopen(path.c_str(), "wb");
    std::vector<double> values(360 * 181);
    for (int m = 0; m < 20; ++m) {
        grib_handle* h = grib_handle_new_from_samples(nullptr, "GRIB1");
        grib_set_long(h, "level", 1000 - 40 * m);
        grib_set_long(h, "bitsPerValue", 16);
        for (size_t i = 0; i < values.size(); ++i) values[i] = 50000 + m * 100 + double(i % 1000);
        grib_set_double_array(h, "values", values.data(), values.size());
        const void* buf;
        size_t size;
        grib_get_message(h, &buf, &size);
        fwrite(buf, 1, size, f);
        grib_handle_delete(h);
    }
    fclose(f);
    return path;
}

void BM_Grib1Reader(benchmark::State& state) {
    for (auto _ : state) {
        UniversalModel model;
        benchmark::DoNotOptimize(read_grib1(sample_file().c_str(), model, false));
    }
}

void BM_GribApiReader(benchmark::State& state) {
    for (auto _ : state) {
        UniversalModel model;
        benchmark::DoNotOptimize(read_grib_gribapi(sample_file().c_str(), "", model, false));
    }
}

void BM_PlainEccodes(benchmark::State& state) {
    std::vector<double> values(360 * 181);
    for (auto _ : state) {
        FILE* f = fopen(sample_file().c_str(), "rb");
        int err = 0;
        while (grib_handle* h = grib_handle_new_from_file(nullptr, f, &err)) {
            size_t n = values.size();
            grib_get_double_array(h, "values", values.data(), &n);
            grib_handle_delete(h);
        }
        fclose(f);
    }
}

// A 0.25 degree global temperature field with small-scale noise, 16 bits a value.
const std::string& quarter_degree_file() {
    static std::string path;
    if (!path.empty()) return path;
    path = "/tmp/talvix_grib1_quarter.grb";
    grib_handle* h = grib_handle_new_from_samples(nullptr, "GRIB1");
    const long ni = 1440, nj = 721;
    set_quarter_degree_grid(h);
    grib_set_long(h, "indicatorOfParameter", 11);
    grib_set_long(h, "bitsPerValue", 16);
    std::vector<double> values(size_t(ni * nj));
    for (long j = 0; j < nj; j++)
        for (long i = 0; i < ni; i++)
            values[size_t(j * ni + i)] = 250 + 40 * std::cos(j * 0.25 * M_PI / 180.0) +
                                         std::sin(i * 12.9898 + j * 78.233) * 0.5;
    grib_set_double_array(h, "values", values.data(), values.size());
    const void* buf;
    size_t size;
    grib_get_message(h, &buf, &size);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(buf, 1, size, f);
    fclose(f);
    grib_handle_delete(h);
    return path;
}

// The field as the model layers load it: its own block of doubles, converted.
bool load_quarter_degree(const micaps_data4& indexed) {
    micaps_data4 grid = indexed;
    return read_grib1_direct(quarter_degree_file().c_str(), &grid) == 0;
}

// ecCodes decoding the field into a buffer the caller keeps (its most favourable case).
void decode_with_eccodes(std::vector<double>& values) {
    FILE* f = fopen(quarter_degree_file().c_str(), "rb");
    int err = 0;
    grib_handle* h = grib_handle_new_from_file(nullptr, f, &err);
    size_t n = values.size();
    grib_get_double_array(h, "values", values.data(), &n);
    grib_handle_delete(h);
    fclose(f);
    benchmark::DoNotOptimize(values.data());
}

micaps_data4 indexed_quarter_degree() {
    UniversalModel model;
    if (read_grib1(quarter_degree_file().c_str(), model, true) != 0) return micaps_data4();
    return model.elements[0].times[0].grids[0];
}

void BM_Grib1DirectQuarterDegree(benchmark::State& state) {
    const micaps_data4 indexed = indexed_quarter_degree();
    for (auto _ : state) benchmark::DoNotOptimize(load_quarter_degree(indexed));
}

void BM_EccodesQuarterDegree(benchmark::State& state) {
    std::vector<double> values(1440 * 721);
    for (auto _ : state) decode_with_eccodes(values);
}

// Both in turns within each iteration, so that a change of the machine's load falls on both:
// the counters are the mean milliseconds of each and their ratio.
void BM_Grib1QuarterDegreeInTurns(benchmark::State& state) {
    const micaps_data4 indexed = indexed_quarter_degree();
    std::vector<double> values(1440 * 721);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(load_quarter_degree(indexed));
        const auto t1 = std::chrono::steady_clock::now();
        decode_with_eccodes(values);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["talvix_ms"] = ours / n;
    state.counters["ecCodes_ms"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
}

}  // namespace

BENCHMARK(BM_Grib1DirectQuarterDegree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EccodesQuarterDegree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grib1QuarterDegreeInTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grib1Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GribApiReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEccodes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
