// libFuzzer target: every input is handed to the type 4, 11 and 13 readers as a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
