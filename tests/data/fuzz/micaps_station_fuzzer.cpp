// libFuzzer target: every input is handed as a file to the MICAPS station readers (types 1, 2,
// 3, 7, 8, 10 and 17) and to the type-14 chart reader; a chart that reads is written out and
// read back.
#include <cstdint>
#include <string>

#include "data/micaps_data14.h"
#include "data/micaps_station_files.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_temp_path("micaps_station_fuzz");
    static const std::string copy = fuzz_temp_path("micaps_chart_copy");
    if (!fuzz_write_input(path, data, size)) return 0;
    const char* p = path.c_str();
    micaps_data1 surface;
    read_datatype1(p, surface);
    micaps_data2 upper_air;
    read_datatype2(p, upper_air);
    micaps_data3 values;
    read_datatype3(p, values);
    micaps_data7 typhoon;
    read_datatype7(p, typhoon);
    micaps_data8 forecast;
    read_datatype8(p, forecast);
    tag_micaps_data10 directories;
    read_datatype10(p, directories);
    micaps_data17 stations;
    read_datatype17(p, stations);
    micaps_data14 chart;
    if (read_datatype14(p, chart) == 0 && write_datatype14(copy.c_str(), chart) == 0) {
        micaps_data14 again;
        read_datatype14(copy.c_str(), again);
    }
    return 0;
}
