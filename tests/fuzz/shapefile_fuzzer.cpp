// libFuzzer target: every input is a shapefile, its first four bytes the length of the .shp
// part (little-endian) and the rest its .shx index. It is read by read_shape and, when it
// reads, made into a shapefile layer in the flat map, the box and the globe.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_overlay_view.h"
#include "data/fuzz/fuzz_input_file.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mShapeReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t shp = 0;
    std::memcpy(&shp, data, 4);
    shp = uint32_t(std::min<size_t>(shp, size - 4));
    static const std::string base = fuzz_temp_path("shapefile_fuzz");
    if (!fuzz_write_input(base + ".shp", data + 4, shp) ||
        !fuzz_write_input(base + ".shx", data + 4 + shp, size - 4 - shp))
        return 0;
    const std::string path = base + ".shp";
    micaps_map map;
    int kind = 0;
    if (read_shape(path.c_str(), map, kind) != 0) return 0;
    in_every_view([&] { mGraphicLayerEsriShape layer(path.c_str(), nullptr, map, kind); });
    return 0;
}
