#include "app/layerOptions.h"

#include <QDialog>
#include <memory>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "app/appGlobals.h"
#include "app/layerKindRows.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/cityforecastOptionDialog.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/nephogramOptionDialog.h"
#include "dialogs/layers2d/stationOptionDialog.h"
#include "dialogs/layers2d/streamOptionDialog.h"
#include "dialogs/layers2d/surfaceOptionDialog.h"
#include "dialogs/layers2d/synopticChartDialog.h"
#include "dialogs/layers2d/typhoonOptionDialog.h"
#include "dialogs/layers2d/upperairOptionDialog.h"
#include "dialogs/layers2d/vectorStyleDialog.h"
#include "dialogs/tools/DvrDialog.h"
#include "dialogs/tools/FlowDialog.h"
#include "dialogs/tools/IsosurfaceDialog.h"
#include "dialogs/tools/universalModelDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"
#include "layers/images/mGraphicLayerNephogram.h"
#include "layers/model/mGraphicLayerModelBase.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "volume/mGraphicLayerVolume.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "volume/mGraphicLayerIsosurface.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

// The list entry of (layer, sub), or null.
const tag_graphics_layer* find_entry(int layerIndex, int subLayerIndex) {
    if (layerIndex < 0 || layerIndex >= gl_man.layer_count()) return nullptr;
    const tag_graphics_layer& top = gl_man.graphics_layers[layerIndex];
    if (subLayerIndex == 0) return &top;
    graphicsLayerManager* subs = top.layer ? top.layer->sub_layers() : nullptr;
    if (!subs || subLayerIndex < 1 || subLayerIndex > subs->layer_count()) return nullptr;
    return &subs->graphics_layers[subLayerIndex - 1];
}

}  // namespace

QDialog* grid_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerGrid* grid = dynamic_cast<mGraphicLayerGrid*>(layer);
    if (!grid || grid->contours.empty()) return nullptr;
    const int kind = grid->contours.front().contour_kind;
    return new contourDialog(grid, grid->get_ia_param(kind), grid->get_contour_param(kind), parent);
}

// A station-value layer: the station defaults analyse a kind-1 entry it does not have yet.
QDialog* station_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerStation* station = dynamic_cast<mGraphicLayerStation*>(layer);
    if (!station) return nullptr;
    return new stationOptionDialog(station, &_station_oa_param, &_station_ia_param, parent);
}

// Surface observations (MICAPS type 1, SYNOP) and upper-air observations (type 2).
QDialog* surface_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerSurface* surface = dynamic_cast<mGraphicLayerSurface*>(layer);
    return surface
               ? new surfaceOptionDialog(surface, &_surface_oa_param, &_surface_ia_param, parent)
               : nullptr;
}

QDialog* upperair_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerUpperair* upper = dynamic_cast<mGraphicLayerUpperair*>(layer);
    return upper ? new upperairOptionDialog(upper, &_upperair_oa_param, &_upperair_ia_param, parent)
                 : nullptr;
}

// A wind field (MICAPS type 11, or a model's wind sub-layer): the upper-air defaults contour
// a derived element it has no entry of yet.
QDialog* stream_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerStream* wind = dynamic_cast<mGraphicLayerStream*>(layer);
    return wind ? new streamOptionDialog(wind, &_upperair_oa_param, &_upperair_ia_param, parent)
                : nullptr;
}

// One typhoon of a MICAPS type-7 file.
QDialog* typhoon_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerTyphoon* typhoon = dynamic_cast<mGraphicLayerTyphoon*>(layer);
    return typhoon ? new typhoonOptionDialog(typhoon, parent) : nullptr;
}

// City forecasts (MICAPS type 8).
QDialog* cityforecast_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerCityforecast* cities = dynamic_cast<mGraphicLayerCityforecast*>(layer);
    return cities ? new cityforecastOptionDialog(cities, parent) : nullptr;
}

// An editable synoptic chart (MICAPS type 14, or one drawn by hand).
QDialog* chart_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicSynopticChart* chart = dynamic_cast<mGraphicSynopticChart*>(layer);
    return chart ? new synopticChartDialog(chart, parent) : nullptr;
}

// An image of one palette (MICAPS image or a model's raster, radar mosaic, AWX).
QDialog* image_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerNephogram* image = dynamic_cast<mGraphicLayerNephogram*>(layer);
    return image ? new nephogramOptionDialog(image, parent) : nullptr;
}

// A satellite file of several channels (GPF, HDF5, HDF4).
QDialog* multichannel_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerMultichannelNephogram* image =
        dynamic_cast<mGraphicLayerMultichannelNephogram*>(layer);
    return image ? new nephogramOptionDialog(image, parent) : nullptr;
}

// A model dataset (NetCDF, GRIB, GrADS, rainbow): its browser.
QDialog* model_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerModelBase* model = dynamic_cast<mGraphicLayerModelBase*>(layer);
    return model ? new universalModelDialog(model, parent) : nullptr;
}

// A volume sub-layer of a model layer: its rendering options.
QDialog* volume_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerVolume* volume = dynamic_cast<mGraphicLayerVolume*>(layer);
    return volume ? new DvrDialog(volume, parent) : nullptr;
}

// The isosurface of a model field.
QDialog* isosurface_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerIsosurface* iso = dynamic_cast<mGraphicLayerIsosurface*>(layer);
    return iso ? new IsosurfaceDialog(iso, parent) : nullptr;
}

// Flow lines of a model's wind.
QDialog* flow_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerVectorFieldFlow* flow = dynamic_cast<mGraphicLayerVectorFieldFlow*>(layer);
    return flow ? new FlowDialog(flow, parent) : nullptr;
}

// Shapefile and KML overlays: their border and fill style.
QDialog* shape_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerEsriShape* shape = dynamic_cast<mGraphicLayerEsriShape*>(layer);
    return shape ? new EsriShapeDialog(shape, parent) : nullptr;
}

QDialog* kml_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerGoogleKml* kml = dynamic_cast<mGraphicLayerGoogleKml*>(layer);
    return kml ? new GoogleKmlDialog(kml, parent) : nullptr;
}

bool setupOneGraphicsLayer(int layerIndex, int subLayerIndex, QWidget* parent) {
    const tag_graphics_layer* entry = find_entry(layerIndex, subLayerIndex);
    if (!entry || !entry->layer) return false;
    const LayerKind* kind = layer_kind(entry->layer_type);
    std::unique_ptr<QDialog> dialog(kind && kind->dialog ? kind->dialog(entry->layer, parent)
                                                         : nullptr);
    if (!dialog) return false;
    dialog->exec();
    dialog.reset();
    dialog_repaint();
    if (dialog_shell().follow_particle_layers) dialog_shell().follow_particle_layers();
    return true;
}
