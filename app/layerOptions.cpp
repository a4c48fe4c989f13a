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

// The dialog of a layer of the class, made with the defaults given after the layer (the
// objective analysis and isolines of a kind the layer has no entry of yet); null when the
// layer is of another class.
template <class Layer, class Dialog, auto... defaults>
QDialog* dialog_of(mGraphicLayer* layer, QWidget* parent) {
    Layer* own = dynamic_cast<Layer*>(layer);
    return own ? new Dialog(own, defaults..., parent) : nullptr;
}

}  // namespace

QDialog* grid_dialog(mGraphicLayer* layer, QWidget* parent) {
    mGraphicLayerGrid* grid = dynamic_cast<mGraphicLayerGrid*>(layer);
    if (!grid || grid->contours.empty()) return nullptr;
    const int kind = grid->contours.front().contour_kind;
    return new contourDialog(grid, grid->get_ia_param(kind), grid->get_contour_param(kind), parent);
}

// Station values (MICAPS type 3).
QDialog* station_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerStation, stationOptionDialog, &_station_oa_param,
                     &_station_ia_param>(layer, parent);
}

// Surface observations (MICAPS type 1, SYNOP).
QDialog* surface_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerSurface, surfaceOptionDialog, &_surface_oa_param,
                     &_surface_ia_param>(layer, parent);
}

QDialog* upperair_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerUpperair, upperairOptionDialog, &_upperair_oa_param,
                     &_upperair_ia_param>(layer, parent);
}

// A wind field (MICAPS type 11, or a model's wind sub-layer): the upper-air defaults contour
// a derived element it has no entry of yet.
QDialog* stream_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerStream, streamOptionDialog, &_upperair_oa_param,
                     &_upperair_ia_param>(layer, parent);
}

QDialog* typhoon_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerTyphoon, typhoonOptionDialog>(layer, parent);
}

QDialog* cityforecast_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerCityforecast, cityforecastOptionDialog>(layer, parent);
}

// An editable synoptic chart (MICAPS type 14, or one drawn by hand).
QDialog* chart_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicSynopticChart, synopticChartDialog>(layer, parent);
}

// An image of one palette (MICAPS image or a model's raster, radar mosaic, AWX).
QDialog* image_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerNephogram, nephogramOptionDialog>(layer, parent);
}

// A satellite file of several channels (GPF, HDF5, HDF4).
QDialog* multichannel_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerMultichannelNephogram, nephogramOptionDialog>(layer, parent);
}

// A model dataset (NetCDF, GRIB, GrADS, rainbow): its browser.
QDialog* model_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerModelBase, universalModelDialog>(layer, parent);
}

// The 3D sub-layers of a model layer.
QDialog* volume_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerVolume, DvrDialog>(layer, parent);
}

QDialog* isosurface_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerIsosurface, IsosurfaceDialog>(layer, parent);
}

QDialog* flow_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerVectorFieldFlow, FlowDialog>(layer, parent);
}

// Shapefile and KML overlays: their border and fill style.
QDialog* shape_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerEsriShape, EsriShapeDialog>(layer, parent);
}

QDialog* kml_dialog(mGraphicLayer* layer, QWidget* parent) {
    return dialog_of<mGraphicLayerGoogleKml, GoogleKmlDialog>(layer, parent);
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
