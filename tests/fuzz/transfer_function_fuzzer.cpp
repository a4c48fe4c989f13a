// libFuzzer target: every input is a transfer function file, read by
// read_transfer_function_file; one that reads is sampled over its range and as a table.
#include <cstdint>
#include <string>
#include <vector>

#include "data/fuzz/fuzz_input_file.h"
#include "util/mTransferFunctionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_temp_path("transfer_function_fuzz");
    if (!fuzz_write_input(path, data, size)) return 0;
    mTransferFunction tf;
    if (read_transfer_function_file(path.c_str(), &tf) != 0) return 0;
    volatile float sum = 0;
    for (int i = -2; i <= 66; ++i) {
        float x = tf.dataMin + (tf.dataMax - tf.dataMin) * float(i) / 64.0f;
        float h, s, v;
        tf.mapColor(x, &h, &s, &v);
        sum = sum + h + s + v + tf.mapOpacity(x);
    }
    std::vector<float> table(256 * 4);
    tf.makeColorLookupTable(table.data(), 256);
    return 0;
}
