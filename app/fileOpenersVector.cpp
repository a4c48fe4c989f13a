// Openers of shapefiles and KML/KMZ documents: overlays over the base map.
#include <cstdio>

#include "app/GLWidget.h"
#include "app/fileOpeners.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mGraphicLayerGoogleKml.h"

bool process_esri_shape(const char* path, bool add) {
    micaps_map shapes;
    int kind = SHAPE_KIND_NONE;
    if (read_shape(path, shapes, kind) != 0) return false;
    if (kind == SHAPE_KIND_NONE || shapes.raw_lines.empty()) {
        fprintf(stderr, "process_esri_shape(): %s holds no points, lines or polygons\n", path);
        return false;
    }
    place_layer(112, new mGraphicLayerEsriShape(path, map_graph, shapes, kind), add);
    return true;
}

// KMZ archives go into the layer list as KML layers.
bool process_google_kml(const char* path, bool add) {
    micaps_map lines;
    if (read_googlekml(path, lines) != 0) return false;
    place_layer(113, new mGraphicLayerGoogleKml(path, lines, map_graph), add);
    return true;
}
