/*
 * Gives the rows of the kind table their functions, grouped by the LayerKind member whose
 * signature they share. One function can serve several rows: radar mosaics and AWX pictures have
 * loads of their own but the same restore and dialog. A load hands back a LoadedLayer, built with
 * refused or loaded_layer, and the open step then works on that same result.
 */
#pragma once
// The functions the rows of the layer-kind table point to: the loads and open steps live
// beside their kind's opener (fileOpeners*.cpp), the restores in sessionLayers.cpp and the
// dialogs in layerOptions.cpp.
#include <iosfwd>
#include <string>

#include "app/layerKinds.h"

// Refuses a file: the reason goes to the standard error stream and into `loaded`.
LoadedLayer refused(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A layer read from the file, listed under `code`.
LoadedLayer loaded_layer(int code, mGraphicLayer* layer, const char* description = nullptr);

// A load gets only the path, not the row that called it: load_hdf serves codes 103 and 104,
// load_grib 106 to 108. The code in the result therefore has to be set by the load, as
// load_layer_of_kind does not fill it in.
LoadedLayer load_surface(const char* path);
LoadedLayer load_synop(const char* path);
LoadedLayer load_upperair(const char* path);
LoadedLayer load_station(const char* path);
LoadedLayer load_grid(const char* path);
LoadedLayer load_sounding(const char* path);
LoadedLayer load_typhoon(const char* path);
LoadedLayer load_cityforecast(const char* path);
LoadedLayer load_list(const char* path);
LoadedLayer load_stream(const char* path);
LoadedLayer load_diamond_image(const char* path);
LoadedLayer load_chart(const char* path);
LoadedLayer load_station_info(const char* path);
LoadedLayer load_radar(const char* path);
LoadedLayer load_awx(const char* path);
LoadedLayer load_gpf(const char* path);
LoadedLayer load_hdf(const char* path);
LoadedLayer load_netcdf(const char* path);
LoadedLayer load_grib(const char* path);
LoadedLayer load_grads(const char* path);
LoadedLayer load_windprofile(const char* path);
LoadedLayer load_shape(const char* path);
LoadedLayer load_kml(const char* path);
// A result without a layer counts as taken only when its accepted flag is set; otherwise
// load_layer_of_kind treats it as a refusal and looks for a reason.
LoadedLayer load_nothing(const char* path);
LoadedLayer load_rainbow_grids(const char* path);
LoadedLayer load_cyclone_tracks(const char* path);

// The result comes by reference, so an open step can change what its caller goes on with.
// open_surface also serves SYNOP bulletins, and open_model every dataset row.
bool open_surface(LoadedLayer& loaded, bool add);
bool open_upperair(LoadedLayer& loaded, bool add);
bool open_station(LoadedLayer& loaded, bool add);
bool open_grid(LoadedLayer& loaded, bool add);
bool open_diamond_image(LoadedLayer& loaded, bool add);
bool open_awx(LoadedLayer& loaded, bool add);
bool open_gpf(LoadedLayer& loaded, bool add);
bool open_model(LoadedLayer& loaded, bool add);

// With a null layer a restore still has to move the stream past its blocks, so it must check the
// pointer before storing anything.
bool restore_surface(std::istream& in, mGraphicLayer* layer);
bool restore_upperair(std::istream& in, mGraphicLayer* layer);
bool restore_station(std::istream& in, mGraphicLayer* layer);
bool restore_grid(std::istream& in, mGraphicLayer* layer);
bool restore_stream(std::istream& in, mGraphicLayer* layer);
bool restore_sounding(std::istream& in, mGraphicLayer* layer);
bool restore_typhoon(std::istream& in, mGraphicLayer* layer);
bool restore_cityforecast(std::istream& in, mGraphicLayer* layer);
bool restore_no_blocks(std::istream& in, mGraphicLayer* layer);
bool restore_image(std::istream& in, mGraphicLayer* layer);
bool restore_multichannel(std::istream& in, mGraphicLayer* layer);
bool restore_model(std::istream& in, mGraphicLayer* layer);
bool restore_shape(std::istream& in, mGraphicLayer* layer);
// These two make the layer themselves, so they return it instead of a bool, and their rows (14 and
// 18) leave restore null.
mGraphicLayer* restore_chart(std::istream& in, const std::string& name, graphicsLayerManager& list);
mGraphicLayer* restore_cross_section(std::istream& in, const std::string& name,
                                     graphicsLayerManager& list);

// The makers check the layer's class and return null for another one. The dialog must come from
// new, because setupOneGraphicsLayer holds it in a unique_ptr.
QDialog* surface_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* upperair_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* station_dialog(mGraphicLayer* layer, QWidget* parent);
// Also null for a grid without contours, since the first contour decides which parameters the
// dialog edits.
QDialog* grid_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* typhoon_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* cityforecast_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* stream_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* image_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* chart_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* multichannel_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* model_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* shape_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* kml_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* volume_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* isosurface_dialog(mGraphicLayer* layer, QWidget* parent);
QDialog* flow_dialog(mGraphicLayer* layer, QWidget* parent);
