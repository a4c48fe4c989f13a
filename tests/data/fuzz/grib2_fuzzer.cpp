// libFuzzer target: every input is a GRIB file walked field by field through the
// GRIB edition 2 decoder (sections, texts, times and unpacking), then through the reader
// into a model in index-only mode with each indexed grid loaded on demand.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/grib2/grib2_ext_name.h"
#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_grid.h"
#include "data/grib2/grib2_level.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_time.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/read_grib2.h"

namespace {

std::string input_path() {
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/grib2_fuzz." + std::to_string(getpid());
}

void walk_field(unsigned char** sec) {
    static char text[30000];
    int nx, ny, res, scan, t[6];
    unsigned npnts;
    grib2::get_nxny(sec, &nx, &ny, &npnts, &res, &scan);
    grib2::f_grid(0, sec, nullptr, 0, text, nullptr);
    grib2::f_lev(0, sec, nullptr, 0, text, nullptr);
    grib2::f_ext_name(0, sec, nullptr, 0, text, nullptr);
    grib2::f_t(0, sec, nullptr, 0, text, nullptr);
    grib2::verftime(sec, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
    unsigned n = grib2::GB2_Sec3_npts(sec);
    if (n > (1u << 22)) return;  // keeps each run small; larger grids take the same paths
    std::vector<float> values(n);
    if (grib2::unpk_grib(sec, values.data()) == 0) {
        volatile float sum = 0;
        for (float v : values) sum = sum + v;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = input_path();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    long pos = 0, len = 0;
    int fields = 0;
    while (grib2::rd_grib2_msg(f, &pos, &len, &fields)) {
        grib2::Sections sec = {};
        for (int i = 0; i < fields; i++) {
            if ((i == 0 ? grib2::parse_1st_msg(sec) : grib2::parse_next_msg(sec)) != 0) break;
            walk_field(sec);
        }
        pos += len;
    }
    fclose(f);
    // The reader: index the file into a model, then load every grid from its locator.
    UniversalModel model;
    if (read_grib2(path.c_str(), model, true) == 0) {
        int loaded = 0;
        for (const micaps_data4& g : model) {
            if (uint64_t(g.nx) * uint64_t(g.ny) > (1u << 22) || loaded++ >= 64) continue;
            micaps_data4 copy = g;
            read_grib2_direct(path.c_str(), &copy);
        }
    }
    return 0;
}
