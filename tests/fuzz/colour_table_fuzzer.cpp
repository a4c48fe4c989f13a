// libFuzzer target: every input is handed as a file to each palette reader (binary and text
// palettes, NCL colour maps, valued palettes), for a short and a full table.
#include <cstdint>
#include <string>
#include <vector>

#include "data/fuzz/fuzz_input_file.h"
#include "util/mPaletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_temp_path("colour_table_fuzz");
    if (!fuzz_write_input(path, data, size)) return 0;
    const char* p = path.c_str();
    for (int count : {1, 16, 256}) {
        std::vector<unsigned int> colors(static_cast<size_t>(count));
        std::vector<int> valued(static_cast<size_t>(count) * 2);
        read_palette_bin_file(p, colors.data(), count);
        read_ncl_colormap_file(p, colors.data(), count);
        read_valued_palette_file(p, valued.data(), count);
        read_palette_text_file(p, colors.data(), count);
    }
    return 0;
}
