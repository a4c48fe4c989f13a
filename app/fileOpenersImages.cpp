// Openers of the satellite, radar and MICAPS type-13 images.
#include <cstdio>

#include "app/appGlobals.h"
#include "app/fileOpeners.h"
#include "app/GLWidget.h"
#include "app/hdfGuard.h"
#include "app/settingsFile.h"
#include "data/awx_data.h"
#include "data/gpf_data.h"
#include "data/hdf4_data.h"
#include "data/hdf5_data.h"
#include "data/micapsGridFiles.h"
#include "data/radar_mosaic.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/images/mGraphicLayerMultichannelNephogramGPF.h"
#include "layers/images/mGraphicLayerMultichannelNephogramHDF.h"
#include "layers/images/mGraphicLayerMultichannelNephogramHDF5.h"
#include "layers/images/mGraphicLayerNephogramAWX.h"
#include "layers/images/mGraphicLayerNephogramDiamond.h"
#include "layers/images/mGraphicLayerRadar.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"

namespace {

// A layer with no picture is refused: nothing of the file could be shown.
bool place_picture(int code, mGraphicLayerNephogram* layer, bool add, const char* path) {
    if (!layer->image()) {
        std::fprintf(stderr, "%s: the picture could not be built from the file.\n", path);
        delete layer;
        return false;
    }
    place_layer(code, layer, add);
    return true;
}

// The chart takes over projection `type`: the base map and the layers are re-projected. An
// unknown type, or one no projection can be made for, leaves the chart as it was.
bool switch_projection(int type, const char* path) {
    char definition[256];
    if (!*projection_definition(type, proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat, definition,
                                int(sizeof definition))) {
        std::fprintf(stderr, "%s: unknown projection code %d in the file.\n", path, type);
        return false;
    }
    const int previous = proj_param.ProjectionType;
    std::printf("Change projection type to %d\n", type);
    proj_param.ProjectionType = type;
    if (!get_proj_handle(0.25)) {
        proj_param.ProjectionType = previous;
        std::fprintf(stderr, "%s: no map projection can be made for projection code %d.\n", path, type);
        return false;
    }
    if (map_graph) map_graph->OnProjChange();
    gl_man.OnProjChange();
    return true;
}

// Satellite pictures carry their own projection: the chart takes it over, and the new layer
// is re-projected with it.
bool take_projection_of_file(int file_code, int layer_type, const char* path, mGraphicLayer* layer) {
    const int type = get_projection_type(file_code, layer_type);
    if (type == 5 || type == proj_param.ProjectionType) return true;
    if (!switch_projection(type, path)) return false;
    layer->OnProjChange();
    return true;
}

// A type-13 image names its projection in the header; code 5 never switches the chart.
bool take_image_projection(const char* path, int code) {
    return code == 5 || code == proj_param.ProjectionType || switch_projection(code, path);
}

}  // namespace

bool process_micaps_datatype13(const char* path, bool add) {
    micaps_data13 image;
    if (read_datatype13(path, image) != 0) return false;
    if (!take_image_projection(path, image.extra_int)) return false;
    return place_picture(13, new mGraphicLayerNephogramDiamond(path, image), add, path);
}

bool process_awx_data(const char* path, bool add) {
    AWX_DATA awx;
    if (read_awx(path, awx) != 0) {
        std::fprintf(stderr, "%s: not a readable AWX file (damaged or cut short).\n", path);
        return false;
    }
    mGraphicLayerNephogramAWX* layer = new mGraphicLayerNephogramAWX(path, awx);
    if (!layer->drawable()) {
        std::fprintf(stderr, "%s: AWX product of category %d has nothing this build can show.\n",
                     path, awx.header1.category);
        delete layer;
        return false;
    }
    const int category = awx.header1.category;
    if ((category == 1 || category == 2) && !take_projection_of_file(awx.image.projection, 101, path, layer)) {
        delete layer;
        return false;
    }
    place_layer(101, layer, add);
    return true;
}

bool process_radarmosaic(const char* path, bool add) {
    RADAR_MOSAIC mosaic;
    if (read_radarmosaic(path, mosaic) != 0) return false;
    return place_picture(100, new mGraphicLayerRadar(path, mosaic), add, path);
}

bool process_gpf_data(const char* path, bool add) {
    GPF_DATA gpf;
    if (read_gpf(path, gpf) != 0) {
        std::fprintf(stderr, "%s: not a readable GPF file (damaged or cut short).\n", path);
        return false;
    }
    mGraphicLayerMultichannelNephogramGPF* layer = new mGraphicLayerMultichannelNephogramGPF(path, gpf);
    if (layer->channel_count() == 0 || !layer->picture(0)) {
        std::fprintf(stderr, "%s: the GPF file holds no channel that can be shown.\n", path);
        delete layer;
        return false;
    }
    if (!take_projection_of_file(gpf.projection(), 102, path, layer)) {
        delete layer;
        return false;
    }
    place_layer(102, layer, add);
    return true;
}

bool process_hdf_data(const char* path, bool add) {
    const HdfKind kind = hdf_file_kind(path);
    if (kind == HDF_KIND_NONE) {
        std::fprintf(stderr, "%s: not an HDF4 or HDF5 file.\n", path);
        return false;
    }
    char reason[256];
    if (!hdf_file_reads_safely(path, kind, reason, sizeof reason)) {
        std::fprintf(stderr, "%s: %s.\n", path, reason);
        return false;
    }
    mGraphicLayerMultichannelNephogram* layer = nullptr;
    int code = 0;
    if (kind == HDF_KIND_4) {
        HDF4_DATA hdf;
        if (read_hdf4(path, hdf) != 0) return false;
        layer = new mGraphicLayerMultichannelNephogramHDF(path, hdf);
        code = 104;
    } else {
        HDF5_DATA hdf;
        if (read_hdf5(path, hdf) != 0) return false;
        layer = new mGraphicLayerMultichannelNephogramHDF5(path, hdf);
        code = 103;
    }
    if (!layer->show_first_drawable_channel()) {
        std::fprintf(stderr,
                     "%s: the HDF file has no channel that can be placed on the map "
                     "(no longitude and latitude arrays?).\n",
                     path);
        delete layer;
        return false;
    }
    place_layer(code, layer, add);
    return true;
}
