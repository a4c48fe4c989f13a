// Each scheme analyses 2500 stations onto a 0.1-degree grid of China (621 x 401 points).
// Besides the time, the counters give the RMS difference between the grid, interpolated
// bilinearly at the stations, and the observations.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/daBarnes.h"
#include "analysis/daCressman.h"
#include "analysis/daCressmanNMC.h"
#include "analysis/daSurfaceFit.h"

namespace {

const int kStations = 2500;
const double kLon0 = 73, kLon1 = 135, kLat0 = 15, kLat1 = 55, kStep = 0.1;

// A smooth temperature-like field with synoptic-scale waves.
double truth(double lon, double lat) {
    return 25.0 - 0.6 * (lat - 15.0) + 6.0 * std::sin(lon * 0.15) * std::cos(lat * 0.2) +
           2.0 * std::sin(lon * 0.4 + lat * 0.3);
}

// The table holds one quantity after another, not one station after another: for station 7 the
// longitude is at 2507, the latitude at 5007 and the value at 7507.
struct Stations {
    std::vector<double> table;  // rows: number, lon, lat, value
    int codes[6] = {1, 2, 3, 4, 0, 0};
    int gridCodes[2] = {11, 0};
    Stations() {
        table.resize(4 * kStations);
        // The fixed seed makes every Stations object identical, which analyse() relies on when it
        // compares against a second one.
        unsigned long long s = 12345;
        auto next = [&]() {
            s = s * 6364136223846793005ULL + 1442695040888963407ULL;
            // Keeps the upper 53 bits and divides by 2 to the 53rd, giving a number from 0 up to
            // but not including 1.
            return static_cast<double>(s >> 11) / 9007199254740992.0;
        };
        for (int k = 0; k < kStations; ++k) {
            // Half a degree is kept free at each edge, so longitudes run from 73.5 to 134.5 and a
            // station always has a grid cell around it.
            const double lon = kLon0 + 0.5 + next() * (kLon1 - kLon0 - 1.0);
            const double lat = kLat0 + 0.5 + next() * (kLat1 - kLat0 - 1.0);
            table[k] = 50000 + k;
            table[kStations + k] = lon;
            table[2 * kStations + k] = lat;
            table[3 * kStations + k] = truth(lon, lat);
        }
    }
};

double rmsAtStations(const double* grid, int nx, int ny, const Stations& st) {
    double sum = 0.0;
    int count = 0;
    for (int k = 0; k < kStations; ++k) {
        const double x = (st.table[kStations + k] - kLon0) / kStep,
                     y = (st.table[2 * kStations + k] - kLat0) / kStep;
        // Cell and weights come from the position in grid steps: longitude 100.05 gives x = 270.5,
        // so i = 270 and a = 0.5. The limit nx - 2 keeps the right-hand neighbour inside the row.
        const int i = std::min(static_cast<int>(x), nx - 2),
                  j = std::min(static_cast<int>(y), ny - 2);
        const double a = x - i, b = y - j;
        const double* g = grid + static_cast<size_t>(j) * nx + i;
        // One corner of 9999 would swamp the mean, so such a station is left out of both sum and
        // count.
        if (g[0] == 9999 || g[1] == 9999 || g[nx] == 9999 || g[nx + 1] == 9999) continue;
        const double v =
            (1 - b) * ((1 - a) * g[0] + a * g[1]) + b * ((1 - a) * g[nx] + a * g[nx + 1]);
        sum += (v - st.table[3 * kStations + k]) * (v - st.table[3 * kStations + k]);
        ++count;
    }
    return count ? std::sqrt(sum / count) : NAN;
}

// Times assimilate() alone: building the stations, redirecting the output and scoring the grid all
// happen while the clock is paused.
template <typename Scheme>
void analyse(benchmark::State& state, int smooth) {
    // Rounds before adding 1, since 62 / 0.1 may come out just under 620 and truncation would lose
    // a column; the result is 621.
    const int nx = static_cast<int>(std::lround((kLon1 - kLon0) / kStep)) + 1;
    const int ny = static_cast<int>(std::lround((kLat1 - kLat0) / kStep)) + 1;
    double rms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Stations st;  // fresh values: the customised scheme changes them
        std::unique_ptr<Scheme> scheme(new Scheme);
        // Decided at compile time, so a scheme outside these two cases, such as daSurfaceFit, need
        // not have an init() at all.
        if constexpr (std::is_base_of<daCressman, Scheme>::value) scheme->init();
        if constexpr (std::is_same<Scheme, daBarnes>::value) scheme->init();
        tagDAPARAM param{2, 850, smooth};
        // The schemes trace to standard output: keep it off the report while they run.
        std::fflush(stdout);
        const int saved = dup(1), devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        state.ResumeTiming();
        double* grid = scheme->assimilate(nx, ny, kLon0, kLon1, kLat0, kLat1, kStations, 9999,
                                          st.codes, st.table.data(), st.gridCodes, nullptr, &param);
        state.PauseTiming();
        // Has to come before descriptor 1 is restored, or the buffered trace would land in the
        // report.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(devnull);
        // The analysis may have altered st's values, so the score uses a newly generated,
        // identical set.
        Stations fresh;
        rms = grid ? rmsAtStations(grid, nx, ny, fresh) : NAN;
        free(grid);
        state.ResumeTiming();
    }
    state.counters["rms"] = rms;
    state.counters["points"] = static_cast<double>(nx) * ny;
}

void BM_Cressman(benchmark::State& s) { analyse<daCressman>(s, 0); }
void BM_CressmanNMC(benchmark::State& s) { analyse<daCressmanNMC>(s, 0); }
void BM_CressmanNMC_Smoothed(benchmark::State& s) { analyse<daCressmanNMC>(s, 1); }
void BM_Barnes(benchmark::State& s) { analyse<daBarnes>(s, 0); }
void BM_SurfaceFit(benchmark::State& s) { analyse<daSurfaceFit>(s, 0); }

}  // namespace

BENCHMARK(BM_Cressman)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CressmanNMC)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CressmanNMC_Smoothed)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Barnes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfaceFit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
