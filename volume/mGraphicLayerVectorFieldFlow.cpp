#include "volume/mGraphicLayerVectorFieldFlow.h"

#include <cstring>
#include <istream>
#include <ostream>

mGraphicLayerVectorFieldFlow::mGraphicLayerVectorFieldFlow(const char* name) : mGraphicLayer(name) {}

mGraphicLayerVectorFieldFlow::~mGraphicLayerVectorFieldFlow() {}

void mGraphicLayerVectorFieldFlow::Draw() {}
void mGraphicLayerVectorFieldFlow::OnProjChange() {}

std::string mGraphicLayerVectorFieldFlow::name() const {
    if (components[0].grids.empty()) return "flow layer (dataless)";
    const micaps_data4& first = components[0].grids.front();
    return std::string(first.description, strnlen(first.description, sizeof first.description));
}

void mGraphicLayerVectorFieldFlow::setVectorFieldData(const tagUniversalModelTemporalData& u,
                                                      const tagUniversalModelTemporalData& v,
                                                      const tagUniversalModelTemporalData& w) {
    components[0] = u;
    components[1] = v;
    components[2] = w;
    bool rake_unset = flowParam.rakeLonStart == 0 && flowParam.rakeLonEnd == 0 &&
                      flowParam.rakeLatStart == 0 && flowParam.rakeLatEnd == 0;
    if (!rake_unset || u.grids.empty()) return;
    // Without a rake the lines start over the field's extent.
    const micaps_data4& g = u.grids.front();
    flowParam.rakeLonStart = g.lon_start;
    flowParam.rakeLonEnd = g.lon_end;
    flowParam.rakeLatStart = g.lat_start;
    flowParam.rakeLatEnd = g.lat_end;
}

void mGraphicLayerVectorFieldFlow::setFlowParam(const mGraphicVectorFieldFlowParams& p) { flowParam = p; }

void mGraphicLayerVectorFieldFlow::set_field_source(const int* indices, int count, int level_type) {
    for (int i = 0; i < 3; ++i) componentIndex[i] = indices && i < count ? indices[i] : 0;
    levelType = level_type;
}

bool mGraphicLayerVectorFieldFlow::read_settings_block(std::istream& in) {
    mGraphicVectorFieldFlowParams p;
    int indices[3] = {0, 0, 0}, level = 0;
    if (!(in >> p >> indices[0] >> indices[1] >> indices[2] >> level)) return false;
    setFlowParam(p);
    set_field_source(indices, 3, level);
    return true;
}

void mGraphicLayerVectorFieldFlow::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type != 123) return;
    out << flowParam << componentIndex[0] << ' ' << componentIndex[1] << ' ' << componentIndex[2]
        << ' ' << levelType << '\n';
}
