// Openers of the kinds whose layers this build does not have: they refuse the file with one
// line, so the dispatcher reports the failure (or tries its fall-back chain).
#include <cstdio>
#include <cstring>
#include <string>

#include "app/fileOpeners.h"

namespace {

// The kind of file an opener serves, as the window names it.
std::string kind_of(const char* function) {
    static const char micaps[] = "process_micaps_datatype";
    if (strncmp(function, micaps, sizeof micaps - 1) == 0)
        return std::string("MICAPS type-") + (function + sizeof micaps - 1) + " files";
    static const struct { const char* opener; const char* kind; } kinds[] = {
        {"process_synop_data", "SYNOP reports"},       {"process_awx_data", "AWX satellite images"},
        {"process_gpf_data", "GPF satellite images"},  {"process_hdf_data", "HDF files"},
        {"process_netcdf_data", "NetCDF files"},       {"process_grib_data", "GRIB files"},
        {"process_grads_data", "GrADS data sets"},     {"process_windprofile_data", "wind profiler files"},
        {"process_rainbow_datatype1", "Rainbow radar files"}, {"process_rainbow_datatype7", "Rainbow radar files"},
        {"process_lbandsoundings", "L-band soundings"}, {"process_lbandsoundings_zupar", "L-band soundings"},
        {"process_radarmosaic", "radar mosaics"},
    };
    for (const auto& k : kinds)
        if (strcmp(function, k.opener) == 0) return k.kind;
    return "this kind of file";
}

bool no_layer(const char* function) {
    fprintf(stderr, "%s(): talvix has no layer for %s yet\n", function, kind_of(function).c_str());
    return false;
}

}  // namespace

#define TALVIX_PENDING_OPENER(name) \
    bool name(const char*, bool) { return no_layer(#name); }

TALVIX_PENDING_OPENER(process_micaps_datatype10)
