// Loads of the observing-site files: MICAPS type-5 soundings and wind-profiler files.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "data/lband_soundings.h"
#include "data/micaps_datatype5.h"
#include "data/windprofiler.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/station/mGraphicLayerWindProfile.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "util/mReaderMessage.h"

namespace {

// The reader takes whatever it finds; a site without number, place or a
// full observation time is no wind-profiler file.
bool usable_site(const WindProfileRadar& r) {
    // The range tests are written negated so that a NaN coordinate, for which every comparison is
    // false, is rejected as well. Longitudes pass in either convention: -90 and 270 are both
    // accepted.
    if (r.station_id == 9999 || !(r.lon >= -180 && r.lon <= 360) || !(r.lat >= -90 && r.lat <= 90))
        return false;
    // The exact length is checked first, so the loop below can read indices 0 to 13 without
    // passing the end of the string.
    if (std::strlen(r.time) != 14) return false;
    // The cast to unsigned char is needed because isdigit is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (int k = 0; k < 14; ++k)
        if (!std::isdigit(static_cast<unsigned char>(r.time[k]))) return false;
    return true;
}

// The sounding layer of a converted L-band file, with its type-5 copy in the cache folder.
bool place_lband(const char* path, const tag_micaps_data5& soundings, bool add) {
    if (soundings.stations.empty()) {
        reader_message("%s: the L-band file holds no sounding.\n", path);
        return false;
    }
    // The layer is placed before the copy is attempted, so a failed copy costs only a message and
    // the file still counts as opened.
    place_layer(5, new mGraphicLayerTlogp(path, soundings), add);
    const std::string copy = lband_type5_path(path);
    // An empty copy path skips the write, and the message then leaves out the " to " part.
    if (copy.empty() || write_datatype5(copy.c_str(), soundings) != 0)
        std::fprintf(stderr, "%s: the type-5 copy of the soundings could not be written%s%s.\n",
                     path, copy.empty() ? "" : " to ", copy.c_str());
    return true;
}

}  // namespace

LoadedLayer load_sounding(const char* path) {
    tag_micaps_data5 soundings;
    if (read_datatype5(path, soundings) != 0) return LoadedLayer();
    return loaded_layer(5, new mGraphicLayerTlogp(path, soundings));
}

LoadedLayer load_windprofile(const char* path) {
    WindProfileRadar profile;
    if (read_windprofileradar(path, profile) != 0) return LoadedLayer();
    // The file was read, but without these values it is refused with a message, before a layer is
    // created.
    if (!usable_site(profile))
        return refused(
            "process_windprofile_data(): %s has no station number, position or observation time.\n",
            path);
    return loaded_layer(111, new mGraphicLayerWindProfile(path, profile));
}

bool process_micaps_datatype5(const char* path, bool add) { return open_as_kind(5, path, add).ok; }
bool process_windprofile_data(const char* path, bool add) {
    return open_as_kind(111, path, add).ok;
}

// L-band files do not go through open_as_kind: they are converted to type-5 soundings and placed
// here directly. Conversion runs only after a successful read, and either failure returns false
// before any layer exists.
bool process_lbandsoundings(const char* path, bool add) {
    LBandSoundings lband;
    tag_micaps_data5 soundings;
    if (read_lbandsoundings(path, lband) != 0 ||
        convert_lbandsoundings2data5(lband, soundings) != 0)
        return false;
    return place_lband(path, soundings, add);
}

// Differs from process_lbandsoundings only in its reader and converter; both end in place_lband.
bool process_lbandsoundings_zupar(const char* path, bool add) {
    LBandSoundingsZUPAR zupar;
    tag_micaps_data5 soundings;
    if (read_lbandsoundings_zupar(path, zupar) != 0 ||
        convert_lbandsoundings_zupar2data5(zupar, soundings) != 0)
        return false;
    return place_lband(path, soundings, add);
}
