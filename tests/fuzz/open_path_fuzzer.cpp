// libFuzzer target: every input is a data file taken through process_micaps_file, as File >
// Open takes it (kind found by its header); each layer it makes has its batch lists built by
// the recording toolkit in the flat map, the box and the globe, and is then removed.
#include <cstdint>
#include <string>

#include "app/fileDispatch.h"
#include "fuzz_app_setup.h"
#include "fuzz_overlay_view.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_setup();
    static const std::string path = fuzz_temp_path("open_path_fuzz");
    if (!fuzz_write_input(path, data, size)) return 0;
    in_every_view([&] {
        if (!process_micaps_file(path.c_str(), true)) return;
        for (tag_graphics_layer& entry : gl_man.graphics_layers)
            if (entry.layer) entry.layer->GenBatchList();
        gl_man.remove_all_layers();
    });
    return 0;
}
