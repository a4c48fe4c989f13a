/*
 * Writes synoptic charts to disk by picking them out of gl_man with dynamic_cast and leaving the
 * work to synchronize_data, which gets a path for a save and null for an autosave.
 */
#include "app/chartFiles.h"

#include <cstdio>
#include <string>

#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"

bool save_as_micaps_file(const char* path) {
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.get_drawing_graphics());
    if (!chart || !path || !*path) return false;
    const std::string old_name = chart->layer_name;
    if (chart->synchronize_data(path)) return true;
    chart->layer_name = old_name;  // a failed save does not rename the chart
    std::fprintf(stderr, "save_as_micaps_file(): cannot write %s\n", path);
    return false;
}

bool autosave_synopticchart() {
    bool any = false;
    for (mGraphicLayer* layer : gl_man.get_all_drawn_graphics()) {
        auto* chart = dynamic_cast<mGraphicSynopticChart*>(layer);
        if (!chart) continue;
        any = true;
        // Asked before the write, so that a false result from a chart with nothing due does not
        // print an error.
        const bool due = chart->needs_autosave();
        if (!chart->synchronize_data(nullptr) && due)
            std::fprintf(stderr, "autosave_synopticchart(): cannot write %s\n",
                         chart->autosave_path().c_str());
    }
    return any;
}
