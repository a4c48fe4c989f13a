// Openers of the city-forecast, station-list and cyclone-track files: MICAPS types 7, 8 and 17
// and rainbow type 7.
#include <cstdio>

#include "app/appGlobals.h"
#include "app/fileOpeners.h"
#include "data/micaps_station_files.h"
#include "data/rainbow_files.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStationInfo.h"
#include "layers/station/mGraphicLayerTCGI.h"
#include "layers/station/mGraphicLayerTyphoon.h"

bool process_micaps_datatype7(const char* path, bool add) {
    micaps_data7 typhoon;
    if (read_datatype7(path, typhoon) != 0) return false;
    if (typhoon.points.empty()) {
        std::fprintf(stderr, "process_micaps_datatype7(): no typhoon position in %s.\n", path);
        return false;
    }
    place_layer(7, new mGraphicLayerTyphoon(path, typhoon), add);
    return true;
}

bool process_micaps_datatype8(const char* path, bool add) {
    micaps_data8 forecasts;
    if (read_datatype8(path, forecasts) != 0) return false;
    place_layer(8, new mGraphicLayerCityforecast(path, forecasts), add);
    return true;
}

bool process_micaps_datatype17(const char* path, bool add) {
    micaps_data17 stations;
    if (read_datatype17(path, stations) != 0) return false;
    place_layer(17, new mGraphicLayerStationInfo(path, stations), add);
    return true;
}

bool process_rainbow_datatype7(const char* path, bool add) {
    rainbow_data7 tracks;
    if (read_rainbow7(path, tracks) != 0) return false;
    if (tracks.tracks.empty()) {
        std::fprintf(stderr, "process_rainbow_datatype7(): no cyclone track in %s.\n", path);
        return false;
    }
    place_layer(207, new mGraphicLayerTCGI(path, tracks), add);
    return true;
}
