// Loads of shapefiles and KML/KMZ documents: overlays over the base map.
#include "app/GLWidget.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mGraphicLayerGoogleKml.h"

LoadedLayer load_shape(const char* path) {
    micaps_map shapes;
    int kind = SHAPE_KIND_NONE;
    if (read_shape(path, shapes, kind) != 0) return LoadedLayer();
    if (kind == SHAPE_KIND_NONE || shapes.raw_lines.empty())
        return refused("process_esri_shape(): %s holds no points, lines or polygons\n", path);
    return loaded_layer(112, new mGraphicLayerEsriShape(path, map_graph, shapes, kind));
}

// KMZ archives go into the layer list as KML layers.
LoadedLayer load_kml(const char* path) {
    micaps_map lines;
    if (read_googlekml(path, lines) != 0) return LoadedLayer();
    return loaded_layer(113, new mGraphicLayerGoogleKml(path, lines, map_graph));
}

bool process_esri_shape(const char* path, bool add) { return open_as_kind(112, path, add).ok; }
bool process_google_kml(const char* path, bool add) { return open_as_kind(113, path, add).ok; }
