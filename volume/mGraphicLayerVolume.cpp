#include "volume/mGraphicLayerVolume.h"

#include <cstring>
#include <istream>
#include <ostream>

mGraphicLayerVolume::mGraphicLayerVolume(const char* name) : mGraphicLayerNephogram(name) {}

mGraphicLayerVolume::~mGraphicLayerVolume() {}

void mGraphicLayerVolume::Draw() {}

std::string mGraphicLayerVolume::name() const {
    if (modelData.grids.empty()) return dataless_name();
    const micaps_data4& first = modelData.grids.front();
    return std::string(first.description, strnlen(first.description, sizeof first.description));
}

const char* mGraphicLayerVolume::dataless_name() const { return "volume rendering layer (dataless)"; }

void mGraphicLayerVolume::create_tex_image() {}

void mGraphicLayerVolume::setVolumeData(const tagUniversalModelTemporalData& time) {
    modelData = time;
    if (volumeParam.region_set() || modelData.grids.empty()) return;
    // Without a region the volume takes the first grid's bounds.
    const micaps_data4& g = modelData.grids.front();
    volumeParam.lonStart = g.lon_start;
    volumeParam.lonStep = g.lon_step;
    volumeParam.lonEnd = g.lon_end;
    volumeParam.latStart = g.lat_start;
    volumeParam.latStep = g.lat_step;
    volumeParam.latEnd = g.lat_end;
}

void mGraphicLayerVolume::setVolumeParam(const tagGraphicVolumeParam& p) { volumeParam = p; }

void mGraphicLayerVolume::set_field_source(const int* indices, int count, int level_type) {
    if (indices && count > 0) volumeSource.commonIndex = indices[0];
    volumeSource.levelType = level_type;
}

bool mGraphicLayerVolume::read_settings_block(std::istream& in) {
    tagGraphicVolumeParam p;
    if (!(in >> p)) return false;
    setVolumeParam(p);
    return true;
}

void mGraphicLayerVolume::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type == 120) out << volumeParam << '\n';
}

mGraphicLayerIsosurface::mGraphicLayerIsosurface(const char* name) : mGraphicLayerVolume(name) {
    volumeParam.rendererType = 2;
    volumeParam.lighting = true;
}

mGraphicLayerIsosurface::~mGraphicLayerIsosurface() {}

void mGraphicLayerIsosurface::create_tex_image() {}

const char* mGraphicLayerIsosurface::dataless_name() const { return "isosurface layer (dataless)"; }

bool mGraphicLayerIsosurface::read_settings_block(std::istream& in) {
    tagGraphicVolumeParam p;
    tagGraphicIsosurfaceParam iso;
    if (!(in >> p >> iso)) return false;
    setVolumeParam(p);
    isoParam = iso;
    return true;
}

void mGraphicLayerIsosurface::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type == 121) out << volumeParam << isoParam;
}
