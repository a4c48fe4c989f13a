/*
 * Holds the table that ties each layer type code to its functions, and the lookups that pick a row
 * by code, file suffix or leading bytes. A caller finds a kind first and then has
 * load_layer_of_kind run the row's load. That call also gathers the reader's messages, so a
 * refusal written by refused ends up as the reason in the result. The table is constant, so the
 * row pointers given out stay valid for the whole run and are not to be deleted.
 */
#include "app/layerKinds.h"

#include <strings.h>

#include <cstdarg>
#include <cstring>

#include "app/layerKindRows.h"
#include "graphics/graphicsLayerManager.h"
#include "util/mReaderMessage.h"

namespace {

// One-letter names keep the flag column narrow; they combine as bits, so C | R | M is 1 + 4 + 8 =
// 13.
constexpr unsigned C = KIND_CONTOUR, F = KIND_FALLS_BACK, R = KIND_RESTORABLE, M = KIND_MICAPS;

// A MICAPS file names its code after "diamond"; a rainbow file names its code less 200 after
// "rainbow" (or "RAINBOW" and a binary version). The header words below name the others.
const char kHdf4[] = "\x0e\x03\x13\x01";
// kind_of_header_word measures a signature with strlen, so none of these strings may contain a
// zero byte.
const char kHdf5[] = "\x89HDF\r\n\x1a";
// The version byte that follows these letters differs between the two forms, so the word stops
// before it.
const char kNetcdf[] = "CDF";  // classic and 64-bit offset files; NetCDF-4 files are HDF5

// clang-format off
const LayerKind kLayerKinds[] = {
  // code name                        suffixes      header    load                 open                restore               restore_record         dialog               flags
    {1,   "surface observations",     "",           nullptr,  load_surface,        open_surface,       restore_surface,      nullptr,               surface_dialog,      C | R | M},
    {2,   "upper-air observations",   "",           nullptr,  load_upperair,       open_upperair,      restore_upperair,     nullptr,               upperair_dialog,     C | R | M},
    {3,   "station values",           "",           nullptr,  load_station,        open_station,       restore_station,      nullptr,               station_dialog,      C | R | M},
    {4,   "grid",                     "",           nullptr,  load_grid,           open_grid,          restore_grid,         nullptr,               grid_dialog,         C | R | M},
    {5,   "soundings",                "",           nullptr,  load_sounding,       nullptr,            restore_sounding,     nullptr,               nullptr,             R | M},
    {7,   "typhoon track",            "",           nullptr,  load_typhoon,        nullptr,            restore_typhoon,      nullptr,               typhoon_dialog,      R | M},
    {8,   "city forecasts",           "",           nullptr,  load_cityforecast,   nullptr,            restore_cityforecast, nullptr,               cityforecast_dialog, R | M},
    {10,  "file list",                "",           nullptr,  load_list,           nullptr,            nullptr,              nullptr,               nullptr,             M},
    {11,  "wind field",               "",           nullptr,  load_stream,         nullptr,            restore_stream,       nullptr,               stream_dialog,       C | R | M},
    {13,  "image",                    "",           nullptr,  load_diamond_image,  open_diamond_image, restore_image,        nullptr,               image_dialog,        R | M},
    {14,  "synoptic chart",           "",           nullptr,  load_chart,          nullptr,            nullptr,              restore_chart,         chart_dialog,        C | R | M},
    {17,  "station list",             "",           nullptr,  load_station_info,   nullptr,            restore_no_blocks,    nullptr,               nullptr,             R | M},
    {18,  "cross section",            "",           nullptr,  nullptr,             nullptr,            nullptr,              restore_cross_section, nullptr,             R | M},
    {31,  "SYNOP bulletin",           "syn",        nullptr,  load_synop,          open_surface,       restore_surface,      nullptr,               surface_dialog,      F | R | M},
    {100, "radar mosaic",             "",           nullptr,  load_radar,          nullptr,            restore_image,        nullptr,               image_dialog,        R | M},
    {101, "AWX satellite picture",    "awx",        nullptr,  load_awx,            open_awx,           restore_image,        nullptr,               image_dialog,        R | M},
    {102, "GPF satellite channels",   "gpf",        nullptr,  load_gpf,            open_gpf,           restore_multichannel, nullptr,               multichannel_dialog, R | M},
    {103, "HDF5 satellite channels",  "hdf",        kHdf5,    load_hdf,            nullptr,            restore_multichannel, nullptr,               multichannel_dialog, R | M},
    {104, "HDF4 satellite channels",  "",           kHdf4,    load_hdf,            nullptr,            restore_multichannel, nullptr,               multichannel_dialog, R},
    {105, "NetCDF dataset",           "nc",         kNetcdf,  load_netcdf,         open_model,         restore_model,        nullptr,               model_dialog,        R},
    {106, "GRIB dataset",             "grib",       "GRIB",   load_grib,           open_model,         restore_model,        nullptr,               model_dialog,        R},
    {107, "GRIB2 dataset",            "grib2",      nullptr,  load_grib,           open_model,         restore_model,        nullptr,               model_dialog,        R},
    {108, "GRIB dataset (ecCodes)",   "",           nullptr,  load_grib,           open_model,         restore_model,        nullptr,               model_dialog,        R},
    {109, "GrADS dataset",            "ctl",        nullptr,  load_grads,          open_model,         restore_model,        nullptr,               model_dialog,        R},
    {111, "wind profiler",            "",           "WNDROBS", load_windprofile,   nullptr,            nullptr,              nullptr,               nullptr,             0},
    {112, "shapefile",                "shp",        nullptr,  load_shape,          nullptr,            restore_shape,        nullptr,               shape_dialog,        F | R},
    {113, "KML document",             "kml",        nullptr,  load_kml,            nullptr,            nullptr,              nullptr,               kml_dialog,          F},
    {114, "KMZ archive",              "kmz",        nullptr,  load_kml,            nullptr,            nullptr,              nullptr,               kml_dialog,          F},
    {118, "accepted, nothing shown",  "",           nullptr,  load_nothing,        nullptr,            nullptr,              nullptr,               nullptr,             C},
    {120, "volume rendering",         "",           nullptr,  nullptr,             nullptr,            nullptr,              nullptr,               volume_dialog,       0},
    {121, "isosurface",               "",           nullptr,  nullptr,             nullptr,            nullptr,              nullptr,               isosurface_dialog,   0},
    {123, "flow lines",               "",           nullptr,  nullptr,             nullptr,            nullptr,              nullptr,               flow_dialog,         0},
    {201, "rainbow grids",            "",           nullptr,  load_rainbow_grids,  open_model,         restore_model,        nullptr,               model_dialog,        F | R},
    {207, "rainbow cyclone tracks",   "",           nullptr,  load_cyclone_tracks, nullptr,            nullptr,              nullptr,               nullptr,             F},
};
// clang-format on

constexpr int kKindCount = int(sizeof kLayerKinds / sizeof kLayerKinds[0]);

// Looks for the suffix as a whole word of a blank-separated list, ignoring case. Looking for
// "grib" in "grib2" fails because the lengths, 4 and 5, differ. An empty list never enters the
// loop.
bool names_suffix(const char* list, const char* suffix) {
    const size_t length = std::strlen(suffix);
    for (const char* p = list; *p;) {
        while (*p == ' ') ++p;
        // The word runs to the next blank or the end of the list. After trailing blanks it is 0
        // long and p stands on the terminator, which ends the loop.
        const size_t word = std::strcspn(p, " ");
        // Equal lengths are needed as well, because strncasecmp alone would accept a mere
        // beginning. The test for a non-empty word keeps an empty suffix from matching.
        if (word && word == length && strncasecmp(p, suffix, length) == 0) return true;
        p += word;
    }
    return false;
}

}  // namespace

