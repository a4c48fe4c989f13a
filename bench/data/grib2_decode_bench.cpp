// Decoding every field of a real multi-message file with our decoder and with ecCodes
// (codes_get_double_array), per packing type. Files missing on this machine are skipped.
#include <benchmark/benchmark.h>
#include <eccodes.h>
#include <netcdf.h>
#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_unpack.h"
#include "quarter_degree_grid.h"

namespace {

const std::string EXAMPLES = "/usr/share/doc/python-grib-doc/examples/";

// One file to measure. The label starts with the packing type and a slash, which main matches to
// add a run; an empty path means the file could not be made, and main passes over it.
struct Input {
    const char* label;
    std::string path;
};

// Re-packs a real file with grib_set into /tmp once; "" when that is not possible.
std::string repacked(const std::string& source, const char* packing) {
    // The name carries the packing but not the source, so a file already there is returned
    // whatever source is given: each packing must stay tied to one source.
    std::string out = std::string("/tmp/talvix_bench_") + packing + ".grb";
    if (access(out.c_str(), R_OK) == 0) return out;
    std::string command = std::string("grib_set -r -s packingType=") + packing + " " + source +
                          " " + out + " 2>/dev/null";
    return std::system(command.c_str()) == 0 ? out : std::string();
}

// A real field with noise down to the grid scale: the surface height of a 0.11 degree
// regional model (libncarg-data, 450 x 438), mirrored into 1440 x 721; empty without it.
std::vector<double> terrain_values() {
    const char* path = "/usr/share/ncarg/data/nug/HSURF_regional_model_0.11deg.nc";
    int nc, var;
    if (nc_open(path, NC_NOWRITE, &nc) != NC_NOERR) return {};
    std::vector<float> height(450 * 438);
    const bool ok = nc_inq_varid(nc, "HSURF", &var) == NC_NOERR &&
                    nc_get_var_float(nc, var, height.data()) == NC_NOERR;
    nc_close(nc);
    if (!ok) return {};
    std::vector<double> values(1440 * 721);
    for (int j = 0; j < 721; j++)
        for (int i = 0; i < 1440; i++) {
            // Every second tile runs backwards, so neighbouring tiles meet on equal values and the
            // seams add no step: column 449 reads x = 449, 450 reads 449 - 0 = 449, 899 reads 0
            // and 900 reads 0 again. Rows do the same with 438.
            const int x = (i / 450) % 2 ? 449 - i % 450 : i % 450;
            const int y = (j / 438) % 2 ? 437 - j % 438 : j % 438;
            values[size_t(j) * 1440 + size_t(i)] = height[size_t(y) * 450 + size_t(x)];
        }
    return values;
}

// A 0.25 degree global field (1440 x 721, 1.04 M values: smooth, or the terrain above)
// written with ecCodes in the given packing, two messages, into /tmp once; "" when that is
// not possible.
std::string quarter_degree(const char* packing, bool terrain = false) {
    std::string out =
        std::string("/tmp/talvix_bench_quarter_") + packing + (terrain ? "_terrain" : "") + ".grb";
    if (access(out.c_str(), R_OK) == 0) return out;
    std::vector<double> values = terrain ? terrain_values() : std::vector<double>(1440 * 721);
    if (values.empty()) return std::string();
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "regular_ll_sfc_grib2");
    if (!h) return std::string();
    const long ni = 1440, nj = 721;
    set_quarter_degree_grid(h);
    codes_set_long(h, "bitsPerValue", 16);
    // With terrain the condition is false at once, which leaves the values loaded above untouched.
    for (long j = 0; j < nj && !terrain; j++)
        for (long i = 0; i < ni; i++)
            values[size_t(j * ni + i)] =
                250 + 40 * std::cos(j * 0.25 * M_PI / 180.0) +
                5 * std::sin(i * 0.25 * 4 * M_PI / 180.0) * std::sin(j * 0.01);
    codes_set_double_array(h, "values", values.data(), values.size());
    size_t length = std::strlen(packing);
    // The values are already in the handle, so changing the packing makes ecCodes encode them
    // again. This fails where the library was built without the codec; the file is opened only
    // after success, so such a failure leaves no file for the access check above to accept next
    // time.
    int err = codes_set_string(h, "packingType", packing, &length);
    FILE* f = err == 0 ? fopen(out.c_str(), "wb") : nullptr;
    const void* message = nullptr;
    size_t size = 0;
    if (f && codes_get_message(h, &message, &size) == 0)
        for (int k = 0; k < 2; k++) fwrite(message, 1, size, f);
    if (f) fclose(f);
    codes_handle_delete(h);
    return f && err == 0 ? out : std::string();
}

