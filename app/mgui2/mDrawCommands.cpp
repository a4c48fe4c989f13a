/*
 * Performs drawing edits through the layer manager during construction and replays them from owned
 * clones on undo and redo. A constructor edits the current drawing layer and notes that chart's
 * id; replays go through on_chart, which finds the chart by id and makes it the drawing layer
 * while the edit runs. Additions, changes and removals differ in the clones they keep and in
 * whether a replay inserts, replaces or removes. Elements are found again by id, so the scheme
 * relies on a clone carrying the id of its source.
 */
#include "app/mgui2/mDrawCommands.h"

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"

namespace {

// Position of the layer of that component id, or -1.
int layer_of_id(const graphicsLayerManager& layers, std::uint64_t id) {
    for (int i = 0; i < layers.layer_count(); ++i) {
        const mGraphicLayer* layer = layers.graphics_layers[i].layer;
        // A layer that is no longer editable counts as absent, so undo and redo leave it alone.
        if (layer && layer->id == id && layers.graphics_layers[i].editable) return i;
    }
    return -1;
}

bool is_label_code(int code) { return code == 158 || code == 250; }

}  // namespace

// ---- mDrawCommand

void mDrawCommand::remember_chart() {
    const mGraphicLayer* chart = layers_ ? layers_->get_drawing_graphics() : nullptr;
    // Id 0 stands for no chart, and done() reads it as no edit made.
    chart_id_ = chart ? chart->id : 0;
}

bool mDrawCommand::on_chart(const std::function<void()>& edit) const {
    if (!layers_ || chart_id_ == 0) return false;
    // The position is looked up for each replay, since the chart may have moved in the list since
    // the edit.
    const int index = layer_of_id(*layers_, chart_id_);
    if (index < 0) return false;
    const int drawing = layers_->drawing_layer;
    layers_->drawing_layer = index;
    edit();
    // The list keeps its length through these edits; the user's drawing layer comes back.
    layers_->drawing_layer = drawing < layers_->layer_count() ? drawing : index;
    return true;
}

void mDrawCommand::put_back(const mGraphicComponent* clone, std::uint64_t parent_id) const {
    if (!clone) return;
    on_chart([&] {
        // A fresh copy goes to the chart and the kept clone stays here, so the same command can be
        // undone and redone repeatedly. A parent_id other than 0 names the element the copy is
        // added to.
        mGraphicComponent* copy = clone->Clone();
        if (!copy) return;
        mGraphicComponent* taken = parent_id ? layers_->add_graphic_element(parent_id, copy)
                                             : layers_->add_graphic_element(copy);
        if (!taken) delete copy;  // not taken: still ours
    });
}

void mDrawCommand::take_away(std::uint64_t id) const {
    if (id) on_chart([&] { layers_->remove_graphic_element(id); });
}

void mDrawCommand::replace(std::uint64_t id, const mGraphicComponent* clone) const {
    if (!clone) return;
    on_chart([&] {
        mGraphicComponent* copy = clone->Clone();
        // A copy that the manager does not accept is still owned here and must be deleted.
        if (copy && !layers_->replace_graphic_element(id, copy)) delete copy;
    });
}

// ---- additions

void mDrawAddCommand::record(mGraphicComponent* added) {
    if (!added) return;  // the code makes no element: nothing to record
    made_ = added;
    id_ = added->id;
    // The clone is taken at once, because made_ is valid only until the next edit.
    clone_.reset(added->Clone());
    remember_chart();
}

void mDrawAddCommand::Execute() { put_back(clone_.get(), parent_id_); }
void mDrawAddCommand::UnExecute() { take_away(id_); }

mDrawAddSymbolCommand::mDrawAddSymbolCommand(graphicsLayerManager* layers, int code, float lon,
                                             float lat)
    : mDrawAddCommand(layers) {
    if (layers) record(layers->add_graphic_element(code, lon, lat));
}

// Only the label codes go under the highlighted isoline; other texts stand on their own.
void mDrawAddTextCommand::keep_parent(mGraphicComponent* parent, int code) {
    // done() is meaningful only after record, so both constructors call this last. With code 158
    // and a parent, the parent's id is kept; with code 152 it stays 0 and a redo adds the text
    // without a parent.
    if (done() && parent && is_label_code(code)) parent_id_ = parent->id;
}

mDrawAddTextCommand::mDrawAddTextCommand(graphicsLayerManager* layers, mGraphicComponent* parent,
                                         int code, float lon, float lat, const char* text)
    : mDrawAddCommand(layers) {
    if (!layers) return;
    record(layers->add_graphic_element(code, lon, lat, text));
    keep_parent(parent, code);
}

