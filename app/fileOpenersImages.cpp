// Loads of the satellite, radar and MICAPS type-13 images.
#include <cstdio>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "app/GLWidget.h"
#include "app/hdfGuard.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/settingsFile.h"
#include "data/awx_data.h"
#include "data/gpf_data.h"
#include "data/hdf4Structure.h"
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
#include "mgral/mgral.h"
#include "util/mReaderMessage.h"

namespace {

// A layer with no picture is refused: nothing of the file could be shown.
LoadedLayer picture(int code, mGraphicLayerNephogram* layer, const char* path) {
    // Takes over the layer: it is either deleted here or handed on inside the result.
    if (!layer->image()) {
        delete layer;
        return refused("%s: the picture could not be built from the file.\n", path);
    }
    return loaded_layer(code, layer);
}

// The chart takes over projection `type`: the base map and the layers are re-projected. An
// unknown type, or one no projection can be made for, leaves the chart as it was.
bool switch_projection(int type, const char* path) {
    char definition[256];
    // An empty definition marks an unknown type. This is tested before proj_param is touched, so
    // only the later failure has anything to undo.
    if (!*projection_definition(type, proj_param.ProjectionCenterLon,
                                proj_param.ProjectionCenterLat, definition,
                                int(sizeof definition))) {
        reader_message("%s: unknown projection code %d in the file.\n", path, type);
        return false;
    }
    const int previous = proj_param.ProjectionType;
    std::printf("Change projection type to %d\n", type);
    // get_proj_handle is not given the type, so it has to be stored first and put back if no
    // handle comes out.
    proj_param.ProjectionType = type;
    if (!get_proj_handle(0.25)) {
        proj_param.ProjectionType = previous;
        reader_message("%s: no map projection can be made for projection code %d.\n", path, type);
        return false;
    }
    if (map_graph) map_graph->OnProjChange();
    gl_man.OnProjChange();
    return true;
}

// Satellite pictures carry their own projection: the chart takes it over, and the new layer
// is re-projected with it. Code 5 never switches the chart.
bool take_projection(int type, mGraphicLayer* layer) {
    // With nothing to switch, the layer is not re-projected either, and the open step counts as
    // passed.
    if (type == 5 || type == proj_param.ProjectionType) return true;
    if (!switch_projection(type, layer->layer_name.c_str())) return false;
    // The layer is not in gl_man yet, so the round of OnProjChange calls in switch_projection has
    // not reached it.
    layer->OnProjChange();
    return true;
}

// The flat view keeps its scale and puts (lon, lat) in the middle of the window.
void centre_flat_view_on(float lon, float lat) {
    int viewport[4] = {0, 0, 0, 0};
    mgral::getViewport(viewport);
    float x = 0, y = 0;
    // Without a window size, or for a point the projection cannot place, the view stays where it
    // is.
    if (viewport[2] <= 0 || viewport[3] <= 0 || project_world2image(hMP, x, y, 1, lon, lat) != 0)
        return;
    // A point is drawn at x * scale + offset. With a window 800 wide, x = 100 and scale 2, the
    // offset is 400 - 200 = 200, which puts the point at 400, the middle.
    viewer.offset_x = viewport[2] / 2.0f - x * viewer.scale;
    viewer.offset_y = viewport[3] / 2.0f - y * viewer.scale;
}

}  // namespace

LoadedLayer load_diamond_image(const char* path) {
    micaps_data13 image;
    // An empty result counts as a refusal, and open_data_file then takes the reason from the
    // messages given during the read.
    if (read_datatype13(path, image) != 0) return LoadedLayer();
    return picture(13, new mGraphicLayerNephogramDiamond(path, image), path);
}

// A type-13 image names its projection in the header.
bool open_diamond_image(LoadedLayer& loaded, bool) {
    // The cast is unchecked: the table row must pair this step with load_diamond_image, which
    // makes this layer type.
    auto* image = static_cast<mGraphicLayerNephogramDiamond*>(loaded.layer);
    return take_projection(image->record.extra_int, image);
}

LoadedLayer load_awx(const char* path) {
    AWX_DATA awx;
    if (read_awx(path, awx) != 0)
        return refused("%s: not a readable AWX file (damaged or cut short).\n", path);
    mGraphicLayerNephogramAWX* layer = new mGraphicLayerNephogramAWX(path, awx);
    // Tests drawable() instead of image(), and open_awx has a path for products that carry no
    // image projection to take over.
    if (!layer->drawable()) {
        delete layer;
        return refused("%s: AWX product of category %d has nothing this build can show.\n", path,
                       awx.header1.category);
    }
    return loaded_layer(101, layer);
}

bool open_awx(LoadedLayer& loaded, bool) {
    auto* layer = static_cast<mGraphicLayerNephogramAWX*>(loaded.layer);
    const AWX_DATA& awx = layer->record;
    const int category = awx.header1.category;
    // Only categories 1 and 2 have their image projection read; the others are shown on the chart
    // as it stands.
    if (category != 1 && category != 2) return true;
    // The file's projection number is translated to the chart's numbering first; 101 is the code
    // these layers are loaded under.
    return take_projection(get_projection_type(awx.image.projection, 101), layer);
}

