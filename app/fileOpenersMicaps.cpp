// Openers of MICAPS files whose layers exist.
#include <cstdio>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "data/micapsGridFiles.h"
#include "data/micaps_data14.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/stream/mGraphicLayerStream.h"


void place_layer(int code, mGraphicLayer* layer, bool add) {
    layer->SetLayout(&gMainWindowLayoutMan);
    if (add) gl_man.add_graphic_layer(code, layer);
    else gl_man.replace_graphic_layer(layer);
}

bool process_micaps_datatype4(const char* path, bool add) {
    micaps_data4 grid;
    if (read_datatype4(path, grid) != 0) return false;
    mGraphicLayerGrid* layer = new mGraphicLayerGrid(path, grid);
    // A grid that cannot be contoured opens as no layer, never as an empty one.
    if (add && !layer->ComputeIsoline(1, _upperair_oa_param, _upperair_ia_param)) {
        delete layer;
        return false;
    }
    place_layer(4, layer, add);
    set_opened_description(grid.description);
    return true;
}

bool process_micaps_datatype11(const char* path, bool add) {
    micaps_data11 wind;
    if (read_datatype11(path, wind) != 0) return false;
    place_layer(11, new mGraphicLayerStream(path, wind), add);
    set_opened_description(wind.description);
    return true;
}

bool process_micaps_datatype14(const char* path, bool add) {
    micaps_data14 chart;
    if (read_datatype14(path, chart) != 0) return false;
    place_layer(14, new mGraphicSynopticChart(path, chart), add);
    return true;
}
