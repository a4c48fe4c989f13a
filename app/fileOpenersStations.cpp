// Loads of the station-plot files: MICAPS types 1, 2 and 3 and SYNOP bulletins.
#include <cstdio>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "data/micaps_station_files.h"
#include "data/synop.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "util/mReaderMessage.h"
#include "util/mResource.h"

LoadedLayer load_surface(const char* path) {
    micaps_data1 observations;
    // Failure is signalled by the default LoadedLayer; the layer is built only from observations
    // that were read.
    if (read_datatype1(path, observations) != 0) return LoadedLayer();
    return loaded_layer(1, new mGraphicLayerSurface(path, observations));
}

// The description says how many reports no station of the list places.
LoadedLayer load_synop(const char* path) {
    micaps_data1 observations;
    if (!read_synop_observations(path, observations)) return LoadedLayer();
    // With 120 reports of which 7 have no place, the text is "120 reports, 7 with no known
    // station"; with none unplaced it is just "120 reports".
    const int unplaced = count_unplaced_reports(observations),
              reports = int(observations.stations.size());
    // Two ten-digit counts make a text of 52 characters, so 96 bytes hold the longest case.
    char description[96];
    if (unplaced > 0)
        std::snprintf(description, sizeof description, "%d reports, %d with no known station",
                      reports, unplaced);
    else std::snprintf(description, sizeof description, "%d reports", reports);
    return loaded_layer(31, new mGraphicLayerSurface(path, observations), description);
}

bool open_surface(LoadedLayer& loaded, bool add) {
    // Either of bits 16 and 17 is enough, as the mask is 65536 + 131072 = 196608. Nothing is
    // contoured when the layer replaces another.
    if (add && (_surface_show_flag & ((1 << 16) | (1 << 17))))
        static_cast<mGraphicLayerSurface*>(loaded.layer)
            ->ComputeIsoline(0, _surface_oa_param, _surface_ia_param);
    // The contouring result is not looked at, so the layer opens with or without isolines, unlike
    // a type-4 grid.
    return true;
}

LoadedLayer load_upperair(const char* path) {
    micaps_data2 observations;
    if (read_datatype2(path, observations) != 0) return LoadedLayer();
    return loaded_layer(2, new mGraphicLayerUpperair(path, observations));
}

// The two flags are tested separately: a value of 192 (64 + 128) computes set 1 and then set 2,
// while 64 alone computes only set 1. Neither result affects the return value.
bool open_upperair(LoadedLayer& loaded, bool add) {
    mGraphicLayerUpperair* layer = static_cast<mGraphicLayerUpperair*>(loaded.layer);
    if (add && (_upperair_show_flag & 64))
        layer->ComputeIsoline(1, _upperair_oa_param, _upperair_ia_param);
    if (add && (_upperair_show_flag & 128))
        layer->ComputeIsoline(2, _upperair_oa_param, _upperair_ia_param);
    return true;
}

LoadedLayer load_station(const char* path) {
    micaps_data3 values;
    if (read_datatype3(path, values) != 0) return LoadedLayer();
    return loaded_layer(3, new mGraphicLayerStation(path, values));
}

bool open_station(LoadedLayer& loaded, bool add) {
    mGraphicLayerStation* layer = static_cast<mGraphicLayerStation*>(loaded.layer);
    // Here the file's own contour count decides, not a display flag; a count of 0 leaves the
    // stations without isolines.
    if (add && layer->data.contour_count > 0)
        layer->ComputeIsoline(1, _station_oa_param, _station_ia_param);
    return true;
}

bool read_synop_observations(const char* path, micaps_data1& observations) {
    char list[260];
    std::string directory;
    if (absoluteBundleResourcePath("worldstations.txt", nullptr, list)) {
        directory = list;
        // Keeps the folder with its final slash: "/a/b/worldstations.txt" becomes "/a/b/". Without
        // a slash, npos + 1 wraps to 0 and the whole string is erased. If the resource is not
        // found, the folder stays empty and the bulletin is still read.
        directory.erase(directory.find_last_of('/') + 1);
    }
    if (read_synop(path, directory.c_str(), observations) != 0) return false;
    // A bulletin that reads without error but holds no report is a failure, so load_synop does not
    // build an empty layer.
    if (observations.stations.empty()) {
        reader_message("process_synop_data(): no SYNOP report in %s.\n", path);
        return false;
    }
    return true;
}

bool process_micaps_datatype1(const char* path, bool add) { return open_as_kind(1, path, add).ok; }
bool process_micaps_datatype2(const char* path, bool add) { return open_as_kind(2, path, add).ok; }
bool process_micaps_datatype3(const char* path, bool add) { return open_as_kind(3, path, add).ok; }
// Code 31 keeps SYNOP apart from type 1, although both loads create the same surface layer class.
bool process_synop_data(const char* path, bool add) { return open_as_kind(31, path, add).ok; }
