// Session block of a cross-section layer: the line with its style, the level
// range (the pressure axis follows it), the selection, the dataset's source
// kind and the sub-layers, re-created by id from the re-read dataset.
#include <algorithm>
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "data/grib2/read_grib2.h"
#include "data/read_grads.h"
#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"
#include "data/read_netcdf.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layerTypes.h"
#include "graphics/mGraphicLinesegment.h"
#include "layers/contour/mContourData.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/contour/mGraphicLayerGeneralGrid.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "layers/stream/mGraphicLayerStream.h"

// The dataset of the layer's file as an index, completed as the openers do;
// false (model untouched) when it cannot be read.
bool mGraphicLayerCrossSection::read_dataset(const std::string& path, int source,
                                             UniversalModel& model) {
    // Everything is read and completed in a local dataset, and the caller's model is assigned at
    // the end, so a failed read cannot leave it half filled.
    UniversalModel read;
    // A kind without a reader keeps the 0, so the call then succeeds and replaces the caller's
    // model with a dataset nothing was read into.
    int result = 0;
    switch (source) {
        case kNetcdfLayerType: result = read_netcdf(path.c_str(), read, true); break;
        case kGrib1LayerType: result = read_grib1(path.c_str(), read, true); break;
        case kGrib2LayerType: result = read_grib2(path.c_str(), read, true); break;
        case kEccodesLayerType:
            result = read_grib_gribapi(path.c_str(), nullptr, read, true);
            break;
        case kGradsLayerType: result = read_grads(path.c_str(), read, true); break;
        default: break;  // no reader: an empty dataset
    }
    if (result != 0) return false;
    if (source == kNetcdfLayerType || source == kGradsLayerType) pair_named_wind_components(read);
    read.RemoveSurfaceElements();
    read.AddDerivedGridField();
    // The bit counts come last so that they are taken over the element list as the removal and the
    // derived fields have left it; the common indices of the sub-layers depend on them.
    read.FindCommonIndexBitCounts();
    model = read;
    return true;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerCrossSection& layer) {
    const mGraphicLinesegment* line = layer.cross_line();
    // The order here is the order read_session_block takes: flag, line, range, selection, source,
    // sub-layers. The 1 or 0 tells the reader whether a line block follows. The path is not
    // written here; the reader expects it in layer_name already.
    out << "CrossSectionGeometry " << (line ? 1 : 0) << "\n";
    if (line) out << *line;
    out << layer.level_range[0] << " " << layer.level_range[1] << " " << layer.selection[0] << " "
        << layer.selection[1] << "\n";
    out << layer.model.source << "\n";
    return out << *layer.layers;
}

std::istream& operator>>(std::istream& in, mGraphicLayerCrossSection& layer) {
    // The reason for a failure goes to stderr inside the member; the stream carries just the
    // failbit, so callers can test it like any other extraction.
    if (!layer.read_session_block(in)) in.setstate(std::ios::failbit);
    return in;
}

bool mGraphicLayerCrossSection::read_session_block(std::istream& in) {
    const char* where = "mGraphicLayerCrossSection::read_session_block()";
    std::string word;
    int has_line = 0;
    if (!(in >> word >> has_line) || word != "CrossSectionGeometry") {
        std::fprintf(stderr, "%s: no cross-section block.\n", where);
        return false;
    }
    if (has_line == 1) {
        // The saved colour, width and style stay the line's.
        std::unique_ptr<mGraphicLinesegment> line(
            new mGraphicLinesegment(mGraphicLinesegment::kCrossSectionCode, 0, 0, 0, 0));
        // Until the release below the unique_ptr owns the line, so a failed read frees it and the
        // layer keeps the line it had.
        if (!(in >> *line)) {
            std::fprintf(stderr, "%s: the cross line cannot be read.\n", where);
            return false;
        }
        // The layer owns the line from here. In a newly constructed layer the selection is still
        // -1, so this sets the sample count and horizontal scale but builds no section.
        SetCrossLine(line.release());
    }
    float a = 0, b = 0;
    int s0 = -1, s1 = -1, source = 0;
    if (!(in >> a >> b >> s0 >> s1 >> source)) {
        std::fprintf(stderr, "%s: the level range cannot be read.\n", where);
        return false;
    }
    // The axis follows the range as SetLevelRange sets it; there is nothing to rebuild yet.
    level_range[0] = a;
    level_range[1] = b;
    // Equal ends mean that no range was set, and the axis then keeps its present pressures. A
    // stored pair of 1000 and 200 gives pressure_min 200 and pressure_max 1000, while level_range
    // keeps the stored order.
    if (a != b) {
        pressure_min = std::min(a, b);
        pressure_max = std::max(a, b);
        update_vertical_scale();
    }
    // The selection has to be in place before the sub-layers are read, because CreateGraphicsLayer
    // refuses to build while either value is negative.
    selection[0] = s0;
    selection[1] = s1;
    const std::string& path = layer_name;
    // A name of one character other than 1 to 9 is not taken for a file: "0" or "x" is skipped,
    // "5" is opened. A skipped or empty name leaves the model as it is.
    const bool placeholder_name = path.size() == 1 && !(path[0] >= '1' && path[0] <= '9');
    // A failed read does not end the restore. The sub-layer blocks below are still consumed, so
    // the stream stands after this layer's block for whatever follows.
    if (!path.empty() && !placeholder_name && !read_dataset(path, source, model))
        std::fprintf(stderr, "%s: %s cannot be read again; its sections are not restored.\n", where,
                     path.c_str());

    auto read_sub_layer = [this](std::istream& s, const stored_layer_entry& entry) {
        return read_sub_layer_blocks(s, entry);
    };
    return read_layer_list(in, where, read_sub_layer) == layer_list_read::whole;
}

