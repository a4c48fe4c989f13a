// The physics of 1000 soundings: a summer radiosonde profile of 25 levels,
// varied station by station (warmer, moister, windier), as one type-5 set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/tlogp_physics.h"

namespace {

// Builds the set from one base profile. Each station gets 12 + 11 * levels_between levels, ordered
// from 1000 hPa upwards.
tag_micaps_data5 thousand_soundings(int levels_between) {
    const tag_tlogp_observe base[] = {
        {1000, 100, 30, 22, 160, 4},     {925, 780, 25, 20, 180, 8},
        {850, 1500, 20, 16, 200, 10},    {700, 3100, 8, 0, 230, 14},
        {600, 4300, 0, -8, 240, 16},     {500, 5800, -8, -20, 250, 20},
        {400, 7500, -18, -32, 260, 24},  {300, 9600, -32, -45, 260, 30},
        {250, 10800, -42, -55, 265, 32}, {200, 12300, -52, -65, 270, 30},
        {150, 14100, -60, -75, 270, 25}, {100, 16500, -70, -85, 270, 15},
    };
    const int nb = int(sizeof base / sizeof base[0]);
    tag_micaps_data5 d;
    for (int s = 0; s < 1000; ++s) {
        tag_tlogp_station st;
        st.id = 50000 + s;
        // dt shifts temperature and dew point together by -3 to 3, and dd shifts the dew point
        // alone by -2 to 2. Station 4 has dt = 1 and dd = 2, so its lowest level goes from 30 and
        // 22 to 31 and 25.
        const int dt = s % 7 - 3, dd = s % 5 - 2;
        for (int i = 0; i < nb; ++i) {
            tag_tlogp_observe o = base[i];
            o.t += dt;
            o.td += dt + dd;
            o.wind_speed += s % 4;
            st.levels.push_back(o);
            // The top level has nothing above it, and base[i + 1] would run past the array.
            if (i + 1 == nb) break;
            // Significant levels between the mandatory ones.
            const tag_tlogp_observe& up = base[i + 1];
            for (int k = 1; k <= levels_between; ++k) {
                double f = double(k) / (levels_between + 1);
                auto lin = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
                // o already carries the shifts but up is a raw base row, so dt and dd are added to
                // it here. Odd k adds one degree, bending the profile off the straight line:
                // halfway from 30 to 25 gives 28, then 29.
                st.levels.push_back({lin(o.p, up.p), lin(o.z, up.z), lin(o.t, up.t + dt) + (k % 2),
                                     lin(o.td, up.td + dt + dd), lin(o.wind_dir, up.wind_dir),
                                     lin(o.wind_speed, up.wind_speed)});
            }
        }
        st.level_count = int(st.levels.size());
        d.stations.push_back(st);
    }
    d.station_count = 1000;
    return d;
}

void BM_PhysicsOf1000Soundings(benchmark::State& state) {
    const tag_micaps_data5 d = thousand_soundings(int(state.range(0)));
    std::vector<tag_physics_station> stations;
    for (auto _ : state) {
        create_tlogp_physics(d, stations, 0);
        benchmark::DoNotOptimize(stations.data());
    }
    state.counters["levels"] = double(d.stations[0].levels.size());
    // kIsRate divides the total of stations handled by the elapsed time.
    state.counters["stations/s"] =
        benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

// 12 mandatory levels alone, and with one significant level between each pair (23).
BENCHMARK(BM_PhysicsOf1000Soundings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
