// What a user waits for after dragging a cross line: a temperature section and
// a wind section re-created along the new line across a 0.25 degree global
// dataset of 26 levels (made with ncgen, filled through the NetCDF library),
// against the bare fetch of the same fields from the file.
#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/read_netcdf.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLinesegment.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// Measures how long two sections take to rebuild when their line moves, relative to reading the
// same fields from disk. dataset writes the NetCDF file once, read_index loads its entries without
// values, and bare_fetch times the reading of each T, U and V level. The drag benchmark takes that
// time first, builds both sections once, then alternates between two lines and divides the mean
// wait by the fetch time. A failed step shows up as an empty path or a negative time.
constexpr int kNx = 1440, kNy = 721, kLevels = 26;
// Needs kLevels positive entries: a shorter list would be padded with zeros, and the temperature
// formula divides by the level. The ends, 10 and 1000, are also the range given to HintLevelRange.
const int kLevelValues[kLevels] = {10,  20,  30,  50,  70,  100, 150, 200, 250,
                                   300, 350, 400, 450, 500, 550, 600, 650, 700,
                                   750, 800, 850, 900, 925, 950, 975, 1000};

// Linux reports ru_maxrss in KiB, so this returns MiB. It is the peak of the whole process and
// never falls, so a later run also shows the peak of earlier ones.
long peak_rss_mb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns an empty string on failure and leaves the static unset, so the next caller starts over.
// ncgen creates the header and the coordinates; the large fields are then written through the
// library, which avoids printing them as text.
std::string dataset() {
    static std::string path;
    if (!path.empty()) return path;
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/";
    const std::string cdl = dir + "talvix_section_bench.cdl", nc = dir + "talvix_section_bench.nc";
    {
        // The inner block closes the stream, and so flushes the text to disk, before ncgen reads
        // it.
        std::ofstream out(cdl);
        out << "netcdf section {\ndimensions: time = UNLIMITED ; lev = " << kLevels
            << " ; lat = " << kNy << " ; lon = " << kNx << " ;\nvariables:\n"
            << " double time(time) ; time:units = \"hours since 2024-07-01 00:00:00\" ;\n"
            << " float lev(lev) ; lev:units = \"millibar\" ;\n"
            << " float lat(lat) ; lat:units = \"degrees_north\" ;\n"
            << " float lon(lon) ; lon:units = \"degrees_east\" ;\n"
            << " float T(time, lev, lat, lon) ; T:units = \"C\" ;\n"
            << " float U(time, lev, lat, lon) ; U:units = \"m/s\" ;\n"
            << " float V(time, lev, lat, lon) ; V:units = \"m/s\" ;\n"
            << "data:\n time = 0 ;\n lev = ";
        for (int k = 0; k < kLevels; ++k) out << (k ? ", " : "") << kLevelValues[k];
        out << " ;\n lat = ";
        // The stream's default of six significant digits is enough for quarter degrees: -89.75 and
        // 359.75 are printed exactly.
        for (int j = 0; j < kNy; ++j) out << (j ? ", " : "") << -90 + 0.25 * j;
        out << " ;\n lon = ";
        for (int i = 0; i < kNx; ++i) out << (i ? ", " : "") << 0.25 * i;
        out << " ;\n}\n";
    }
    // A nonzero status also covers a machine without ncgen.
    if (std::system(("ncgen -k nc6 -o " + nc + " " + cdl).c_str()) != 0) return "";
    int id, vars[3];
    if (nc_open(nc.c_str(), NC_WRITE, &id) != NC_NOERR) return "";
    const char* names[3] = {"T", "U", "V"};
    for (int v = 0; v < 3; ++v) nc_inq_varid(id, names[v], &vars[v]);
    // One buffer for a single level, 1440 * 721 floats, refilled for each level and variable.
    std::vector<float> field(size_t(kNx) * kNy);
    for (size_t k = 0; k < kLevels; ++k)
        for (int v = 0; v < 3; ++v) {
            const double p = kLevelValues[k];
            for (int j = 0; j < kNy; ++j)
                for (int i = 0; i < kNx; ++i) {
                    const double x = i * 0.25 * M_PI / 180, y = (-90 + 0.25 * j) * M_PI / 180;
                    const double wave = std::sin(6 * x) * std::cos(y) * std::cos(2 * y);
                    // Temperature falls 60 degrees per tenfold drop in pressure: on the equator,
                    // before the wave is added, it is 30 at 1000 and 30 - 60 = -30 at 100. The
                    // westerly part of U grows with log(p), and V does not depend on the level.
                    field[size_t(j) * kNx + i] =
                        float(v == 0 ? 30 * std::cos(y) - 60 * std::log(1000 / p) / std::log(10.0) +
                                           5 * wave
                              : v == 1 ? 30 * std::cos(y) * std::log(p) / 7 + 8 * wave
                                       : 10 * std::cos(6 * x) * std::cos(y));
                }
            // Selects time 0, level k and the full latitude and longitude extent, in the dimension
            // order of the CDL.
            size_t start[4] = {0, k, 0, 0}, count[4] = {1, 1, size_t(kNy), size_t(kNx)};
            nc_put_vara_float(id, vars[v], start, count, field.data());
        }
    if (nc_close(id) != NC_NOERR) return "";
    path = nc;
    return path;
}

