// libFuzzer target: every input is a data file taken through process_micaps_file, as File >
// Open takes it (kind found by its header), once, in the flat map, the box or the globe (by the
// input's length); each layer it makes has its batch lists built by the recording toolkit in
// that view, then in the other two after the view change the window makes, and is removed.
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
    const size_t first = size % 3;
    set_fuzz_view(kFuzzViews[first]);
    if (process_micaps_file(path.c_str(), true)) {
        for (size_t k = 0; k < 3; ++k) {
            const GRAPHICS_DIMENSION d = kFuzzViews[(first + k) % 3];
            if (k > 0) {
                set_fuzz_view(d);
                gl_man.set_graphics_dimension(d);
                gl_man.OnDimensionChanged();
            }
            for (tag_graphics_layer& entry : gl_man.graphics_layers)
                if (entry.layer) entry.layer->GenBatchList();
            fuzz_recording()->clear();
        }
    }
    gl_man.remove_all_layers();
    fuzz_recording()->clear();
    return 0;
}
