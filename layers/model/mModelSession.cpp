// Session block of a model layer: its sub-layers are re-created from the
// dataset in their saved order, each with its saved settings.
#include <cstdio>
#include <istream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/graphicsLayerManager.h"
#include "graphics/layerTypes.h"
#include "layers/contour/mContourData.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/images/mGraphicLayerNephogramGrid.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "layers/model/mModelSubLayer.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

// The text of a 3D sub-layer's block, read through a scratch layer of its
// kind so that the stream moves past it; empty when it cannot be read.
std::string read_3d_block(std::istream& in, int layer_type) {
    // With no maker registered for the type, scratch is null, sub is null too, and the function
    // ends with an empty text.
    mGraphicLayer* scratch = make_model_sublayer(layer_type, "");
    mModelSubLayer* sub = model_sublayer(scratch);
    std::string text;
    // tellg gives -1 on a stream that has failed or cannot tell its position. Without a known
    // start the text could not be read again, so the block is not tried.
    std::streampos start = in.tellg();
    if (sub && start != std::streampos(-1) && sub->read_settings_block(in)) {
        std::streampos end = in.tellg();
        if (end != std::streampos(-1) && end > start) {
            // The settings reader has found where the block ends. The stream goes back and the
            // same span is read as raw characters, which leaves it at the end of the block once
            // more.
            in.seekg(start);
            text.resize(static_cast<size_t>(end - start));
            in.read(&text[0], static_cast<std::streamsize>(text.size()));
        }
    }
    delete scratch;
    return text;
}

// The last four numbers of a flow block: three component indices and the level type.
bool flow_source(const std::string& block, int* indices) {
    std::istringstream words(block);
    std::vector<long long> numbers;
    std::string w;
    while (words >> w) {
        try {
            // stoll throws on a word that does not begin with a number or is out of range. Such a
            // word still takes a place, as 0, so that counting back from the end stays right.
            numbers.push_back(std::stoll(w));
        } catch (...) {
            numbers.push_back(0);
        }
    }
    if (numbers.size() < 4) return false;
    size_t n = numbers.size();
    // With 10 numbers the indices come from positions 6, 7 and 8, counted from 0; position 9, the
    // level type, is not handed back.
    for (int c = 0; c < 3; ++c) indices[c] = static_cast<int>(numbers[n - 4 + c]);
    return true;
}

}  // namespace

// Walks the whole list and keeps the last match, so the highest position wins among layers of the
// same id and type; -1 when there is none. The id passes through unsigned before it is widened, so
// a negative one is not sign-extended to 64 bits.
int mGraphicLayerUniversalModel::newest_sublayer(int id, int layer_type) const {
    int at = -1;
    for (int k = 0; k < layers->layer_count(); ++k) {
        const tag_graphics_layer& e = layers->graphics_layers[k];
        if (e.layer && e.layer_type == layer_type && e.layer->id == std::uint64_t(unsigned(id)))
            at = k;
    }
    return at;
}

// The lambda restores one entry of the list; the session counts as read only when read_layer_list
// reports the list as whole.
bool mGraphicLayerUniversalModel::read_session_block(std::istream& in) {
    auto read_sub_layer = [this](std::istream& s, const stored_layer_entry& entry) {
        return read_sub_layer_blocks(s, entry);
    };
    return read_layer_list(in, "mGraphicLayerUniversalModel::read_session_block()",
                           read_sub_layer) == layer_list_read::whole;
}

