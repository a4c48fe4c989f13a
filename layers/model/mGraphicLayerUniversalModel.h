#ifndef LAYERS_MODEL_MGRAPHICLAYERUNIVERSALMODEL_H
#define LAYERS_MODEL_MGRAPHICLAYERUNIVERSALMODEL_H

#include <iosfwd>

#include "layers/model/mGraphicLayerModelBase.h"

struct tag_graphics_layer;

// The model layer of the main layer list (type code: the dataset's source
// kind). Sub-layers show one field each: contour grids (4), wind (11),
// rasters (13), volumes (120), isosurfaces (121) and flow lines (123); a
// sub-layer's id is the common index of its field (the sum of three for flow).
class mGraphicLayerUniversalModel : public mGraphicLayerModelBase {
  public:
    mGraphicLayerUniversalModel(const char* name, const UniversalModel& model);
    ~mGraphicLayerUniversalModel() override;

    void Draw() override;
    void MeasureLabels() override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;

    bool CreateGraphicsLayer(int index, obj_analysis_param oa, isoline_analysis_param ia) override;
    bool CreateVolumeLayer(int index, int layer_type) override;
    bool CreateFlowLayer(const int* indices) override;
    bool CreateNephogramLayer(int index) override;

    // Moves the selected contour, wind, volume, isosurface and flow sub-layers to a
    // neighbouring time (hours 0: the dataset's next time); contour and wind ones also to a
    // neighbouring level (a 3D sub-layer shows every level). Images stay as they are.
    bool NavigateInTime(bool forward, int hours);
    bool NavigateInLevel(bool up);

    // Re-creates the sub-layers of a session block; false on a damaged block.
    bool read_session_block(std::istream& in);

  private:
    // Re-creates one stored sub-layer from its blocks; false on a damaged block.
    bool read_sub_layer_blocks(std::istream& in, const stored_layer_entry& entry);
    int newest_sublayer(int id, int layer_type) const;  // the last of that id and kind; -1: none
    std::string field_unit(int index);                  // of the field's element
    // The new layer of a navigated field, without isolines; null when none.
    mGraphicLayer* make_navigated(int index, int layer_type, bool& out_of_memory);
    bool navigate(int step_kind, bool forward, int hours);
    // The same field at the neighbouring time (step_kind 0) or level (1); -1 when none.
    int stepped_index(int index, int step_kind, bool forward, int hours);
    // Moves a 3D sub-layer to the time of the index (each component's for flow lines)
    // in place, keeping its settings; false when a field cannot be used.
    bool step_3d_sublayer(tag_graphics_layer& entry, bool forward, int hours);
    // One time of a 3D field with all its levels; false when a level cannot be used.
    bool volume_time(int index, tagUniversalModelTemporalData& time, int& level_type);
    // One time of the three flow components over their common levels.
    bool flow_times(const int* indices, tagUniversalModelTemporalData* cut, int& level_type);
};

std::ostream& operator<<(std::ostream& out, const mGraphicLayerUniversalModel& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerUniversalModel& layer);

#endif
