// Openers of the station-plot files: MICAPS types 1, 2 and 3 and SYNOP bulletins.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/appGlobals.h"
#include "app/fileOpeners.h"
#include "data/micaps_station_files.h"
#include "data/synop.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "util/mResource.h"

namespace {

bool place_surface(int code, const char* path, const micaps_data1& observations, bool add) {
    mGraphicLayerSurface* layer = new mGraphicLayerSurface(path, observations);
    if (add && (_surface_show_flag & ((1 << 16) | (1 << 17))))
        layer->ComputeIsoline(0, _surface_oa_param, _surface_ia_param);
    place_layer(code, layer, add);
    return true;
}

}  // namespace

bool process_micaps_datatype1(const char* path, bool add) {
    micaps_data1 observations;
    if (read_datatype1(path, observations) != 0) return false;
    return place_surface(1, path, observations, add);
}

bool process_micaps_datatype2(const char* path, bool add) {
    micaps_data2 observations;
    if (read_datatype2(path, observations) != 0) return false;
    mGraphicLayerUpperair* layer = new mGraphicLayerUpperair(path, observations);
    if (add && (_upperair_show_flag & 64))
        layer->ComputeIsoline(1, _upperair_oa_param, _upperair_ia_param);
    if (add && (_upperair_show_flag & 128))
        layer->ComputeIsoline(2, _upperair_oa_param, _upperair_ia_param);
    place_layer(2, layer, add);
    return true;
}

bool process_micaps_datatype3(const char* path, bool add) {
    micaps_data3 values;
    if (read_datatype3(path, values) != 0) return false;
    mGraphicLayerStation* layer = new mGraphicLayerStation(path, values);
    if (add && values.contour_count > 0)
        layer->ComputeIsoline(1, _station_oa_param, _station_ia_param);
    place_layer(3, layer, add);
    return true;
}

bool read_synop_observations(const char* path, micaps_data1& observations) {
    char list[260];
    std::string directory;
    if (absoluteBundleResourcePath("worldstations.txt", nullptr, list)) {
        directory = list;
        directory.erase(directory.find_last_of('/') + 1);
    }
    if (read_synop(path, directory.c_str(), observations) != 0) return false;
    if (observations.stations.empty()) {
        std::fprintf(stderr, "process_synop_data(): no SYNOP report in %s.\n", path);
        return false;
    }
    // The reports give hPa; the surface layer prints and decodes the three-digit code
    // of type-1 files (tenths of hPa without the thousands).
    for (micapsData1Record& s : observations.stations)
        if (s.pressure != micaps_data1::undef && std::isfinite(s.pressure))
            s.pressure = std::fmod(std::floor(s.pressure * 10 + 0.5), 1000.0);
    return true;
}

bool process_synop_data(const char* path, bool add) {
    micaps_data1 observations;
    return read_synop_observations(path, observations) && place_surface(31, path, observations, add);
}
