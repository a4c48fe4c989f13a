// Loads of MICAPS grid, wind and chart files (types 4, 11 and 14).
#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "data/micapsGridFiles.h"
#include "data/micaps_data14.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/stream/mGraphicLayerStream.h"

// The layout is set before the manager receives the layer, whether it is added or replaces
// another. The code matters only when adding, because the replacing call takes the layer alone.
void place_layer(int code, mGraphicLayer* layer, bool add) {
    layer->SetLayout(&gMainWindowLayoutMan);
    if (add) gl_man.add_graphic_layer(code, layer);
    else gl_man.replace_graphic_layer(layer);
}

LoadedLayer load_grid(const char* path) {
    micaps_data4 grid;
    // A nonzero reader result ends the load with a default LoadedLayer, before any layer is
    // created.
    if (read_datatype4(path, grid) != 0) return LoadedLayer();
    return loaded_layer(4, new mGraphicLayerGrid(path, grid), grid.description);
}

// A grid that cannot be contoured opens as no layer, never as an empty one.
bool open_grid(LoadedLayer& loaded, bool add) {
    // The cast is unchecked, so this must only be given a layer made by load_grid.
    mGraphicLayerGrid* grid = static_cast<mGraphicLayerGrid*>(loaded.layer);
    // When replacing, the short circuit skips ComputeIsoline and the open succeeds; when adding,
    // the contouring result decides.
    return !add || grid->ComputeIsoline(1, _upperair_oa_param, _upperair_ia_param);
}

LoadedLayer load_stream(const char* path) {
    micaps_data11 wind;
    if (read_datatype11(path, wind) != 0) return LoadedLayer();
    return loaded_layer(11, new mGraphicLayerStream(path, wind), wind.description);
}

LoadedLayer load_chart(const char* path) {
    micaps_data14 chart;
    if (read_datatype14(path, chart) != 0) return LoadedLayer();
    // Types 4 and 11 pass the file's description as a third argument; a chart passes none.
    return loaded_layer(14, new mGraphicSynopticChart(path, chart));
}

bool process_micaps_datatype4(const char* path, bool add) { return open_as_kind(4, path, add).ok; }
bool process_micaps_datatype11(const char* path, bool add) {
    return open_as_kind(11, path, add).ok;
}
bool process_micaps_datatype14(const char* path, bool add) {
    return open_as_kind(14, path, add).ok;
}