// Reads the blocks of one entry, creates the sub-layer from the dataset and puts the saved
// settings on it. False means that a block could not be read or the type is not handled. A
// sub-layer that cannot be created still gives true, with its blocks consumed, so that the entries
// after it can be read.
bool mGraphicLayerUniversalModel::read_sub_layer_blocks(std::istream& in,
                                                        const stored_layer_entry& entry) {
    const obj_analysis_param no_oa = {0, 0, 0, 0, 0, 0, 0, false};
    const int type = entry.type;
    int index = 0;
    if (!stored_field_index(entry, &index)) return false;
    // Stays equal to index except for flow lines, which are found again by the sum of their
    // component indices.
    int id = index;
    bool made = false;
    switch (type) {
        case kGridLayerType: {
            std::vector<mContourData> entries;
            // The entries are all read before the first layer is created, so a bad block returns
            // with no grid layer made.
            if (!mGraphicLayerContour::read_contour_entries(in, entries)) return false;
            for (const mContourData& e : entries) {
                // One entry that cannot be created does not stop the others; made becomes true as
                // soon as one succeeds.
                if (!CreateGraphicsLayer(index, e.oa, e.ia)) continue;
                made = true;
                int at = find_sublayer(index, kGridLayerType);
                auto* layer =
                    dynamic_cast<mGraphicLayerContour*>(layers->graphics_layers[at].layer);
                if (layer) layer->set_contour_param(index, e.param);
            }
            break;
        }
        case kWindLayerType: {
            made = CreateGraphicsLayer(index, no_oa, isoline_analysis_param());
            std::vector<mContourData> entries;
            tagGraphicLayerStreamParam param;
            // Both blocks are read even when the layer was not created, because the stream has to
            // stand behind them before this entry can be passed over.
            if (!mGraphicLayerContour::read_contour_entries(in, entries) || !(in >> param))
                return false;
            if (!made) break;
            auto* layer = dynamic_cast<mGraphicLayerStream*>(
                layers->graphics_layers[find_sublayer(index, kWindLayerType)].layer);
            if (!layer) break;
            for (const mContourData& e : entries) {
                if (layer->ComputeIsoline(e.contour_kind, e.oa, e.ia))
                    layer->set_contour_param(e.contour_kind, e.param);
            }
            // The saved param replaces the whole struct, but the colour index given to the layer
            // on creation is kept: it is set aside and put back.
            int colour = layer->param.color_index;
            layer->param = param;
            layer->param.color_index = colour;
            break;
        }
        case kPictureLayerType: {
            tagGraphicNephogramParam param;
            if (!(in >> param)) return false;
            made = CreateNephogramLayer(index);
            if (!made) break;
            auto* layer = dynamic_cast<mGraphicLayerNephogram*>(
                layers->graphics_layers[find_sublayer(index, kPictureLayerType)].layer);
            if (layer && layer->param != param) {
                layer->param = param;
                layer->GenBatchList();
            }
            break;
        }
        case kVolumeLayerType:
        case kIsosurfaceLayerType:
        case kFlowLayerType: {
            // The text is kept because the settings can be applied only once the real layer
            // exists, and a flow layer needs indices out of this very block to be created.
            std::string block = read_3d_block(in, type);
            if (block.empty()) return false;
            if (type == kFlowLayerType) {
                int indices[3];
                if (!flow_source(block, indices)) return false;
                made = CreateFlowLayer(indices);
                // Components 3, 4 and 5 give id 12, and so do 2, 4 and 6. The sum does not single
                // out a layer, so the lookup below takes the newest.
                id = indices[0] + indices[1] + indices[2];
            } else {
                made = CreateVolumeLayer(index, type);
            }
            if (!made) break;
            // 3D sub-layers are appended: the newest of that id and kind takes the settings.
            const int at = newest_sublayer(id, type);
            if (mModelSubLayer* sub =
                    at >= 0 ? model_sublayer(layers->graphics_layers[at].layer) : nullptr) {
                // The scratch layer has already read this text without failure, so the result of
                // the second reading is not checked.
                std::istringstream again(block);
                sub->read_settings_block(again);
            }
            break;
        }
        default:
            // With no reader for the kind there is no telling where its blocks end, so the entry
            // fails instead of being skipped.
            std::fprintf(stderr,
                         "mGraphicLayerUniversalModel::read_session_block(): sub-layer kind %d "
                         "cannot be restored.\n",
                         type);
            return false;
    }
    if (!made) return true;  // the field is gone from the dataset: its block was skipped
    // The comparison relies on the 3D type codes starting at kVolumeLayerType and the flat kinds
    // lying below it.
    const int at = type >= kVolumeLayerType ? newest_sublayer(id, type) : find_sublayer(id, type);
    if (at >= 0) layers->graphics_layers[at].visible = entry.visible;
    return true;
}