// Passing true to read_netcdf leaves the values unread. The bit counts are found last, after
// elements have been removed and derived ones added, so they fit the final set from which the drag
// benchmark makes its common indices.
UniversalModel read_index(const std::string& path) {
    UniversalModel model;
    read_netcdf(path.c_str(), model, true);
    pair_named_wind_components(model);
    model.RemoveSurfaceElements();
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
    return model;
}

// Returns the id of the first element with this exact name, or -1 if there is none.
int element_named(const UniversalModel& model, const char* name) {
    for (const tagUniversalModelElement& e : model.elements)
        if (std::string(e.name) == name) return e.id;
    return -1;
}

// Seconds to read every level of T, U and V from the file into fresh grids.
double bare_fetch(const std::string& path, const UniversalModel& index) {
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"T", "U", "V"}) {
        const tagUniversalModelElement* e = index.FindModelElement(element_named(index, name), 100);
        if (!e) return -1;
        for (const micaps_data4& entry : e->times[0].grids) {
            // Loading into a copy leaves the index without values, so each call goes back to the
            // file.
            micaps_data4 g = entry;
            if (read_netcdf_direct(path.c_str(), &g) != 0 || !g.gridPtr()) return -1;
            benchmark::DoNotOptimize(g.gridPtr());
        }
    }
    return seconds_since(start);
}

void BM_BareFetch(benchmark::State& state) {
    const std::string path = dataset();
    if (path.empty()) {
        state.SkipWithError("dataset not written");
        return;
    }
    // Done outside the loop, so only the reading of values is timed.
    const UniversalModel index = read_index(path);
    for (auto _ : state)
        if (bare_fetch(path, index) < 0) state.SkipWithError("a field was not read");
}

// Each iteration is one drag: the line moves and both sections are re-created.
// Arg: bound of the store of read fields, MiB.
void BM_DragTemperatureAndWindSections(benchmark::State& state) {
    const std::string path = dataset();
    if (path.empty()) {
        state.SkipWithError("dataset not written");
        return;
    }
    mgral_recording* rec =
        mgral_recording::install();  // the sections' batch lists, without a GL context
    // Converts MiB to bytes: 512 << 20 is 536870912. The limit is static and outlives the run, so
    // each run sets its own before building a section.
    mGraphicLayerModelBase::fetched_bytes_limit = size_t(state.range(0)) << 20;
    const UniversalModel index = read_index(path);
    // Runs before the sections are built, so the file has already been read once by the time the
    // first build is timed.
    const double fetch = bare_fetch(path, index);
    std::unique_ptr<mGraphicLayerCrossSection> owner(new mGraphicLayerCrossSection(
        path.c_str(), index, new mGraphicLinesegment(170, 80, 20, 140, 50)));
    mGraphicLayerCrossSection& section = *owner;
    section.selection[0] = section.selection[1] = 0;
    section.SetCanvasSize(1280, 720);
    section.HintLevelRange(10, 1000);
    // The first build is timed apart from the drags because no section exists yet.
    const auto cold = std::chrono::steady_clock::now();
    const obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
    const int t = section.model.MakeCommonIndex(element_named(section.model, "T"), 100, 0, 0);
    const int wind = section.model.MakeCommonIndex(11, 100, 0, 0);
    if (!section.CreateGraphicsLayer(t, oa, isoline_analysis_param()) ||
        !section.CreateGraphicsLayer(wind, oa, isoline_analysis_param())) {
        state.SkipWithError("no sections");
        return;
    }
    const double first = seconds_since(cold);
    const float lines[2][4] = {{80, 20, 140, 50}, {90, 15, 130, 55}};
    int n = 0;
    double waited = 0;
    for (auto _ : state) {
        // n is raised before use, so the first drag goes to lines[1], away from the line the
        // sections were built on. Later drags alternate, and each one is a real move.
        const float* l = lines[++n % 2];
        state.PauseTiming();
        rec->clear();  // the recorder's log would grow from drag to drag
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        section.SetCrossLinePosition(l[0], l[1], l[2], l[3]);
        // A separate sum of the wait for SetCrossLinePosition alone, needed for the ratio below.
        waited += seconds_since(start);
    }
    state.counters["first_build_ms"] = first * 1000;
    state.counters["bare_fetch_ms"] = fetch * 1000;
    // Mean wait per drag in units of one bare fetch: 3 s over 6 drags with a fetch of 0.25 s gives
    // 2. The test on n avoids dividing by zero.
    state.counters["drag_over_fetch"] = n > 0 ? waited / n / fetch : 0;
    // Zero shows that the last drag left no layers, which would make the timings meaningless.
    state.counters["rows"] = section.layers->layer_count() ? kLevels : 0;
    state.counters["peak_MB"] = double(peak_rss_mb());
    owner.reset();  // its lists go while the toolkit is there
    mgral::uninit();
}

}  // namespace

// Three fixed iterations, since each one reads 3 * 26 = 78 fields of about 4 MB.
BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// The default bound of 512 MiB holds fewer fields than the two sections read
// (26 levels of T, U and V, 8 MB each); 4096 holds them all.
BENCHMARK(BM_DragTemperatureAndWindSections)
    ->Arg(512)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6);
BENCHMARK_MAIN();
