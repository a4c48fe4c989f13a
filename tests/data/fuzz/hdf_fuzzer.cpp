// libFuzzer target: every input is written to a temporary file and read as an HDF5 full-disk
// image and as an HDF4 product.
#include <cstdint>
#include <string>

#include "data/hdf4_data.h"
#include "data/hdf5_data.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_temp_path("hdf_fuzz");
    if (!fuzz_write_input(path, data, size)) return 0;
    volatile float sum = 0;
    {
        HDF5_DATA hdf5;
        read_hdf5(path.c_str(), hdf5);
        for (size_t c = 0; c < hdf5.channels.size(); ++c)
            if (float* v = hdf5.get_channel_data(int(c)))
                sum = sum + v[0] + v[HDF5_DATA::kPixels - 1];
    }
    HDF4_DATA hdf4;
    read_hdf4(path.c_str(), hdf4);
    return 0;
}
