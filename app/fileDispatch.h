#pragma once
// File-type detection and dispatch: every data file that becomes a layer passes through
// open_data_file (process_micaps_file), which names its kind with find_data_type and opens it
// with that kind's row of the layer-kind table.
#include <string>

// Layer type code of a file (by extension, else by its header word); 0 when unknown.
int find_data_type(const char* path);

// What opening a file gave the window.
struct OpenedFile {
    bool ok = false;
    std::string reason;       // why it was refused (the first thing said about it)
    std::string left_out;     // what a reader left out of a file opened all the same
    std::string description;  // the header's description as it stands (GBK or UTF-8)
};

// Opens the file into a layer: appended to gl_man (add) or replacing the current layer.
OpenedFile open_data_file(const char* path, bool add);
// The same, true when a layer was made.
bool process_micaps_file(const char* path, bool add);

// Opens the file as a file of kind `code`: its row's load, then its open step, then placing.
OpenedFile open_as_kind(int code, const char* path, bool add);

// What the rows of the layer-kind tables say of a code.
bool IsMicapsGraphicsLayer(int code);   // one of MICAPS's own kinds
bool IsUniversalModelLayer(int code);   // a dataset of sub-layers
bool IsBitmapGraphicsLayer(int code);   // a picture, drawn under the others
bool IsContourGraphicsLayer(int code);  // isolines of its own