// This and image() ask the layer type table, not the flags of the row, so a new dataset or picture
// kind must be marked there too.
bool LayerKind::model() const { return layer_type_is(code, TYPE_DATASET); }
bool LayerKind::image() const { return layer_type_is(code, TYPE_IMAGE); }

// Codes have gaps (5 is followed by 7), so a code is not an index and the rows are searched one by
// one.
const LayerKind* layer_kind(int code) {
    for (const LayerKind& kind : kLayerKinds)
        if (kind.code == code) return &kind;
    return nullptr;
}

// A null count is allowed, for a caller that wants only the first row.
const LayerKind* layer_kinds(int* count) {
    if (count) *count = kKindCount;
    return kLayerKinds;
}

// The suffix comes without its dot: "GRIB2" gives 107, while ".grib2" gives 0. The first matching
// row wins, so a suffix listed twice would reach only the earlier kind. 0 can mean "none" because
// no row uses it as a code.
int kind_of_suffix(const char* suffix) {
    if (!suffix || !*suffix) return 0;
    for (const LayerKind& kind : kLayerKinds)
        if (names_suffix(kind.suffixes, suffix)) return kind.code;
    return 0;
}

// Matches by beginning, so the word may be longer than the header: eight bytes starting with
// "GRIB" give 106. GRIB2 files start with the same four letters and also give 106 here; 107 is
// reached by suffix. The word needs no terminator, as length bounds it.
int kind_of_header_word(const char* word, size_t length) {
    for (const LayerKind& kind : kLayerKinds) {
        if (!kind.header) continue;
        const size_t n = std::strlen(kind.header);
        // The length test must come first, or memcmp could read past the end of a short word.
        if (n <= length && std::memcmp(word, kind.header, n) == 0) return kind.code;
    }
    return 0;
}

// Runs the row's load and completes its answer. The caller owns the layer that comes back and must
// still place or delete it.
LoadedLayer load_layer_of_kind(const LayerKind& kind, const char* path) {
    // A kind that is not read from a file, such as a cross section, gives an empty result: no
    // layer, not accepted and no reason.
    if (!kind.load) return LoadedLayer();
    // Must stand before the load, since it collects what the reader says while the load runs.
    ReaderMessageScope said;
    LoadedLayer loaded = kind.load(path);
    // Only a refusal without words of its own gets the reader's message. A reason set by the load
    // is kept, and a file that was accepted without giving a layer is no refusal.
    if (!loaded.layer && !loaded.accepted && loaded.reason.empty())
        loaded.reason = said.reason(path ? path : "");
    return loaded;
}

// Lets a load refuse in one statement, as in return refused("...", path). The returned object
// carries no text itself: the message goes through reader_message_v, and load_layer_of_kind puts
// it into the reason. The format is checked against the arguments as for printf.
LoadedLayer refused(const char* format, ...) {
    va_list args;
    va_start(args, format);
    reader_message_v(format, args);
    va_end(args);
    return LoadedLayer();
}

// The accepted flag stays false, as the layer itself shows success. With a null layer the result
// would therefore read as a refusal.
LoadedLayer loaded_layer(int code, mGraphicLayer* layer, const char* description) {
    LoadedLayer loaded;
    loaded.layer = layer;
    loaded.code = code;
    // The test is needed because a std::string must not be assigned a null pointer.
    if (description) loaded.description = description;
    return loaded;
}
