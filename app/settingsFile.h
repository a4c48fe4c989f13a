#pragma once
// The settings file "tvconfig16.ini" in the home directory: one setting a line, a key word,
// one blank and the value(s), in a fixed order. Texts read back whole (blanks included).

// Reads the file. With projection_only only the toolkit, the view dimension and the projection
// are taken. A file whose keys or values do not match leaves every setting as it was, with one
// line on stderr. False when the file cannot be opened or is refused.
bool load_app_data(const char* path, bool projection_only);
// The start's one reading of the file, so each refusal is printed once: the head (toolkit, view
// dimension, projection) is taken now, before the toolkit exists; the rest of a whole file is kept
// for load_held_settings(), once the base map exists. False when the file cannot be opened or its
// head is refused.
bool load_settings_head(const char* path);
// Takes the rest kept by load_settings_head(); false when none is kept (no file, or a refused one).
bool load_held_settings();
// Writes every setting through a temporary file that replaces the old one; false on failure.
bool save_app_data(const char* path);
// Writes the settings file of the home directory now (not in batch mode), as the canvas does at
// the end of the run: a confirmed settings dialog's changes outlive a crash. False on failure.
bool save_settings_now();
// Renews hMP and hMP3d for the current projection and viewport. On failure the previous handles
// and projection stay, with one line on stderr; false then.
bool get_proj_handle(float scale);
// The settings file's path: the home directory and "tvconfig16.ini"; empty without HOME.
const char* settings_file_path();

// The base-map lines of the settings file (show flags, terrain, grid) and the map colours of
// the three themes, as read; the base map takes them over when it exists.
struct tagSettingsMapBlock {
    double values[17];
    unsigned colors[3][10];
    bool present = false;
};
extern tagSettingsMapBlock gSettingsMapBlock;

struct tagGraphicMapParam;
struct tagMapColor;
// The base map's settings and colours to and from the settings file's lines.
tagGraphicMapParam settings_to_map_param(const tagSettingsMapBlock& block);
tagMapColor settings_to_map_color(const tagSettingsMapBlock& block, int theme);
tagSettingsMapBlock settings_from_map(const tagGraphicMapParam& param, const tagMapColor colors[3]);
