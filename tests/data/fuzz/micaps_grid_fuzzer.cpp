// libFuzzer target: every input is handed to the type 4, 11 and 13 readers as a file; a small
// type-4 grid that reads is contoured and shaded with its own levels (the file's missing
// values and odd numbers exercise the tracer and the band follower).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/do_isoline_analysis.h"
#include "data/micapsGridFiles.h"

namespace {

std::string input_path() {
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/micaps_grid_fuzz." + std::to_string(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = input_path();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    micaps_data4 grid;
    if (read_datatype4(path.c_str(), grid) == 0 && grid.gridPtr()) {
        volatile double sum = 0;
        for (int i = 0; i < grid.nx * grid.ny; ++i) sum = sum + grid.gridPtr()[i];
        if (grid.nx * grid.ny <= 4096) {
            isoline_analysis_param p;
            p.lon_start = grid.lon_start;
            p.lon_end = grid.lon_end;
            p.lat_start = grid.lat_start;
            p.lat_end = grid.lat_end;
            p.lon_step = grid.lon_step;
            p.lat_step = grid.lat_step;
            p.by_range = true;
            p.level_begin = grid.contour_first;
            p.level_step = grid.contour_interval;
            p.level_end = grid.contour_last;
            double levels = (p.level_end - p.level_begin) / p.level_step;
            p.shade = 1;
            p.vector_shade = true;
            p.spline_isolines = grid.year % 2 == 0;
            p.spline_shading = grid.month % 2 == 0;
            p.smooth_method = grid.day % 4;
            if (levels >= 0 && levels < 64) {
                tag_isoline_layer out;
                do_isoline_analysis(grid, out, p);
            }
        }
    }
    micaps_data11 wind;
    read_datatype11(path.c_str(), wind);
    micaps_data13 image;
    if (read_datatype13(path.c_str(), image) == 0) {
        volatile unsigned sum = 0;
        for (int i = 0; i < image.columns * image.rows; ++i) sum = sum + image.dataPtr()[i];
    }
    return 0;
}
