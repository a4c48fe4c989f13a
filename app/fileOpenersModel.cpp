// Loads of gridded model datasets (NetCDF, GRIB, GrADS, rainbow type 1):
// the dataset is read as an index and becomes a model layer whose first
// sub-layers show a field or the fields of interest.
#include <vector>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "app/gribReaderChain.h"
#include "data/grib2/read_grib2.h"
#include "data/gribSections.h"
#include "data/rainbow_convert.h"
#include "data/rainbow_files.h"
#include "data/read_grads.h"
#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"
#include "data/read_netcdf.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "util/mReaderMessage.h"

namespace {

// Gives the common index of element 0 with zeros for the last two parts, or -1 for a model without
// elements. Callers must test for -1 before using the result as an index.
int first_field(const UniversalModel& model) {
    if (model.elements.empty()) return -1;
    const tagUniversalModelElement& e = model.elements[0];
    return model.MakeCommonIndex(e.id, e.level_type, 0, 0);
}

// The first field that can be shown, trying the elements in order.
bool create_first_showable(mGraphicLayerUniversalModel* layer) {
    const UniversalModel& m = layer->model;
    for (const tagUniversalModelElement& e : m.elements) {
        // The first success ends the search, so this adds one sub-layer at most; elements that
        // fail are passed over.
        if (layer->CreateGraphicsLayer(m.MakeCommonIndex(e.id, e.level_type, 0, 0),
                                       _upperair_oa_param, isoline_analysis_param()))
            return true;
    }
    return false;
}

// Works through three choices, each used only if the one before made nothing: the fields of
// interest (GrADS only), the first field, then the elements in order. The |= in the GrADS loop
// does not stop at a success, so each field of interest gets its own attempt.
bool create_first_sublayers(mGraphicLayerUniversalModel* layer) {
    bool made = false;
    if (layer->model.source == kGradsLayerType)
        for (int index : layer->model.FindElementsOfInterested())
            made |= layer->CreateGraphicsLayer(index, _upperair_oa_param, isoline_analysis_param());
    if (!made && first_field(layer->model) >= 0)
        made = layer->CreateGraphicsLayer(first_field(layer->model), _upperair_oa_param,
                                          isoline_analysis_param());
    return made || create_first_showable(layer);
}

// The sub-layers of the layer being replaced, for the new dataset.
bool recreate_sublayers(mGraphicLayerUniversalModel* layer) {
    // Both the current layer and its sub-layer manager may be null; nothing is recreated then and
    // the last line falls back to the first fields.
    mGraphicLayer* current = gl_man.get_current_graphics();
    graphicsLayerManager* old = current ? current->sub_layers() : nullptr;
    bool made = false;
    if (old) {
        for (const tag_graphics_layer& entry : old->graphics_layers) {
            if (!entry.layer) continue;
            // The field index is taken from the low 32 bits of the old sub-layer's id. If the id
            // is wider than that, 0x100000005 gives index 5.
            int index = int(static_cast<unsigned int>(entry.layer->id));
            // This tests the new dataset, not the one being replaced. A picture sub-layer
            // therefore comes back as a picture only if the new file is NetCDF; for other sources
            // it becomes an ordinary graphics layer of the same index.
            const bool netcdf = layer->model.source == kNetcdfLayerType;
            if (netcdf && entry.layer_type == kPictureLayerType)
                made |= layer->CreateNephogramLayer(index);
            else if (netcdf && (entry.layer_type == kVolumeLayerType ||
                                entry.layer_type == kIsosurfaceLayerType))
                made |= layer->CreateVolumeLayer(index, entry.layer_type);
            else
                made |=
                    layer->CreateGraphicsLayer(index, _upperair_oa_param, isoline_analysis_param());
        }
    }
    // One recreated sub-layer is enough to skip the defaults. Old indices for which the new
    // dataset yields nothing are dropped without a message.
    return made || create_first_sublayers(layer);
}

// The dataset's layer, its derived fields added.
LoadedLayer model_layer(const char* path, UniversalModel& model, int code) {
    // The derived fields go in before the bit counts are found, and both steps precede the layer's
    // construction, so the layer is built from the completed model.
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
    return loaded_layer(code, new mGraphicLayerUniversalModel(path, model));
}

// The lambdas bring three readers with different parameter lists to the one grib_reader signature,
// so load_grib can call them alike.
std::vector<grib_reader> default_grib_readers() {
    return {[](const char* path, UniversalModel& m) {
                return read_grib_gribapi(path, nullptr, m, true);
            },
            [](const char* path, UniversalModel& m) { return read_grib1(path, m, true); },
            [](const char* path, UniversalModel& m) { return read_grib2(path, m, true); }};
}

}  // namespace

