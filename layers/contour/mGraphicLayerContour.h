#ifndef LAYERS_CONTOUR_MGRAPHICLAYERCONTOUR_H
#define LAYERS_CONTOUR_MGRAPHICLAYERCONTOUR_H

#include <iosfwd>
#include <string>
#include <vector>

#include "analysis/tag_isoline_layer.h"
#include "data/micaps_data4.h"
#include "graphics/mGraphicLayer.h"
#include "layers/contour/mContourData.h"

class CoordinateConverter;

// What a grid layer's entries of one kind are analysed on: the grid, the converter of its
// components, and whether its columns are longitudes (a global grid is then closed across
// its seam). A grid of values worked out for the kind (a wind's isotachs) holds their lowest
// and highest value as its first and last contour and takes the levels of the analysis.
struct ContourGrid {
    micaps_data4 grid;
    CoordinateConverter* converter = nullptr;
    bool longitudes = false;
    bool derived = false;
};

// The base of every layer that shows analysed isolines and shading: one
// contour entry per analysed element, each with an automatic colour unique
// across all contour layers of the process.
class mGraphicLayerContour : public mGraphicLayer {
  public:
    explicit mGraphicLayerContour(const char* path);
    ~mGraphicLayerContour() override;  // deletes the components, releases the colours

    void OnProjChange() override;
    void OnDimensionChanged() override;
    void GenBatchList() override;
    unsigned int color() const override;  // first shown entry's raw colour, 0 when none
    void SetLayout(layoutManager* layout) override;

    // Layer list hooks.
    void carry_settings_from(mGraphicLayer* old, int layer_type) override;
    bool has_shaded_contours() const override;
    mGraphicContour* legend_contour() override;
    void IncreContourShadeCount() override;
    void DecreContourShadeCount() override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;
    // The mask of kinds carried over when a layer of this type replaces this one.
    virtual unsigned int carried_contour_mask(int layer_type) const;

    // (Re)analyses the entries of one kind (-1: all) on the layer's contour_grid of the kind,
    // its unset settings filled by default_isoline_settings; a kind the layer has no entry of
    // yet is added. The entries keep the settings as given. False when the layer has no grid
    // of a kind (the base has none) or no entry could be analysed.
    virtual bool ComputeIsoline(int kind, obj_analysis_param oa, isoline_analysis_param ia);
    virtual void set_contour_param(int kind, const tagGraphicContourParam& param);  // -1: all
    // Carries the selected entries over from old, or recomputes them when old
    // is this layer; returns old's entry count.
    virtual int update_graph_param(mGraphicLayerContour* old, unsigned int mask);
    // Settings carried over from another layer (a time or level step) made to suit this one;
    // the base keeps them as they are.
    virtual void fit_carried_settings(isoline_analysis_param& ia) const;

    void add_contour(int kind, const micaps_data4& grid, tag_isoline_layer& traced,
                     const obj_analysis_param& oa, const isoline_analysis_param& ia,
                     CoordinateConverter* converter);
    void replace_contour(int kind, const micaps_data4& grid, tag_isoline_layer& traced,
                         const obj_analysis_param& oa, const isoline_analysis_param& ia,
                         CoordinateConverter* converter);
    // The grid of the raster shading; returns the number of traced isolines.
    static int find_filledcontour_grid(micaps_data4& out, const micaps_data4& grid,
                                       const tag_isoline_layer& traced,
                                       const isoline_analysis_param& ia);
    static int assign_contour_color();  // 0-17, or -1 when all are taken
    static void release_contour_color(int index);
    // New settings (index, colour) for a holder of the automatic colour `held` (held_color):
    // another index, or an explicit colour (-1), gives `held` back and the new index is
    // marked in use; an index that is no automatic colour leaves the holder its own.
    static void settle_contour_color(int held, unsigned int held_color, int& index,
                                     unsigned int& color);

    // Lookups on the first entry of a kind; null when none. index may be null.
    mGraphicContour* get_contour(int kind, int* index = nullptr);
    tagGraphicContourParam* get_contour_param(int kind, int* index = nullptr);
    isoline_analysis_param* get_ia_param(int kind, int* index = nullptr);
    obj_analysis_param* get_oa_param(int kind, int* index = nullptr);
    void set_ia_param(int kind, const isoline_analysis_param& ia);  // -1: all
    void set_oa_param(int kind, const obj_analysis_param& oa);      // -1: all
    int ShowIsoline(int kind);    // the entry's index, -1 when none
    int HideIsoline(int kind);    // the entry's index, -1 when none
    int RemoveIsoline(int kind);  // the new entry count
    void DrawContour(unsigned int mask, bool always_on);
    // The mask of kinds the layer's frame draws (DrawContour); the base draws none.
    virtual unsigned int drawn_contours() const { return 0; }
    // The elements' labels, then those of the entries the frame draws.
    void MeasureLabels() override;
    int contour_shade_count() const;  // shown shading count of the last entry, 0 when none

    // Session restore: the stored entries (without components), recomputed
    // afterwards through update_graph_param(this, ...).
    void set_contour_entries(const std::vector<mContourData>& entries);
    // Reads a contour block ("ContourCount" and the entries) into the layer.
    bool read_contour_block(std::istream& in);
    // The entries of a contour block, without a layer and without a message; false (the
    // stream failed) on a damaged block.
    static bool read_contour_entries(std::istream& in, std::vector<mContourData>& entries);

    static bool kind_selected(int kind, unsigned int mask);  // by update_graph_param
    static bool kind_drawn(int kind, unsigned int mask);     // by DrawContour

    std::vector<mContourData> contours;
    std::string unit;  // of the values: the colour bars of the entries write it
    int contour_count;

    static unsigned int _contour_color_in_use;  // bit i: colour i belongs to a live entry
    static int _contour_color_index;            // next candidate

  protected:
    // The grid to analyse the entries of a kind on; false (with a message) when it cannot be.
    // The base has none.
    virtual bool contour_grid(int kind, ContourGrid& out);
    // Fills the settings left unset from the grid: by default its whole area and its levels.
    virtual void default_isoline_settings(const micaps_data4& grid,
                                          isoline_analysis_param& ia) const;
    static void fill_unset_isoline_settings(const micaps_data4& grid, isoline_analysis_param& ia);
    static void take_grid_area(const micaps_data4& grid, isoline_analysis_param& ia);

  private:
    mGraphicContour* make_component(int converter_kind, const micaps_data4& grid,
                                    const micaps_data4& filled, const tag_isoline_layer& traced,
                                    const tagGraphicContourParam& param,
                                    CoordinateConverter* converter);
    static micaps_data4 filled_grid_for(const micaps_data4& grid, const tag_isoline_layer& traced,
                                        const isoline_analysis_param& ia);
};

// The contour block of the session file.
std::ostream& operator<<(std::ostream& out, const mGraphicLayerContour& layer);
// Reads nothing: the session reader reads the entries itself.
std::istream& operator>>(std::istream& in, mGraphicLayerContour& layer);

#endif
