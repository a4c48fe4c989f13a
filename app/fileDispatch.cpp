#include "app/fileDispatch.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/fileOpeners.h"

namespace {

struct Extension {
    const char* text;
    int code;
};

const Extension kExtensions[] = {{"awx", 101}, {"gpf", 102}, {"hdf", 103}, {"nc", 105},   {"grib", 106}, {"grib2", 107},
                                 {"ctl", 109}, {"shp", 112}, {"kml", 113}, {"kmz", 114}, {"syn", 31}};

std::string opened_description;

// Kinds whose openers fall back to the chain when they refuse the file.
bool falls_back(int code) { return code == 31 || code == 112 || code == 113 || code == 114 || code == 201 || code == 207; }

// Rainbow kinds are 200 + version; a version no kind has leaves the bare 200 (no opener).
int rainbow_code(long version) { return version >= 0 && version < 100 ? 200 + int(version) : 200; }

int by_header(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "Fail to open file %s.\n", path);
        return 0;
    }
    int c;
    while ((c = fgetc(f)) == ' ') {
    }
    char word[8] = {0};
    if (c != EOF) {
        word[0] = char(c);
        if (fread(word + 1, 1, 6, f) != 6) word[1] = '\0';
    }
    int code = 0;
    if (strcmp(word, "diamond") == 0) {
        if (fscanf(f, "%d", &code) != 1) code = 0;
    } else if (strcmp(word, "RAINBOW") == 0) {
        int32_t version = 0;
        code = rainbow_code(fread(&version, 4, 1, f) == 1 ? version : -1);
    } else if (strcmp(word, "rainbow") == 0) {
        char number[16] = {0};
        code = rainbow_code(fscanf(f, "%15s", number) == 1 ? strtol(number, nullptr, 10) : -1);
    } else if (strcmp(word, "WNDROBS") == 0) {
        code = 111;
    } else if (memcmp(word, "\x0e\x03\x13\x01", 4) == 0) {
        code = 104;  // HDF4 signature
    } else if (memcmp(word, "\x89HDF\r\n\x1a", 7) == 0) {
        code = 103;  // HDF5 signature
    } else {
        fprintf(stderr, "Invalid file header, not a micaps data file.\n");
    }
    fclose(f);
    return code;
}

// The last resort for files that name their kind nowhere.
bool fallback_chain(const char* path, bool add) {
    micaps_file_opener chain[] = {process_lbandsoundings, process_lbandsoundings_zupar, process_radarmosaic,
                                  process_grib_data};
    for (micaps_file_opener open : chain)
        if (open && open(path, add)) return true;
    fprintf(stderr, "This data type cannot be processed yet\n");
    return false;
}

}  // namespace

int find_data_type(const char* path) {
    if (!path) return 0;
    const char* dot = strrchr(path, '.');
    if (dot) {
        for (const Extension& e : kExtensions)
            if (strcasecmp(dot + 1, e.text) == 0) return e.code;
    }
    return by_header(path);
}

micaps_file_opener opener_of(int code) {
    switch (code) {
        case 1: return process_micaps_datatype1;
        case 2: return process_micaps_datatype2;
        case 3: return process_micaps_datatype3;
        case 4: return process_micaps_datatype4;
        case 5: return process_micaps_datatype5;
        case 7: return process_micaps_datatype7;
        case 8: return process_micaps_datatype8;
        case 10: return process_micaps_datatype10;
        case 11: return process_micaps_datatype11;
        case 13: return process_micaps_datatype13;
        case 14: return process_micaps_datatype14;
        case 17: return process_micaps_datatype17;
        case 31: return process_synop_data;
        case 101: return process_awx_data;
        case 102: return process_gpf_data;
        case 103:
        case 104: return process_hdf_data;
        case 105: return process_netcdf_data;
        case 106:
        case 107: return process_grib_data;
        case 109: return process_grads_data;
        case 111: return process_windprofile_data;
        case 112: return process_esri_shape;
        case 113:
        case 114: return process_google_kml;
        case 201: return process_rainbow_datatype1;
        case 207: return process_rainbow_datatype7;
        default: return nullptr;
    }
}

const char* last_opened_description() { return opened_description.c_str(); }
void set_opened_description(const char* text) { opened_description = text ? text : ""; }

bool process_micaps_file(const char* path, bool add) {
    opened_description.clear();
    if (!path || !*path) return false;
    const int code = find_data_type(path);
    if (code == 118) return true;  // accepted, opens nothing
    micaps_file_opener open = opener_of(code);
    if (!open) {
        fprintf(stderr, "This data type is not formally supported yet\n");
        return fallback_chain(path, add);
    }
    // The opener's own verdict: a damaged file of a known kind makes no layer and no success.
    if (open(path, add)) return true;
    return falls_back(code) ? fallback_chain(path, add) : false;
}

bool IsMicapsGraphicsLayer(int code) { return code >= 1 && code <= 103; }
bool IsUniversalModelLayer(int code) { return (code >= 105 && code <= 109) || code == 201; }
bool IsBitmapGraphicsLayer(int code) { return (code >= 100 && code <= 104) || code == 13; }
bool IsContourGraphicsLayer(int code) {
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 11 || code == 14 || code == 118;
}