// The list is built on the first call and lives until the program ends. Callers get a reference,
// so a change made through it affects later GRIB loads.
std::vector<grib_reader>& grib_reader_chain() {
    static std::vector<grib_reader> chain = default_grib_readers();
    return chain;
}

void reset_grib_reader_chain() { grib_reader_chain() = default_grib_readers(); }

// Opened, a dataset shows its first fields, or those of the layer it replaces.
bool open_model(LoadedLayer& loaded, bool add) {
    mGraphicLayerUniversalModel* layer = static_cast<mGraphicLayerUniversalModel*>(loaded.layer);
    layer->SetLayout(&gMainWindowLayoutMan);
    // Sub-layers are carried over only from a current layer that is itself a dataset. This must
    // run while the old layer is still current, since recreate_sublayers fetches it from gl_man
    // again.
    const bool replacing = !add && gl_man.get_current_graphics() &&
                           layer_type_is(gl_man.get_layer_type(gl_man.current_layer), TYPE_DATASET);
    const bool made = replacing ? recreate_sublayers(layer) : create_first_sublayers(layer);
    if (!made) {
        reader_message("%s: no field of the dataset could be read and shown.\n",
                       layer->layer_name.c_str());
        return false;
    }
    // Until the dataset browser picks sub-layers, the opened ones are the ones Next and Prev move.
    for (tag_graphics_layer& entry : layer->layers->graphics_layers)
        entry.selected = entry.layer != nullptr;
    // The message says what the first sub-layer shows, as the layer manager names it.
    for (const tag_graphics_layer& entry : layer->layers->graphics_layers)
        if (entry.layer) {
            // Null entries are skipped, and the loop stops at the first real sub-layer, so later
            // ones do not change the description.
            loaded.description = entry.layer->name();
            break;
        }
    return true;
}

LoadedLayer load_netcdf(const char* path) {
    UniversalModel model;
    // A file that reads without error but yields no elements is refused too, so model_layer is not
    // given an empty model.
    if (read_netcdf(path, model, true) != 0 || model.elements.empty())
        return refused("%s: not a NetCDF file of gridded model fields.\n", path);
    // Wind components are paired before model_layer adds the derived fields. The GrADS load keeps
    // the same order.
    pair_named_wind_components(model);
    return model_layer(path, model, 105);
}

LoadedLayer load_grib(const char* path) {
    // Checked before a reader runs, so a file with no GRIB message gets its own refusal text
    // rather than the one for damaged files.
    if (!grib_file_has_message(path)) return refused("%s: no GRIB message in the file.\n", path);
    UniversalModel model;
    for (const grib_reader& reader : grib_reader_chain()) {
        model.clear();
        // A reader that returns 0 with no elements counts as failed, and the next one is tried. On
        // success the layer's code is the source the reader recorded in the model, not a fixed
        // number.
        if (reader(path, model) == 0 && !model.elements.empty())
            return model_layer(path, model, model.source);
    }
    model.clear();
    return refused("%s: not a readable GRIB file (damaged, cut short or of unsupported grids).\n",
                   path);
}

LoadedLayer load_grads(const char* path) {
    UniversalModel model;
    if (read_grads(path, model, true) != 0 || model.elements.empty())
        return refused("%s: not a readable GrADS descriptor and data set.\n", path);
    pair_named_wind_components(model);
    return model_layer(path, model, 109);
}

LoadedLayer load_rainbow_grids(const char* path) {
    rainbow_data1 grids;
    UniversalModel model;
    // The order matters: conversion runs only on grids that were read, and the element check only
    // on a converted model.
    if (read_rainbow1(path, grids) != 0 || convert_rainbow1_universalmodel(grids, model) != 0 ||
        model.elements.empty())
        return refused("%s: not a readable rainbow type-1 file.\n", path);
    // A source of 0 counts as unset and becomes 201; a nonzero source is kept as the layer's code.
    return model_layer(path, model, model.source ? model.source : 201);
}

bool process_netcdf_data(const char* path, bool add) { return open_as_kind(105, path, add).ok; }
bool process_grib_data(const char* path, bool add) { return open_as_kind(106, path, add).ok; }
bool process_grads_data(const char* path, bool add) { return open_as_kind(109, path, add).ok; }
bool process_rainbow_datatype1(const char* path, bool add) {
    return open_as_kind(201, path, add).ok;
}
