#ifndef VOLUME_MGRAPHICLAYERVOLUME_H
#define VOLUME_MGRAPHICLAYERVOLUME_H

#include "data/UniversalModel.h"
#include "layers/images/mGraphicLayerNephogram.h"
#include "layers/model/mModelSubLayer.h"
#include "volume/tagGraphicVolumeParam.h"

// One three-dimensional field of a model dataset (one element at one time,
// all its levels). It keeps the field and its settings; it draws nothing yet.
class mGraphicLayerVolume : public mGraphicLayerNephogram, public mModelSubLayer {
  public:
    explicit mGraphicLayerVolume(const char* name);
    ~mGraphicLayerVolume() override;

    void Draw() override;
    std::string name() const override;  // the first grid's description
    void create_tex_image() override;   // no flat picture yet

    void setVolumeData(const tagUniversalModelTemporalData& time) override;
    void setVolumeParam(const tagGraphicVolumeParam& p);
    void set_field_source(const int* common_indices, int count, int level_type) override;
    bool read_settings_block(std::istream& in) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 120

    // The field cut to the analysis region (lonStart..lonEnd, latStart..latEnd), one grid per
    // level in the field's level order. Kept in croppedData and cut again only when empty or
    // when its first grid's edges lie more than 0.01 degree from the region; when memory runs
    // out it holds the levels cut so far. Belongs to the layer.
    tagUniversalModelTemporalData* getVolumeDataOfInterest();

    tagUniversalModelTemporalData modelData;
    tagUniversalModelTemporalData croppedData;
    tagGraphicVolumeParam volumeParam;
    mVolumeData volumeSource;

  protected:
    virtual const char* dataless_name() const;
};

// The isosurface of one three-dimensional field; draws nothing yet.
class mGraphicLayerIsosurface : public mGraphicLayerVolume {
  public:
    explicit mGraphicLayerIsosurface(const char* name);
    ~mGraphicLayerIsosurface() override;

    void create_tex_image() override;  // never a flat picture
    bool read_settings_block(std::istream& in) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 121

    tagGraphicIsosurfaceParam isoParam;

  protected:
    const char* dataless_name() const override;
};

#endif
