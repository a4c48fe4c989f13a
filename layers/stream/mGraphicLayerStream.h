#ifndef LAYERS_STREAM_MGRAPHICLAYERSTREAM_H
#define LAYERS_STREAM_MGRAPHICLAYERSTREAM_H

#include <memory>
#include <string>
#include <vector>

#include "analysis/streamline.h"
#include "data/micaps_data11.h"
#include "graphics/mGraphicColorbar.h"
#include "graphics/mThinningView.h"
#include "layers/contour/CoordinateConverterMap.h"
#include "layers/contour/CoordinateConverterTlogp.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/stream/tagGraphicLayerStreamParam.h"
#include "mgral/tagWINDSTREAM_PARTICLE.h"

// A grid of wind components (MICAPS type 11) drawn as streamlines, barbs,
// arrows or particles moving along the streamlines, with contour entries of isotachs (8),
// divergence (16) and vorticity (17) derived from it.
class mGraphicLayerStream : public mGraphicLayerContour {
  public:
    // Without a converter the map converter of the view is used; with one its
    // copy (a diagram converter) places everything.
    mGraphicLayerStream(const char* path, const micaps_data11& wind,
                        const CoordinateConverterTlogp* diagram = nullptr);
    ~mGraphicLayerStream() override;

    void Draw() override;
    void DrawAlwaysOn() override;
    unsigned int drawn_contours() const override { return param.contour_selector; }
    void OnProjChange() override;
    void OnDimensionChanged() override;
    void GenBatchList() override;
    unsigned int color() const override;
    std::string name() const override;         // the record's description
    tagPageTitle page_title() const override;  // element, level, valid time, forecast hour
    bool do_particles_rendering() const override;
    int update_graph_param(mGraphicLayerContour* old, unsigned int mask) override;
    unsigned int carried_contour_mask(int layer_type) const override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;

    bool ComputeStreamline(int density);  // traces anew; the tracing result
    bool compute_streamline();
    void draw_streamline();
    void create_streamline_list();  // records the lines when there are any
    // Cuts the streamlines into trajectories of 20 points overlapping by 10.
    void create_streamline_particles();
    bool inside_box(float x, float y) const;
    void create_colorbar();  // the eight speed classes of the particles
    // Class index 0..7 of a trajectory by its mean speed (missing values left out).
    static int speed_class(const tagWINDSTREAM_PARTICLE_TRAJECTORY& t);
    // Density handed to the tracer: density x dlon / (degrees of 20 pixels), 1..10.
    int tracer_density() const;
    // Whether the visible range left the traced one by a quarter of its span,
    // or its span changed by a quarter (ranges as streamline_range).
    static bool range_moved(const float* traced, const float* visible);
    // Skip of barbs and arrows for a squared pixel distance d of one grid step.
    static int skip_for_distance(int d, int min_spacing);
    // Column and row skips that keep the barbs of a diagram apart on its canvas.
    void diagram_skips(int* column_skip, int* row_skip);
    // Grid indices 0, skip, 2 skip ... below n, with the last one (the grid's edge) too unless
    // the grid is periodic (columns round the globe).
    static std::vector<int> sample_indices(int n, int skip, bool periodic);
    // Drawing colour: explicit, or the automatic one (0 is white, black on a dark theme).
    unsigned int drawing_color() const;

    // Takes the settings, its automatic colour settled as a contour entry's is
    // (settle_contour_color).
    void set_param(const tagGraphicLayerStreamParam& next);

    tagGraphicLayerStreamParam param;
    micaps_data11 wind;
    tagSTREAMLINE_LAYER streamlines;
    unsigned int streamline_list;  // 0 when none
    CoordinateConverter* current_converter;
    CoordinateConverterMap map_converter;
    CoordinateConverterTlogp diagram_converter;
    float streamline_range[6];        // lon min, max, lat min, max, centre lon, lat
    bool streamlines_traced = false;  // for streamline_range once; none before the first
    std::unique_ptr<tagWINDSTREAM_PARTICLE_SET> particles;  // null until needed
    std::unique_ptr<mGraphicColorbar> colorbar;             // null until needed

    // The view and title of this layer's last skip computation.
    mThinningView thinned_for;
    std::string prev_title;
    // A skip typed in the options: the view no longer thins the barbs (carried to the layer
    // that replaces this one in time or level steps).
    bool skip_typed = false;
    unsigned int barb_list;  // the barbs or arrows of the map, recorded; 0 when none
    // What the recorded barbs were drawn for.
    struct BarbState {
        float scale = 0;
        int skip = 0, graphics_type = 0, dimension = -1;
        double velocity_threshold = 0;
        const double* u = nullptr;
        bool operator==(const BarbState& o) const {
            return scale == o.scale && skip == o.skip && graphics_type == o.graphics_type &&
                   dimension == o.dimension && velocity_threshold == o.velocity_threshold &&
                   u == o.u;
        }
    };
    BarbState recorded_barbs;
    static bool record_barbs;  // a benchmark seam: false draws the barbs one by one every frame

  protected:
    bool contour_grid(int kind, ContourGrid& out) override;
    void default_isoline_settings(const micaps_data4& grid,
                                  isoline_analysis_param& ia) const override;

  private:
    void delete_streamline_list();
    void discard_particles() { particles.reset(); }
    void draw_particles();
    void draw_colorbar();
    // Appends a copy of the working trajectory, classed, to the set.
    void add_trajectory(tagWINDSTREAM_PARTICLE_TRAJECTORY& t);
    bool particles_added;  // a system of this id is in the toolkit
    void draw_samples();
    // Replays the recorded barbs or arrows, recording them first when the view's scale, the
    // thinning or what is drawn changed since (a diagram's are drawn directly).
    void draw_barbs();
    void delete_barb_list();
    BarbState barb_state() const;
    // Visible range into r (r[4], r[5] the place under the canvas's centre, not a number when
    // it misses); false when none is known.
    bool visible_range(float* r) const;
    // Position of a point in the current view; false when it cannot be placed.
    bool place(float lon, float lat, float* x, float* y, float* z);
};

#endif