LoadedLayer load_radar(const char* path) {
    RADAR_MOSAIC mosaic;
    if (read_radarmosaic(path, mosaic) != 0) return LoadedLayer();
    return picture(100, new mGraphicLayerRadar(path, mosaic), path);
}

LoadedLayer load_gpf(const char* path) {
    GPF_DATA gpf;
    if (read_gpf(path, gpf) != 0)
        return refused("%s: not a readable GPF file (damaged or cut short).\n", path);
    mGraphicLayerMultichannelNephogramGPF* layer =
        new mGraphicLayerMultichannelNephogramGPF(path, gpf);
    // The count is tested first, so picture(0) is not asked of a file without channels. Only the
    // first channel has to give a picture.
    if (layer->channel_count() == 0 || !layer->picture(0)) {
        delete layer;
        return refused("%s: the GPF file holds no channel that can be shown.\n", path);
    }
    return loaded_layer(102, layer);
}

bool open_gpf(LoadedLayer& loaded, bool) {
    auto* layer = static_cast<mGraphicLayerMultichannelNephogramGPF*>(loaded.layer);
    const GPF_DATA& gpf = layer->record;
    const int type = get_projection_type(gpf.projection(), 102);
    // Other projections, and a chart already of this type, keep their present centre and view
    // offset.
    if (gpf.projection() != 3 || type == proj_param.ProjectionType)
        return take_projection(type, layer);
    // A Lambert picture is a rectangle of its own plane between its corners: the chart's
    // Lambert is centred on it, and so is the flat view.
    const micapsproj_param kept = proj_param;
    // The midpoint of the corners: 70 to 140 east and 15 to 55 north give a centre of 105, 35.
    const float lon = (gpf.west() + gpf.east()) / 2, lat = (gpf.south() + gpf.north()) / 2;
    // The centre has to be stored before the switch, because switch_projection builds the
    // definition from these two fields.
    proj_param.ProjectionCenterLon = lon;
    proj_param.ProjectionCenterLat = lat;
    if (!take_projection(type, layer)) {
        // switch_projection puts back only the type, so the whole copy is needed to restore the
        // centre as well.
        proj_param = kept;
        return false;
    }
    // Comes after the switch, so that the centre is projected with the new projection and not the
    // old one.
    centre_flat_view_on(lon, lat);
    return true;
}

// Recognises the format from the file itself, runs the checks before the full read, and only then
// builds the matching layer. Each failure returns before a layer exists, except the last, which
// deletes it.
LoadedLayer load_hdf(const char* path) {
    const HdfKind kind = hdf_file_kind(path);
    if (kind == HDF_KIND_NONE) return refused("%s: not an HDF4 or HDF5 file.\n", path);
    // This check applies to HDF4 only and comes before the reader gets the file; the second check
    // below covers both formats.
    if (kind == HDF_KIND_4 && !check_hdf4_structure(path)) return LoadedLayer();
    char reason[256];
    if (!hdf_file_reads_safely(path, kind, reason, sizeof reason))
        return refused("%s: %s.\n", path, reason);
    mGraphicLayerMultichannelNephogram* layer = nullptr;
    int code = 0;
    if (kind == HDF_KIND_4) {
        HDF4_DATA hdf;
        if (read_hdf4(path, hdf) != 0) return LoadedLayer();
        layer = new mGraphicLayerMultichannelNephogramHDF(path, hdf);
        // The code follows the format found, so a file opened through row 103 can still be placed
        // as 104.
        code = 104;
    } else {
        HDF5_DATA hdf;
        if (read_hdf5(path, hdf) != 0) return LoadedLayer();
        layer = new mGraphicLayerMultichannelNephogramHDF5(path, hdf);
        code = 103;
    }
    // This call also selects the channel shown at first, so it is needed for more than its result.
    if (!layer->show_first_drawable_channel()) {
        delete layer;
        return refused(
            "%s: the HDF file has no channel that can be placed on the map "
            "(no longitude and latitude arrays?).\n",
            path);
    }
    return loaded_layer(code, layer);
}

// These wrappers name the kind themselves, so they skip the suffix and header detection as well as
// the fallback chain.
bool process_micaps_datatype13(const char* path, bool add) {
    return open_as_kind(13, path, add).ok;
}
bool process_awx_data(const char* path, bool add) { return open_as_kind(101, path, add).ok; }
bool process_radarmosaic(const char* path, bool add) { return open_as_kind(100, path, add).ok; }
bool process_gpf_data(const char* path, bool add) { return open_as_kind(102, path, add).ok; }
// Row 103 serves both HDF formats here, since load_hdf tells them apart.
bool process_hdf_data(const char* path, bool add) { return open_as_kind(103, path, add).ok; }
