#ifndef LAYERS_MODEL_MMODELSUBLAYER_H
#define LAYERS_MODEL_MMODELSUBLAYER_H

#include <iosfwd>

#include "data/UniversalModel.h"

class mGraphicLayer;

// What a model layer asks of its 3D sub-layers: volumes (layer type code
// 120), isosurfaces (121) and flow lines (123). Those layers are built above
// layers/, so they are made through makers registered here and reached
// through this interface.
class mModelSubLayer {
  public:
    virtual ~mModelSubLayer();

    // Volume and isosurface: one time of a field with all its levels.
    virtual void setVolumeData(const tagUniversalModelTemporalData& time);
    // Flow lines: one time of each of the three wind components.
    virtual void setVectorFieldData(const tagUniversalModelTemporalData& u,
                                    const tagUniversalModelTemporalData& v,
                                    const tagUniversalModelTemporalData& w);
    // The fields shown: one common index (three for flow lines) and the level type.
    virtual void set_field_source(const int* common_indices, int count, int level_type) = 0;
    // The common indices set_field_source recorded, up to three; their count (0: none kept).
    virtual int field_source(int* common_indices) const;
    // Reads the settings block the session writer wrote (the layer's
    // write_session_blocks) and applies it; false on a bad block.
    virtual bool read_settings_block(std::istream& in) = 0;
};

typedef mGraphicLayer* (*mModelSubLayerMaker)(const char* name);

// Registers the maker of a layer type code (120, 121 or 123); null removes it.
void register_model_sublayer_maker(int layer_type, mModelSubLayerMaker maker);
// A new empty sub-layer of that type code, or null when no maker is registered.
mGraphicLayer* make_model_sublayer(int layer_type, const char* name);
// The sub-layer interface of a layer, or null when it has none.
mModelSubLayer* model_sublayer(mGraphicLayer* layer);

#endif
