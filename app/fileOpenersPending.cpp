// Openers of the kinds whose layers this build does not have: they refuse the file with one
// line, so the dispatcher reports the failure (or tries its fall-back chain).
#include <cstdio>

#include "app/fileOpeners.h"

namespace {

bool no_layer(const char* function) {
    fprintf(stderr, "%s(): no layer for this kind of file in this build\n", function);
    return false;
}

}  // namespace

#define TALVIX_PENDING_OPENER(name) \
    bool name(const char*, bool) { return no_layer(#name); }

TALVIX_PENDING_OPENER(process_micaps_datatype10)
TALVIX_PENDING_OPENER(process_esri_shape)
TALVIX_PENDING_OPENER(process_google_kml)
TALVIX_PENDING_OPENER(process_lbandsoundings)
TALVIX_PENDING_OPENER(process_lbandsoundings_zupar)
