/*
 * Works out what kind of data a file holds and turns it into a layer in gl_man. open_data_file
 * takes a code from the suffix or else from the header, and open_as_kind runs the load, the open
 * step and the placing of that code's row. Files without a loadable row, and refused files whose
 * row allows it, go through a chain of readers tried in turn. Readers explain themselves through
 * reader_message, and the ReaderMessageScope objects around them supply the reason handed back.
 */
#include "app/fileDispatch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/fileOpeners.h"
#include "app/layerKinds.h"
#include "data/lband_soundings.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "util/mReaderMessage.h"

namespace {

// Rainbow kinds are 200 + version; a version no kind has leaves the bare 200 (no opener).
int rainbow_code(long version) { return version >= 0 && version < 100 ? 200 + int(version) : 200; }

// Skips leading spaces and compares a seven-byte word. "diamond 4" gives 4 and "rainbow 7" gives
// 207, while "RAINBOW" is followed by a binary version instead of digits. Other words are looked
// up in the kind table, and 0 means no kind was found.
int by_header(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        reader_message("Fail to open file %s.\n", path);
        return 0;
    }
    int c;
    while ((c = fgetc(f)) == ' ') {
    }
    char word[8] = {0};
    if (c != EOF) {
        word[0] = char(c);
        // A file too short for the whole word is cut to its first character, so leftover bytes
        // cannot pass for a header. The eighth byte stays zero and ends the string.
        if (fread(word + 1, 1, 6, f) != 6) word[1] = '\0';
    }
    int code = 0;
    if (strcmp(word, "diamond") == 0) {
        if (fscanf(f, "%d", &code) != 1) code = 0;
    } else if (strcmp(word, "RAINBOW") == 0) {
        int32_t version = 0;
        // The four bytes are taken in the machine's own byte order; a file that ends before them
        // gets the bare 200.
        code = rainbow_code(fread(&version, 4, 1, f) == 1 ? version : -1);
    } else if (strcmp(word, "rainbow") == 0) {
        char number[16] = {0};
        code = rainbow_code(fscanf(f, "%15s", number) == 1 ? strtol(number, nullptr, 10) : -1);
    } else if ((code = kind_of_header_word(word, sizeof word - 1)) == 0) {
        reader_message("Invalid file header, not a micaps data file.\n");
    }
    fclose(f);
    return code;
}

// A radar mosaic carries its data label "LL" at octet 176.
bool has_radar_mosaic_label(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    unsigned char label[2] = {0, 0};
    const bool read = fseek(f, 176, SEEK_SET) == 0 && fread(label, 1, 2, f) == 2;
    fclose(f);
    return read && label[0] == 'L' && label[1] == 'L';
}

struct ChainStep {
    micaps_file_opener open;
    bool (*claims)(const char* path);  // the file bears this reader's mark; may be null
};

// The last resort for files that name their kind nowhere. When a reader whose mark the file
// bears refuses it, its reason is the file's, not what the readers before it said.
bool fallback_chain(const char* path, bool add, std::string& reason) {
    const ChainStep chain[] = {{process_lbandsoundings, lband_file_begins_with_key},
                               {process_lbandsoundings_zupar, lband_zupar_file_begins_with_header},
                               {process_radarmosaic, has_radar_mosaic_label},
                               {process_grib_data, nullptr}};
    for (const ChainStep& step : chain) {
        // A fresh scope for each step keeps this reader's words apart from those of the readers
        // before it.
        ReaderMessageScope said;
        if (step.open && step.open(path, add)) return true;
        // The first reason found stays, including one the caller passed in from the kind's own
        // opener. The mark is checked only after the reader has refused.
        if (reason.empty() && step.claims && step.claims(path)) reason = said.reason(path);
    }
    reader_message("This data type cannot be processed yet\n");
    return false;
}

// A dataset is added when there is no layer to replace.
void place_loaded(const LayerKind& kind, const LoadedLayer& loaded, bool add) {
    // A file can be accepted without a layer, as a type-10 list is; then there is nothing to
    // place.
    if (!loaded.layer) return;
    if (!kind.model()) place_layer(loaded.code, loaded.layer, add);
    else if (add || !gl_man.get_current_graphics())
        gl_man.add_graphic_layer(loaded.code, loaded.layer);
    else gl_man.replace_graphic_layer(loaded.layer);
}

}  // namespace

int find_data_type(const char* path) {
    if (!path) return 0;
    const char* dot = strrchr(path, '.');
    if (dot) {
        const int code = kind_of_suffix(dot + 1);
        // A suffix that names no kind does not end the search; the header then decides.
        if (code) return code;
    }
    return by_header(path);
}

OpenedFile open_as_kind(int code, const char* path, bool add) {
    OpenedFile opened;
    const LayerKind* kind = layer_kind(code);
    if (!kind || !kind->load) return opened;
    ReaderMessageScope said;
    LoadedLayer loaded = load_layer_of_kind(*kind, path);
    // The open step runs before placing, so on refusal gl_man does not hold the layer yet and it
    // has to be deleted here.
    if (loaded.layer && kind->open && !kind->open(loaded, add)) {
        delete loaded.layer;
        loaded.layer = nullptr;
        loaded.reason = said.reason(path);
    }
    opened.ok = loaded.layer || loaded.accepted;
    opened.reason = loaded.reason;
    opened.description = loaded.description;
    place_loaded(*kind, loaded, add);
    return opened;
}

OpenedFile open_data_file(const char* path, bool add) {
    OpenedFile opened;
    if (!path || !*path) return opened;
    // This scope spans detection, loading and the fallback chain, so it can still give a reason
    // when none of them recorded one.
    ReaderMessageScope said;
    const int code = find_data_type(path);
    const LayerKind* kind = layer_kind(code);
    if (!kind || !kind->load) {
        reader_message("This data type is not formally supported yet\n");
        opened.ok = fallback_chain(path, add, opened.reason);
    } else {
        // The opener's own verdict: a damaged file of a known kind makes no layer and no success.
        opened = open_as_kind(code, path, add);
        // The kind's own reason goes in with the call, so readers in the chain cannot overwrite
        // it.
        if (!opened.ok && kind->falls_back()) opened.ok = fallback_chain(path, add, opened.reason);
    }
    if (!opened.ok && opened.reason.empty()) opened.reason = said.reason(path);
    // A reader later in the chain may succeed after others refused, and their reasons must not be
    // shown for a file that opened.
    if (opened.ok) opened.reason.clear();
    if (opened.ok) opened.left_out = said.left_out(path);
    return opened;
}

bool process_micaps_file(const char* path, bool add) { return open_data_file(path, add).ok; }

bool IsMicapsGraphicsLayer(int code) {
    const LayerKind* kind = layer_kind(code);
    return kind && kind->micaps();
}
bool IsUniversalModelLayer(int code) { return layer_type_is(code, TYPE_DATASET); }
bool IsBitmapGraphicsLayer(int code) { return layer_type_is(code, TYPE_IMAGE); }
bool IsContourGraphicsLayer(int code) {
    const LayerKind* kind = layer_kind(code);
    return kind && kind->contour();
}
