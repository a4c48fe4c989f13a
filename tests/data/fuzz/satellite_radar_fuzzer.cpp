// libFuzzer target: every input is handed as a file to the AWX, GPF and radar mosaic readers;
// the values of a product that reads are summed over the size its header gives.
#include <cstdint>
#include <string>

#include "data/awx_data.h"
#include "data/gpf_data.h"
#include "data/radar_mosaic.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_temp_path("satellite_radar_fuzz");
    if (!fuzz_write_input(path, data, size)) return 0;
    const char* p = path.c_str();
    volatile float sum = 0;
    AWX_DATA awx;
    if (read_awx(p, awx) == 0 && awx.values()) {
        long n = 0;
        if (awx.header1.category == 1) n = long(awx.image.width) * awx.image.height;
        if (awx.header1.category == 3) n = long(awx.grid.columns) * awx.grid.rows;
        for (long i = 0; i < n; ++i) sum = sum + awx.values()[i];
        AWX_DATA copy(awx);
        awx = copy;
    }
    GPF_DATA gpf;
    if (read_gpf(p, gpf) == 0) {
        long n = long(gpf.width()) * gpf.height();
        for (size_t c = 0; c < gpf.channels.size(); ++c)
            if (float* v = gpf.get_channel_data(int(c)))
                for (long i = 0; i < n; ++i) sum = sum + v[i];
    }
    RADAR_MOSAIC mosaic;
    if (read_radarmosaic(p, mosaic) == 0 && mosaic.cells()) {
        long n = long(mosaic.rows()) * mosaic.columns();
        for (long i = 0; i < n; ++i) sum = sum + mosaic.cells()[i];
    }
    return 0;
}