// Called from main before the benchmarks run, so repacking and writing the files stay out of the
// timings.
std::vector<Input> inputs() {
    std::string gfs = EXAMPLES + "gfs.t12z.pgrbf120.2p5deg.grib2";
    return {
        {"complex_spatial_differencing/gfs", gfs},
        {"complex/ds.maxt", EXAMPLES + "ds.maxt.bin"},
        {"simple/eta", EXAMPLES + "eta.grb"},
        {"jpeg2000/safrica", EXAMPLES + "safrica.grib2"},
        {"simple/gfs", repacked(gfs, "grid_simple")},
        {"png/gfs", repacked(gfs, "grid_png")},
        {"jpeg2000/gfs", repacked(gfs, "grid_jpeg")},
        {"ieee/gfs", repacked(gfs, "grid_ieee")},
        {"ieee/quarter_degree", quarter_degree("grid_ieee")},
        {"simple/quarter_degree", quarter_degree("grid_simple")},
        {"png/quarter_degree", quarter_degree("grid_png")},
        {"png/quarter_degree_terrain", quarter_degree("grid_png", true)},
        {"jpeg2000/quarter_degree", quarter_degree("grid_jpeg")},
    };
}

void ours(benchmark::State& state, std::string path) {
    // Kept outside the loop so that its memory is reused; opening and reading the file are inside
    // and count in the time, as in eccodes below.
    std::vector<float> values;
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "rb");
        long pos = 0, len = 0;
        int fields = 0;
        size_t decoded = 0;
        while (grib2::rd_grib2_msg(f, &pos, &len, &fields)) {
            grib2::Sections sec = {};
            for (int i = 0; i < fields; i++) {
                // The fields of one message share sec: the first call starts it and each later one
                // moves it on, so they must run in order. A parse failure drops the rest of this
                // message, and the outer loop goes on with the next.
                if ((i == 0 ? grib2::parse_1st_msg(sec) : grib2::parse_next_msg(sec)) != 0) break;
                values.resize(grib2::GB2_Sec3_npts(sec));
                if (grib2::unpk_grib(sec, values.data()) == 0) decoded++;
            }
            pos += len;
        }
        fclose(f);
        benchmark::DoNotOptimize(values.data());
        // Fields decoded in one pass; comparing it with the ecCodes counter shows whether both got
        // through the same number.
        state.counters["fields"] = double(decoded);
    }
}

// OpenJPEG on the calling thread only, as ecCodes runs it.
void ours_one_thread(benchmark::State& state, std::string path) {
    grib2::set_jpeg2000_threads(1);
    ours(state, path);
    // The setting outlives this function, so it goes back to 0 before the benchmarks registered
    // after this one run.
    grib2::set_jpeg2000_threads(0);
}

void eccodes(benchmark::State& state, std::string path) {
    std::vector<double> values;
    // Without multi-field support ecCodes returns just the first field of a message that holds
    // several, and the two sides would not do the same work.
    codes_grib_multi_support_on(nullptr);
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "rb");
        int err = 0;
        size_t decoded = 0;
        while (codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err)) {
            size_t n = 0;
            codes_get_size(h, "values", &n);
            values.resize(n);
            if (codes_get_double_array(h, "values", values.data(), &n) == 0) decoded++;
            codes_handle_delete(h);
        }
        fclose(f);
        benchmark::DoNotOptimize(values.data());
        state.counters["fields"] = double(decoded);
    }
}

}  // namespace

// The list depends on the files present at run time, so the benchmarks are registered here and not
// by the BENCHMARK macro; this must come before RunSpecifiedBenchmarks.
int main(int argc, char** argv) {
    for (const Input& input : inputs()) {
        if (input.path.empty() || access(input.path.c_str(), R_OK) != 0) continue;
        benchmark::RegisterBenchmark((std::string(input.label) + "/talvix").c_str(), ours,
                                     input.path)
            ->Unit(benchmark::kMillisecond);
        // 9 is the length of "jpeg2000/", so the whole prefix must match: "jpeg2000/gfs" gets the
        // extra run, "png/gfs" does not.
        if (std::strncmp(input.label, "jpeg2000/", 9) == 0)
            benchmark::RegisterBenchmark((std::string(input.label) + "/talvix_one_thread").c_str(),
                                         ours_one_thread, input.path)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(input.label) + "/ecCodes").c_str(), eccodes,
                                     input.path)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