mDrawAddTextCommand::mDrawAddTextCommand(graphicsLayerManager* layers, mGraphicComponent* parent,
                                         int code, float lon, float lat, const char* text,
                                         unsigned int colour, int size)
    : mDrawAddCommand(layers) {
    if (!layers) return;
    record(layers->add_graphic_element(code, lon, lat, text, colour, size));
    keep_parent(parent, code);
}

mDrawAddVectorCommand::mDrawAddVectorCommand(graphicsLayerManager* layers, int code, float lon1,
                                             float lat1, float lon2, float lat2)
    : mDrawAddCommand(layers) {
    if (layers) record(layers->add_graphic_element(code, lon1, lat1, lon2, lat2));
}

mDrawAddVectorCommand::mDrawAddVectorCommand(graphicsLayerManager* layers, int code, float lon1,
                                             float lat1, float lon2, float lat2, float speed)
    : mDrawAddCommand(layers) {
    if (layers) record(layers->add_graphic_element(code, lon1, lat1, lon2, lat2, speed));
}

mDrawAddLinestripCommand::mDrawAddLinestripCommand(graphicsLayerManager* layers, int code, int n,
                                                   const float* lons, const float* lats)
    : mDrawAddCommand(layers) {
    if (layers) record(layers->add_graphic_element(code, n, lons, lats));
}

mDrawAddLinestripCommand::mDrawAddLinestripCommand(graphicsLayerManager* layers, int code, int n,
                                                   const float* lons, const float* lats,
                                                   unsigned int colour, int size, int style)
    : mDrawAddCommand(layers) {
    if (layers) record(layers->add_graphic_element(code, n, lons, lats, colour, size, style));
}

// ---- changes of the highlighted element

void mDrawChangeCommand::record(const std::function<bool()>& change) {
    // With no manager or nothing highlighted the command stays empty: the chart id remains 0 and
    // both replay directions do nothing.
    if (!layers_ || !layers_->highlighted) return;
    // This clone must be made before change() runs, or the earlier state would be lost.
    before_.reset(layers_->highlighted->Clone());
    // The highlighted pointer is read again after the change instead of being assumed to name the
    // same object. When the change reports failure, before_ is dropped, which disables undo and
    // redo.
    if (!before_ || !change() || !layers_->highlighted) {
        before_.reset();
        return;
    }
    made_ = layers_->highlighted;
    after_.reset(made_->Clone());
    if (after_) remember_chart();
}

void mDrawChangeCommand::Execute() {
    // Each direction looks up the id of the state now on the chart: redo replaces before_ with
    // after_, and undo does the reverse.
    if (before_ && after_) replace(before_->id, after_.get());
}

void mDrawChangeCommand::UnExecute() {
    if (before_ && after_) replace(after_->id, before_.get());
}

mDrawModLinestripCommand::mDrawModLinestripCommand(graphicsLayerManager* layers, int n,
                                                   const float* lons, const float* lats)
    : mDrawChangeCommand(layers) {
    // record returns before calling the lambda when layers_ is null, so the lambda can use layers_
    // unchecked.
    record([&] { return layers_->modify_graphic_element(n, lons, lats); });
}

mDrawModifyVectorCommand::mDrawModifyVectorCommand(graphicsLayerManager* layers, float lon1,
                                                   float lat1, float lon2, float lat2)
    : mDrawChangeCommand(layers) {
    record([&] { return layers_->modify_graphic_element(lon1, lat1, lon2, lat2); });
}

mDrawMoveCommand::mDrawMoveCommand(graphicsLayerManager* layers, float dlon, float dlat)
    : mDrawChangeCommand(layers) {
    record([&] { return layers_->move_graphic_element(dlon, dlat); });
}

// ---- removal

mDrawRemoveCommand::mDrawRemoveCommand(graphicsLayerManager* layers, mGraphicComponent* element)
    : mDrawCommand(layers) {
    // The manager's call below takes no element and removes the highlighted one, so any other
    // element passed in is refused and nothing changes.
    if (!layers || !element || element != layers->highlighted) return;
    clone_.reset(element->Clone());
    if (!clone_) return;  // could not be put back: left in place
    // From here done() is true. The clone already exists, so an undo has something to put back.
    remember_chart();
    layers->remove_highlighted_element();
}

void mDrawRemoveCommand::Execute() {
    // Redo removes by id, because after an undo the chart holds a copy and not the element first
    // removed.
    if (clone_) take_away(clone_->id);
}

void mDrawRemoveCommand::UnExecute() { put_back(clone_.get()); }
