// libFuzzer target: every input is a KML document or a KMZ archive, read by read_googlekml
// and, when it reads, made into a KML layer in the flat map, the box and the globe.
#include <cstdint>
#include <string>

#include "fuzz_overlay_view.h"
#include "data/fuzz/fuzz_input_file.h"
#include "map/vector/mGraphicLayerGoogleKml.h"
#include "map/vector/mKmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_temp_path("kml_fuzz") + ".kml";
    if (!fuzz_write_input(path, data, size)) return 0;
    micaps_map map;
    if (read_googlekml(path.c_str(), map) != 0) return 0;
    in_every_view([&] { mGraphicLayerGoogleKml layer(path.c_str(), map, nullptr); });
    return 0;
}
