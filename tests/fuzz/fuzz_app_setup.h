// Shared by the fuzz targets that go through the program's own open path: the settings and
// layer makers the program sets up at start, a chart projection, and a home of their own so
// that nothing of the user's is read or written.
#ifndef TALVIX_TESTS_FUZZ_APP_SETUP_H
#define TALVIX_TESTS_FUZZ_APP_SETUP_H

#include <cstdlib>
#include <string>

#include "app/appGlobals.h"
#include "data/fuzz/fuzz_input_file.h"
#include "layers/chart/mDrawingLayerMakers.h"
#include "map/core/mMapProjection.h"
#include "volume/volumeLayerMakers.h"

inline void fuzz_app_setup() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string home = fuzz_temp_path("talvix_fuzz_home");
    std::system(("mkdir -p '" + home + "'").c_str());
    setenv("HOME", home.c_str(), 1);
    init_global_settings();
    register_volume_layer_makers();
    register_drawing_layer_makers();
    hMP = GetMP(5, 400, 300, 110, 0, 0.1f);
}

#endif
