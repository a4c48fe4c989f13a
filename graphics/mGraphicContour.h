#ifndef GRAPHICS_MGRAPHICCONTOUR_H
#define GRAPHICS_MGRAPHICCONTOUR_H

#include <vector>

#include "analysis/tag_isoline_layer.h"
#include "data/micaps_data4.h"
#include "graphics/CoordinateConverter.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mLabelPlacer.h"
#include "graphics/mLineLabels.h"
#include "graphics/mThinningView.h"
#include "graphics/tagGraphicContourParam.h"

class mGraphicImage2D;

// One entry of the colour bar: a shading class and the smallest level of it.
struct tagContourLegendEntry {
    int color_class;  // -1: empty
    double value;
};

// An isoline label placed for the current view: where it is drawn (traced coordinates), its
// text and its rectangle on screen.
struct tagPlacedIsolineLabel {
    double x, y;
    double value;  // the line's level
    char text[16];
    mScreenBox box;      // device pixels
    tag_mpoint halo[4];  // the box's corners in drawn coordinates (flat chart)
    float size;          // text size of the view
};

// A triangulated shaded polygon of the 3D views, in view coordinates.
struct tagContourShadeMesh {
    std::vector<tag_mpoint> nodes;
    std::vector<unsigned int> triangles;  // three node indices each
    float rgb[3];
};

// One analysed grid field: isolines, labels, shading (polygons, 3D meshes or
// a raster image), grid values and the colour bar of the shading classes. The
// subclasses decide how traced coordinates are cut at the seam and placed.
class mGraphicContour : public mGraphicComponent {
  public:
    static const int LEGEND_SIZE = 24;

    mGraphicContour(const micaps_data4& grid, const micaps_data4& filled,
                    const tag_isoline_layer& traced, const tagGraphicContourParam& param,
                    CoordinateConverter* converter);  // draws nothing, does not clip
    ~mGraphicContour() override;

    void Draw() override;
    void DrawAlwaysOn() override;
    void MeasureLabels() override;       // the isolines' labels in the box and on the globe
    void OnDimensionChanged() override;  // OnProjChange
    void GenBatchList() override;
    unsigned int color() const override;  // raw entry colour
    std::string name() const override;    // the grid's description

    virtual void clip_contour();   // base: the received lists unchanged
    virtual void drawGridField();  // prints the grid values

    void set_contour_graph_param(const tagGraphicContourParam& p);
    const tagGraphicContourParam& get_contour_graph_param() const { return param; }
    unsigned int IncreShownShadeCount();
    unsigned int DecreShownShadeCount();
    int getShadeColorCount() const;  // distinct classes of the clipped polygons
    void drawColorbar(int style);    // LEGEND_STYLE 0-4
    // The bar of the shown shading: handed to the page, which draws it with the other
    // layers' bars last in the frame; without a page drawn at once in the strip of style 0.
    void drawOwnColorbar();
    int legend_count() const;  // used legend entries

    std::vector<tag_isoline> isolines, clipped_isolines;
    std::vector<tag_shade_isoline> shades, clipped_shades;
    unsigned int isoline_list, shade_list;
    std::vector<tagContourShadeMesh> shade_meshes;
    mGraphicImage2D* shade_image;              // owned
    mGraphicImage2D* missing_image = nullptr;  // owned: the grid's missing cells, or null
    micaps_data4 grid, filled_grid;
    tagGraphicContourParam param;
    CoordinateConverter* converter;  // not owned
    tagContourLegendEntry legend[LEGEND_SIZE];
    std::string unit;  // of the values, written after the bar
    unsigned int shown_shade_count;
    double line_value_min, line_value_max;
    int line_class_count;
    // Labels of the isolines, placed again when the view or the lines change.
    std::vector<tagPlacedIsolineLabel> placed_labels;
    unsigned int label_round;  // the canvas's round of placing they were placed in; 0: none
    mLabelHalos label_halos;   // the flat chart's, under the placed labels

  protected:
    void init();  // first clip and build; called by subclass constructors
    void create_isoline_list();
    void create_shade_isoline_list();
    void createFilledContourImage();
    void drawIsoline();
    void draw_placed_runs(const std::vector<tag_mpoint>& pts,
                          const std::vector<unsigned char>& placed, bool closed);
    void drawLabels();
    void draw_label_texts();
    void place_labels();  // spaced along each line, none over another
    void place_line_labels(int line, mLabelPlacer& placer);
    void build_label_halos();
    bool finish_label(tagPlacedIsolineLabel& label, const tag_mpoint& drawn, float dx, float dy,
                      mLabelPlacer& placer);
    void drawShadedIsoline();
    void drawShadedIsolineAsMesh();
    // A traced point in the current view; label points sit slightly above the globe.
    // False when the view's projection has no place for it.
    bool place_point(double x, double y, bool above, tag_mpoint* out);
    void reset_legend();
    void insert_legend(int color_class, double value);
    // Palette index of a class: the class itself with direct colours, else the classes
    // min_class..max_class spread from the palette's first entry to its last.
    unsigned int shade_class_color(int color_class, int min_class, int max_class) const;
    unsigned int value_color(double value) const;  // colouring by value
    void delete_lists();
    // Stride of the printed grid values so that they stand about `apart` pixels apart where the
    // view is looked at (visible and the grid's middle as mThinningView::spacing_point takes
    // them), one grid step being (dlon, dlat) degrees; worked out again only on a change of view.
    int grid_value_stride(const float* visible, bool have_range, float grid_lon, float grid_lat,
                          float dlon, float dlat, double apart);
    // The stride for a grid step of squared pixel length q at (lon, lat); a step of about a
    // pixel or less (q of 2 or less) is measured over many.
    int stride_for_step(int q, float lon, float lat, float dlon, float dlat, double apart) const;

    mThinningView values_thinned_for;  // the view of value_stride
    int value_stride = 1;
};

#endif
