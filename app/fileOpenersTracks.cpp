// Loads of the city-forecast, station-list and cyclone-track files: MICAPS types 7, 8 and 17
// and rainbow type 7.
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "data/micaps_station_files.h"
#include "data/rainbow_files.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStationInfo.h"
#include "layers/station/mGraphicLayerTCGI.h"
#include "layers/station/mGraphicLayerTyphoon.h"

LoadedLayer load_typhoon(const char* path) {
    micaps_data7 typhoon;
    // There are two ways to fail: a reader error returns the default LoadedLayer with nothing
    // printed here, while a file that reads but has no positions is refused with its own message.
    if (read_datatype7(path, typhoon) != 0) return LoadedLayer();
    if (typhoon.points.empty())
        return refused("process_micaps_datatype7(): no typhoon position in %s.\n", path);
    return loaded_layer(7, new mGraphicLayerTyphoon(path, typhoon));
}

LoadedLayer load_cityforecast(const char* path) {
    micaps_data8 forecasts;
    // Only the reader's result is checked, so a file without forecasts still becomes a layer.
    if (read_datatype8(path, forecasts) != 0) return LoadedLayer();
    return loaded_layer(8, new mGraphicLayerCityforecast(path, forecasts));
}

LoadedLayer load_station_info(const char* path) {
    micaps_data17 stations;
    // As with city forecasts, an empty station list is not refused here.
    if (read_datatype17(path, stations) != 0) return LoadedLayer();
    return loaded_layer(17, new mGraphicLayerStationInfo(path, stations));
}

LoadedLayer load_cyclone_tracks(const char* path) {
    rainbow_data7 tracks;
    if (read_rainbow7(path, tracks) != 0) return LoadedLayer();
    // Tested before the layer is created, so a cyclone-track layer starts with at least one track.
    if (tracks.tracks.empty())
        return refused("process_rainbow_datatype7(): no cyclone track in %s.\n", path);
    return loaded_layer(207, new mGraphicLayerTCGI(path, tracks));
}

bool process_micaps_datatype7(const char* path, bool add) { return open_as_kind(7, path, add).ok; }
bool process_micaps_datatype8(const char* path, bool add) { return open_as_kind(8, path, add).ok; }
bool process_micaps_datatype17(const char* path, bool add) {
    return open_as_kind(17, path, add).ok;
}
bool process_rainbow_datatype7(const char* path, bool add) {
    // The code is 207, the one load_cyclone_tracks gives its layer, not the plain 7 of the MICAPS
    // typhoon files.
    return open_as_kind(207, path, add).ok;
}
