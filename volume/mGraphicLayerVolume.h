#ifndef VOLUME_MGRAPHICLAYERVOLUME_H
#define VOLUME_MGRAPHICLAYERVOLUME_H

#include <iosfwd>

#include "data/UniversalModel.h"
#include "layers/images/mGraphicLayerNephogram.h"
#include "layers/model/mModelSubLayer.h"
#include "mgral/BBox.h"
#include "mgral/SphericalShell.h"
#include "volume/tagGraphicVolumeParam.h"

class RegularGrid;
struct VolumeValues;
struct VolumeWindow;

// One three-dimensional field of a model dataset (one element at one time,
// all its levels): a direct volume rendering in the box and on the globe, a
// flat composite of its levels on the map. Large regions follow the view:
// the grid is rebuilt for the visible range when the view has moved far.
class mGraphicLayerVolume : public mGraphicLayerNephogram, public mModelSubLayer {
  public:
    explicit mGraphicLayerVolume(const char* name);
    ~mGraphicLayerVolume() override;

    void Draw() override;
    void OnDimensionChanged() override;  // GenBatchList
    void GenBatchList() override;        // picture, grid and outline built again
    std::string name() const override;   // the first grid's description
    void create_tex_image() override;    // the flat composite (flat map only)
    virtual void createVolumeGrid();

    void setVolumeData(const tagUniversalModelTemporalData& time) override;
    void setVolumeParam(const tagGraphicVolumeParam& p);
    void set_field_source(const int* common_indices, int count, int level_type) override;
    bool read_settings_block(std::istream& in) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 120

    // 256 counts of the last built grid, or divided by the fullest bin's count.
    void getDataHistogram(float* out, bool normalise) const;
    int histogramPeakIndex() const { return histogramPeak; }
    // The field cut to the analysis region (lonStart..lonEnd, latStart..latEnd), one grid per
    // level in the field's level order. Kept in croppedData and cut again only when empty or
    // when its first grid's edges lie more than 0.01 degree from the region; when memory runs
    // out it holds the levels cut so far. Belongs to the layer.
    tagUniversalModelTemporalData* getVolumeDataOfInterest();
    void createBoundingBoxList();
    // The visible range has moved or zoomed far enough from viewRegion.
    bool region_invalid(float lonMin, float lonMax, float latMin, float latMax) const;
    const RegularGrid* grid() const { return volumeGrid; }

    tagUniversalModelTemporalData modelData;
    tagUniversalModelTemporalData croppedData;
    float dataMin, dataMax;
    float histogram[256];
    float colorTable[256 * 4];
    RegularGrid* volumeGrid;  // owned
    BBox boxGeometry;
    SphericalShell shellGeometry;
    unsigned int boundingBoxList;
    bool largeRegion;
    double largeLonSpan, largeLatSpan;
    float viewRegion[4];  // lon min, lon max, lat min, lat max
    tagGraphicVolumeParam param;
    mVolumeData volumeSource;

  protected:
    virtual const char* dataless_name() const;
    // Draw's view-following step: drops grid and outline when the visible
    // range of a large region has moved; true when the range was obtained.
    void follow_view();
    void destroy_grid();
    void delete_outline();
    void apply_large_region_rule();
    // The box extents of a window and its values over the map points under the voxels.
    bool place_in_box(const micaps_data4& first, const VolumeWindow& w, float bottom, float top,
                      VolumeValues* values, float extents[6]) const;

    int histogramPeak;  // index of the fullest bin
};

std::ostream& operator<<(std::ostream& out, const mGraphicLayerVolume& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerVolume& layer);

#endif
