// libFuzzer target: a type-5 file read from the input, then the physics of
// its first stations (garbage levels must give 9999, never a crash or a hang).
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/tlogp_physics.h"
#include "data/micaps_datatype5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                                    "/physics_fuzz." + std::to_string(getpid());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    tag_micaps_data5 d5;
    if (read_datatype5(path.c_str(), d5) != 0) return 0;
    if (d5.stations.size() > 2) d5.stations.resize(2);
    for (auto& st : d5.stations)
        if (st.levels.size() > 64) st.levels.resize(64);
    d5.station_count = int(d5.stations.size());
    std::vector<tag_physics_station> stations;
    create_tlogp_physics(d5, stations, 0);
    for (const auto& s : stations)
        for (double x : s.index.value)
            if (!std::isfinite(x)) abort();
    return 0;
}
