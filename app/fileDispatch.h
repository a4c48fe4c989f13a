#pragma once
// File-type detection and dispatch: every data file that becomes a layer passes through
// process_micaps_file, which names its kind with find_data_type and calls that kind's opener.

// Layer type code of a file (by extension, else by its header word); 0 when unknown.
int find_data_type(const char* path);
// Opens the file into a layer: appended to gl_man (add) or replacing the current layer.
// True when an opener took the file.
bool process_micaps_file(const char* path, bool add);

// The description an opener read from the header of the file it took last (as it stands in
// the file, GBK or UTF-8); cleared when process_micaps_file starts.
const char* last_opened_description();
void set_opened_description(const char* text);

bool IsMicapsGraphicsLayer(int code);   // 1 to 103
bool IsUniversalModelLayer(int code);   // 105 to 109, 201
bool IsBitmapGraphicsLayer(int code);   // 100 to 104, 13
bool IsContourGraphicsLayer(int code);  // 1, 2, 3, 4, 11, 14, 118

// An opener: true when it made (or replaced) a layer from the file.
typedef bool (*micaps_file_opener)(const char* path, bool add);
// The opener of a layer type code, or null when the kind has none yet.
micaps_file_opener opener_of(int code);