bool mGraphicLayerCrossSection::read_sub_layer_blocks(std::istream& in,
                                                      const stored_layer_entry& entry) {
    const char* where = "mGraphicLayerCrossSection::read_session_block()";
    const obj_analysis_param no_oa = {0, 0, 0, 0, 0, 0, 0, false};
    const int type = entry.type;
    int index = 0;
    // Without an index the entry cannot be tied to a field, so the read stops before its block is
    // touched.
    if (!stored_field_index(entry, &index)) return false;
    std::vector<mContourData> entries;
    bool made = false;
    if (type == kWindLayerType) {
        // The result is kept, not tested at once: the contour entries and the wind parameters must
        // be read even when the layer could not be made, or the next entry would start in the
        // middle of this block.
        made = CreateGraphicsLayer(index, no_oa, isoline_analysis_param());
        tagGraphicLayerStreamParam param;
        if (!mGraphicLayerContour::read_contour_entries(in, entries) || !(in >> param)) {
            std::fprintf(stderr, "%s: the wind block of sub-layer %ld cannot be read.\n", where,
                         entry.number);
            return false;
        }
        const int at = find_sublayer(index, kWindLayerType);
        auto* wind = made && at >= 0
                         ? dynamic_cast<mGraphicLayerStream*>(layers->graphics_layers[at].layer)
                         : nullptr;
        if (wind) {
            // Saved contour parameters are applied just for the kinds whose isolines could be
            // computed; the others are passed over and the wind layer stays.
            for (const mContourData& e : entries)
                if (wind->ComputeIsoline(e.contour_kind, e.oa, e.ia))
                    wind->set_contour_param(e.contour_kind, e.param);
            // The assignment below overwrites the whole parameter block, so the colour is taken
            // out first and put back after it.
            const int colour = wind->param.color_index;  // the automatic colour it holds
            wind->param = param;
            wind->param.color_index = colour;
        }
    } else if (type == kSectionGridLayerType) {
        if (!mGraphicLayerContour::read_contour_entries(in, entries)) {
            std::fprintf(stderr, "%s: the contour block of sub-layer %ld cannot be read.\n", where,
                         entry.number);
            return false;
        }
        // Unlike the wind, a contour sub-layer is created from its entries, each passing its own
        // analysis settings to CreateGraphicsLayer. An entry that fails is skipped, and with no
        // entries nothing is made.
        for (const mContourData& e : entries) {
            if (!CreateGraphicsLayer(index, e.oa, e.ia)) continue;
            made = true;
            const int at = find_sublayer(index, kSectionGridLayerType);
            if (auto* grid = at >= 0 ? dynamic_cast<mGraphicLayerGeneralGrid*>(
                                           layers->graphics_layers[at].layer)
                                     : nullptr)
                grid->set_contour_param(e.contour_kind, e.param);
        }
    } else {
        // The length of an unknown block cannot be told here, so the read ends instead of going on
        // from a wrong position.
        std::fprintf(stderr, "%s: sub-layer kind %d cannot be restored.\n", where, type);
        return false;
    }
    // A field that could not be rebuilt still returns true, since its block was read whole and the
    // entries after it can be restored.
    const int at = made ? find_sublayer(index, type) : -1;
    if (at >= 0) layers->graphics_layers[at].visible = entry.visible;
    return true;
}
