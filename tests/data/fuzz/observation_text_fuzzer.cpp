// libFuzzer target: every input is read as a SYNOP bulletin (placed by a small station list),
// as a SYNOP station list and as a wind-profiler observation file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/synop.h"
#include "data/windprofiler.h"
#include "fuzz_input_file.h"

namespace {

// A directory holding a two-line "worldstations.txt" in its fixed columns.
std::string station_directory() {
    std::string dir = fuzz_temp_path("synop_fuzz_dir");
    std::string mkdir = "mkdir -p '" + dir + "'";
    if (system(mkdir.c_str()) != 0) return dir;
    FILE* f = fopen((dir + "/worldstations.txt").c_str(), "wb");
    if (f) {
        fputs("heading line of the station list\n", f);
        // Name in columns 3-19, WMO id 32-36, latitude 39-44, longitude 47-53, altitude 55-58.
        fputs("   BEIJING                      54511  39 56N  116 17E   55\n", f);
        fputs("   SYDNEY                       94767  33 57S  151 11E    6\n", f);
        fclose(f);
    }
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = station_directory();
    static const std::string path = fuzz_temp_path("observation_text_fuzz");
    if (!fuzz_write_input(path, data, size)) return 0;
    micaps_data1 surface;
    read_synop(path.c_str(), dir.c_str(), surface);
    std::vector<syncStation> stations;
    readSyncStations(path.c_str(), stations);
    WindProfileRadar profile;
    read_windprofileradar(path.c_str(), profile);
    return 0;
}
