#pragma once
// The layer kinds: one row per layer type code says how a file of the kind is recognised,
// read into a layer, opened into the layer list, restored from a session and edited in its
// options dialog. File > Open, session restore and the option dialogs all go through it.
//
// How to add a kind of data (its type code names it in both tables):
//  1. the reader in data/ (it says why it refuses a file through reader_message);
//  2. the layer in layers/ (or sounding/, map/, volume/), built from what the reader gives;
//     its write_session_blocks writes the blocks the code's row in graphics/layerTypes.cpp
//     names (layer_type_writes; a block of a new shape is a new SessionBlock);
//  3. its row in graphics/layerTypes.cpp: picture or not (drawn first), dataset or not, made
//     current on restore, sorting, the session blocks its layer writes;
//  4. its row in kLayerKinds (layerKinds.cpp): code, name, suffixes or header word, the
//     functions below, flags;
//  5. its load in one of app/fileOpeners*.cpp, declared in app/layerKindRows.h: read, refuse
//     with a reason, build; its open step when opening does more than place the layer (a first
//     analysis, the projection of a picture, the first sub-layers of a dataset);
//  6. its restore in app/sessionLayers.cpp, which reads the blocks of step 2 back (and passes
//     over them when the file cannot be read again);
//  7. its options dialog in dialogs/, and its maker in app/layerOptions.cpp (dialog_of);
//  8. a file of the kind in walks() of tests/app/layer_kinds_gltest.cpp: the row walk opens
//     it, restores it, makes its dialog and checks that both tables agree on the code.
#include <iosfwd>
#include <string>

class QDialog;
class QWidget;
class graphicsLayerManager;
class mGraphicLayer;

// What reading a file of a kind gave.
struct LoadedLayer {
    mGraphicLayer* layer = nullptr;  // the caller's, to place or delete
    int code = 0;                    // the type code it is listed under
    bool accepted = false;           // the file was taken (a list opens its files itself)
    std::string reason;              // why the file was refused, when nothing was taken
    std::string description;         // the header's description as it stands (GBK or UTF-8)
};

enum LayerKindFlag : unsigned {
    KIND_CONTOUR = 1u,     // isolines of its own (the legend follows it)
    KIND_FALLS_BACK = 2u,  // a refusal hands the file to the fall-back chain
    KIND_RESTORABLE = 4u,  // its session record is made again at start
    KIND_MICAPS = 8u,      // one of MICAPS's own layer kinds (its files, radar and satellite)
};

struct LayerKind {
    int code;
    const char* name;
    const char* suffixes;  // that select it, blank-separated, without the dot; may be empty
    const char* header;    // first word of the file that selects it; null when none
    // Reads the file and builds its layer (no placing, no analysis). Null: no opener.
    LoadedLayer (*load)(const char* path);
    // Opening beyond placing: a first analysis of an added layer, the chart taking over a
    // picture's projection, a dataset's first sub-layers. False refuses (the layer is deleted
    // by the caller). Null: the layer is placed as it is.
    bool (*open)(LoadedLayer& loaded, bool add);
    // Reads the record's session blocks into the layer made by load; with no layer (the file
    // cannot be read again) the blocks are passed over. False: a block could not be read.
    bool (*restore)(std::istream& in, mGraphicLayer* layer);
    // A record made without its file's reading (an edited chart, a cross section).
    mGraphicLayer* (*restore_record)(std::istream& in, const std::string& name,
                                     graphicsLayerManager& list);
    // The layer's options dialog, or null when it has none (or the layer is not of the kind).
    QDialog* (*dialog)(mGraphicLayer* layer, QWidget* parent);
    unsigned flags;

    bool contour() const { return flags & KIND_CONTOUR; }
    bool falls_back() const { return flags & KIND_FALLS_BACK; }
    bool restorable() const { return flags & KIND_RESTORABLE; }
    bool micaps() const { return flags & KIND_MICAPS; }
    bool model() const;  // a dataset whose sub-layers show its fields
    bool image() const;  // a picture, drawn under the other layers
};

// The row of a type code, or null when the code names no kind.
const LayerKind* layer_kind(int code);
// Every row, in code order; `count` is set to their number.
const LayerKind* layer_kinds(int* count);

// Reads `path` as a file of the kind; the reason of a refusal is the first thing its reader
// said (or the kind's own words).
LoadedLayer load_layer_of_kind(const LayerKind& kind, const char* path);

// The kind a file's suffix names, or 0.
int kind_of_suffix(const char* suffix);
// The kind a file's first word names ("WNDROBS", an HDF signature), or 0.
int kind_of_header_word(const char* word, size_t length);
