#ifndef VOLUME_MGRAPHICLAYERVECTORFIELDFLOW_H
#define VOLUME_MGRAPHICLAYERVECTORFIELDFLOW_H

#include "data/UniversalModel.h"
#include "graphics/mGraphicLayer.h"
#include "layers/model/mModelSubLayer.h"
#include "volume/mGraphicVectorFieldFlowParams.h"

// Flow lines through one time of a three-component wind. It keeps the
// components and the settings; it draws nothing yet.
class mGraphicLayerVectorFieldFlow : public mGraphicLayer, public mModelSubLayer {
  public:
    explicit mGraphicLayerVectorFieldFlow(const char* name);
    ~mGraphicLayerVectorFieldFlow() override;

    void Draw() override;
    void OnProjChange() override;
    std::string name() const override;

    void setVectorFieldData(const tagUniversalModelTemporalData& u,
                            const tagUniversalModelTemporalData& v,
                            const tagUniversalModelTemporalData& w) override;
    void setFlowParam(const mGraphicVectorFieldFlowParams& p);
    void set_field_source(const int* common_indices, int count, int level_type) override;
    // The flow settings, the three component indices and the level type.
    bool read_settings_block(std::istream& in) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 123

    tagUniversalModelTemporalData components[3];
    mGraphicVectorFieldFlowParams flowParam;
    int componentIndex[3] = {0, 0, 0};
    int levelType = 0;
};

#endif
