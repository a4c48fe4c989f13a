// The two GRIB readers against plain ecCodes decoding the same GRIB1 file
// (20 messages of 360 x 181 values, 16 bits each).
#include <benchmark/benchmark.h>

#include <grib_api.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"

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

}  // namespace

BENCHMARK(BM_Grib1Reader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GribApiReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEccodes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
