/*
 * Turns a choice of element, times and levels into creation calls on a model layer. For each
 * combination the code builds the field's common index with MakeCommonIndex, looks through the
 * layer's sub-layer list for an entry that already shows that index in the wanted way, and asks
 * for the missing ones one at a time. Flow lines need a first step: find_flow_components checks
 * three chosen items, and create_flow_sublayers does nothing unless that check succeeded.
 */
#include "dialogs/tools/modelSubLayerCreation.h"

#include <QWidget>

#include "data/UniversalModel.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/model/mGraphicLayerModelBase.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

namespace {

// The id is brought to int so that it can be compared with the int from MakeCommonIndex. The
// entry's layer must not be null, so the caller tests it first.
int id_of(const tag_graphics_layer& entry) {
    return int(static_cast<unsigned int>(entry.layer->id));
}

// True when a sub-layer of that id has one of the type codes.
bool shown_as(mGraphicLayerModelBase& layer, int index, std::initializer_list<int> types) {
    for (const tag_graphics_layer& entry : layer.layers->graphics_layers) {
        if (!entry.layer || id_of(entry) != index) continue;
        // An id match of another type does not end the search: a later entry with the same id may
        // have the wanted type.
        for (int type : types)
            if (entry.layer_type == type) return true;
    }
    return false;
}

// Compares the components in order, so U and V swapped count as a different flow. The level type
// at the end of a request is not compared. The cast yields null for an entry without a layer,
// which is then passed over.
bool flow_shown(mGraphicLayerModelBase& layer, const int* indices) {
    for (const tag_graphics_layer& entry : layer.layers->graphics_layers) {
        if (entry.layer_type != kFlowLayerType) continue;
        const mGraphicLayerVectorFieldFlow* flow =
            dynamic_cast<const mGraphicLayerVectorFieldFlow*>(entry.layer);
        if (flow && flow->componentIndices[0] == indices[0] &&
            flow->componentIndices[1] == indices[1] && flow->componentIndices[2] == indices[2])
            return true;
    }
    return false;
}

// Runs one creation call under the wait cursor.
template <class Call>
void busy_call(QWidget* busy, Call call) {
    if (busy) busy->setCursor(Qt::WaitCursor);
    call();
    if (busy) busy->setCursor(Qt::ArrowCursor);
}

}  // namespace

int create_planar_sublayers(mGraphicLayerModelBase& layer, const tagUniversalModelElement& element,
                            int kind, const std::vector<int>& times, const std::vector<int>& levels,
                            const obj_analysis_param& oa, const isoline_analysis_param& ia,
                            QWidget* busy) {
    int calls = 0;
    for (int t : times)
        for (int k : levels) {
            // Times {0, 2} and levels {1, 3} give the pairs (0,1), (0,3), (2,1), (2,3); if one of
            // them is already shown, 3 is returned.
            const int index = layer.model.MakeCommonIndex(element.id, element.level_type, t, k);
            const bool shown = kind == kPlanarContour
                                   ? shown_as(layer, index, {kGridLayerType, kWindLayerType})
                                   : shown_as(layer, index, {kPictureLayerType});
            if (shown) continue;
            busy_call(busy, [&] {
                if (kind == kPlanarContour) layer.CreateGraphicsLayer(index, oa, ia);
                else layer.CreateNephogramLayer(index);
            });
            ++calls;
        }
    return calls;
}

int create_volume_sublayers(mGraphicLayerModelBase& layer, const tagUniversalModelElement& element,
                            int layer_type, const std::vector<int>& times, QWidget* busy) {
    int calls = 0;
    for (int t : times) {
        // A volume spans the levels, so the index is built with level 0 and one sub-layer serves
        // each time.
        const int index = layer.model.MakeCommonIndex(element.id, element.level_type, t, 0);
        if (shown_as(layer, index, {layer_type})) continue;
        busy_call(busy, [&] { layer.CreateVolumeLayer(index, layer_type); });
        ++calls;
    }
    return calls;
}

tagFlowComponents find_flow_components(UniversalModel& model,
                                       const std::vector<int>& item_indices) {
    // usable stays false until the three items have passed, so an early return refuses the whole
    // choice even when uvw is already partly filled.
    tagFlowComponents found;
    if (item_indices.size() != 3) {
        found.warning = QString::asprintf("Please select 3 variables, you have selected %d.",
                                          int(item_indices.size()));
        return found;
    }
    for (int c = 0; c < 3; ++c) {
        // Branch and "Derived" items name no element: nothing to say.
        tagUniversalModelElement* element =
            item_indices[c] < 0 ? nullptr : model.FindModelElement(item_indices[c]);
        if (!element) return found;
        if (element->dimension < 3) {
            found.warning = QString::asprintf("You have to select 3D variables, %s is %dD.",
                                              element->name, element->dimension);
            return found;
        }
        // The first element sets the level type for the other two; uvw[0] is filled by then
        // because c is at least 1 here.
        if (c > 0 && element->level_type != found.uvw[0]->level_type) {
            found.warning = QString::asprintf(
                "The level type of selected variables has to be identical (%d != %d).",
                found.uvw[0]->level_type, element->level_type);
            return found;
        }
        found.uvw[c] = element;
    }
    found.usable = true;
    return found;
}

int create_flow_sublayers(mGraphicLayerModelBase& layer, const tagFlowComponents& components,
                          const std::vector<int>& times, QWidget* busy) {
    if (!components.usable) return 0;
    int calls = 0;
    for (int t : times) {
        // U, V and W indices and their level type, as the model layer takes them.
        int request[4];
        for (int c = 0; c < 3; ++c)
            request[c] = layer.model.MakeCommonIndex(components.uvw[c]->id,
                                                     components.uvw[c]->level_type, t, 0);
        request[3] = components.uvw[0]->level_type;
        if (flow_shown(layer, request)) continue;
        busy_call(busy, [&] { layer.CreateFlowLayer(request); });
        ++calls;
    }
    return calls;
}
