#pragma once
// The openers that turn a file into a layer: each opens the file as its kind's row of the
// layer-kind table says and appends the layer to gl_man (add) or replaces the current layer
// with it. True when a layer was made.

class mGraphicLayer;
class micaps_data1;

// An opener: true when it made (or replaced) a layer from the file.
typedef bool (*micaps_file_opener)(const char* path, bool add);

// Gives the layer the main page layout, then appends it to gl_man under its type code (add)
// or puts it in place of the current layer.
void place_layer(int code, mGraphicLayer* layer, bool add);

bool process_micaps_datatype1(const char* path, bool add);
bool process_micaps_datatype2(const char* path, bool add);
bool process_micaps_datatype3(const char* path, bool add);
bool process_micaps_datatype4(const char* path, bool add);
bool process_micaps_datatype5(const char* path, bool add);
bool process_micaps_datatype7(const char* path, bool add);
bool process_micaps_datatype8(const char* path, bool add);
bool process_micaps_datatype10(const char* path, bool add);
bool process_micaps_datatype11(const char* path, bool add);
bool process_micaps_datatype13(const char* path, bool add);
bool process_micaps_datatype14(const char* path, bool add);
bool process_micaps_datatype17(const char* path, bool add);
// Does nothing and returns false: the dispatcher takes code 118 itself (accepted, nothing shown).
bool process_micaps_datatype118(const char* path, bool add);
bool process_synop_data(const char* path, bool add);
// A SYNOP bulletin's reports as surface observations (pressures in the type-1 code); false
// with a message when it holds none.
bool read_synop_observations(const char* path, micaps_data1& observations);
bool process_awx_data(const char* path, bool add);
bool process_gpf_data(const char* path, bool add);
bool process_hdf_data(const char* path, bool add);
bool process_netcdf_data(const char* path, bool add);
bool process_grib_data(const char* path, bool add);
bool process_grads_data(const char* path, bool add);
bool process_windprofile_data(const char* path, bool add);
bool process_esri_shape(const char* path, bool add);
bool process_google_kml(const char* path, bool add);
bool process_rainbow_datatype1(const char* path, bool add);
bool process_rainbow_datatype7(const char* path, bool add);
bool process_lbandsoundings(const char* path, bool add);
bool process_lbandsoundings_zupar(const char* path, bool add);
bool process_radarmosaic(const char* path, bool add);
