// Openers of MICAPS files whose layers exist.
#include <cstdio>

#include "app/fileOpeners.h"

bool process_micaps_datatype4(const char* path, bool add) {
    (void)add;
    fprintf(stderr, "process_micaps_datatype4(): %s: no grid layer yet\n", path);
    return false;
}
