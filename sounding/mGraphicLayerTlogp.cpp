/*
 * Marks each sounding station on the map and owns the diagram that the soundings window shows. The
 * constructor builds the diagram from the record, and Draw reads the stations back from the
 * diagram's copy. When a layer replaces an older one, carry_settings_from passes the old diagram's
 * look and ranges on through update_graph_param. The stream operators hand the settings block
 * straight to the diagram.
 */
#include "sounding/mGraphicLayerTlogp.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include "graphics/layerTypes.h"
#include "layers/contour/CoordinateConverterMap.h"
#include "layers/station/mStationPlot.h"
#include "mgral/mgral.h"
#include "sounding/mGraphicTlogp.h"

mGraphicLayerTlogp::mGraphicLayerTlogp(const char* name, const tag_micaps_data5& record)
    : mGraphicLayer(name), diagram(new mGraphicTlogp(record)) {}

// The layer is the diagram's sole owner, so pointers to it held elsewhere end here.
mGraphicLayerTlogp::~mGraphicLayerTlogp() { delete diagram; }

std::string mGraphicLayerTlogp::name() const {
    return diagram ? std::string(diagram->data.description) : layer_name;
}

void mGraphicLayerTlogp::Draw() {
    if (!diagram || diagram->data.stations.empty()) return;
    CoordinateConverterMap converter;
    converter.view = dimension == GRAPHICS_2D_PLANE ? 0 : 1;
    const bool flat = dimension == GRAPHICS_2D_PLANE;
    mgral::beginPrimitiveBatch();
    for (const tag_tlogp_station& s : diagram->data.stations) {
        mStationPlot plot;
        // A station that cannot be placed is skipped inside the loop, so the batch is still closed
        // below.
        if (!plot.place(converter, s.lon, s.lat)) continue;
        char label[32];
        std::snprintf(label, sizeof label, "%d", s.id);
        plot.color(0xffff8040);
        plot.text(label, 0, flat ? 1.2f : -1.2f, 1.2f, 0.75f, 0.4f);
        plot.dot();
    }
    mgral::endPrimitiveBatch();
}

// Copies field by field so that the soundings, their physics and the current station stay this
// layer's own. The scales and origins go along with the ranges they were computed from, which
// keeps the mapping consistent without a call to setSize.
void mGraphicLayerTlogp::update_graph_param(const mGraphicLayerTlogp* other) {
    if (!other || other == this || !other->diagram || !diagram) return;
    const mGraphicTlogp& from = *other->diagram;
    mGraphicTlogp& to = *diagram;
    to.param = from.param;
    to.colorFigure = from.colorFigure;
    to.colorBackground = from.colorBackground;
    to.skewAbscissa = from.skewAbscissa;
    to.foldOrdinate = from.foldOrdinate;
    to.t_min = from.t_min;
    to.t_max = from.t_max;
    to.t_min_skew = from.t_min_skew;
    to.p_min_upper = from.p_min_upper;
    to.p_max_upper = from.p_max_upper;
    to.p_min_lower = from.p_min_lower;
    to.p_max_lower = from.p_max_lower;
    to.show_flag = from.show_flag;
    to.gridspace_x = from.gridspace_x;
    to.gridspace_y = from.gridspace_y;
    to.x_origin = from.x_origin;
    to.y_origin = from.y_origin;
    to.width = from.width;
    to.height = from.height;
}

void mGraphicLayerTlogp::carry_settings_from(mGraphicLayer* old, int) {
    // The cast gives null for a layer of another kind, and update_graph_param then changes
    // nothing.
    update_graph_param(dynamic_cast<const mGraphicLayerTlogp*>(old));
}

void mGraphicLayerTlogp::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_SOUNDING)) out << *this;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerTlogp& layer) {
    if (layer.diagram) out << *layer.diagram;
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicLayerTlogp& layer) {
    // Without a diagram nothing is read, so a block in the stream would stay there unconsumed.
    if (layer.diagram) in >> *layer.diagram;
    return in;
}
