#ifndef LAYERS_MODEL_MGRAPHICLAYERMODELBASE_H
#define LAYERS_MODEL_MGRAPHICLAYERMODELBASE_H

#include <cstddef>
#include <list>
#include <string>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "data/UniversalModel.h"
#include "graphics/mGraphicLayer.h"

class graphicsLayerManager;
struct stored_layer_entry;

// A layer that stands for one gridded model dataset: it keeps a copy of the
// dataset (values fetched from the file on first use) and a list of
// sub-layers, each showing one field. Derived fields are computed into the
// dataset's placeholder grids before each use.
class mGraphicLayerModelBase : public mGraphicLayer {
  public:
    explicit mGraphicLayerModelBase(const char* name);  // empty model
    mGraphicLayerModelBase(const char* name, const UniversalModel& model);
    ~mGraphicLayerModelBase() override;  // deletes every sub-layer

    void Draw() override = 0;
    void OnProjChange() override;
    void OnDimensionChanged() override;
    void GenBatchList() override;
    std::string name() const override;  // the model's title
    bool do_particles_rendering() const override;
    graphicsLayerManager* sub_layers() override;
    tagPageTitle page_title() const override;  // the shown sub-layer's
    tagPageTitle sub_layer_title(const tag_graphics_layer& entry) const override;

    // The field a sub-layer shows, from its field index.
    struct ShownField {
        std::string name, long_name;
        std::string level;  // "500 hPa"; empty for volumes and flows, which take every level
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // valid time
        int forecast_hour = 0;
    };
    // False when the dataset holds no such field.
    bool shown_field(const tag_graphics_layer& entry, ShownField* out) const;

    virtual bool CreateGraphicsLayer(int index, obj_analysis_param oa,
                                     isoline_analysis_param ia) = 0;
    virtual bool CreateVolumeLayer(int index, int layer_type);
    virtual bool CreateFlowLayer(const int* indices);
    virtual bool CreateNephogramLayer(int index);

    // Fills a derived field's placeholder grid; false when it cannot be computed.
    bool ComputeGridField(int index);
    bool ComputeGridField(int element, int level_type, int time_index, int level_index);
    // Makes sure the grid holds values: read from the dataset file when empty.
    // Grids of derived elements are never read from the file.
    bool fetch_grid_data(micaps_data4* grid);
    // The grid of a field ready for showing (computed or fetched); null when not.
    micaps_data4* use_field(int index);

    // Derived quantities; each takes the field's level type, time and level value.
    bool compute_gridfield_isotachs(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_wind(int id, int lt, int y, int mo, int d, int h, int mi, int s,
                                int level);
    bool compute_gridfield_q(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_tadv(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_div(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_vor(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_absvor(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_voradv(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_theta(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_thetase(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_qflux(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_qfluxdiv(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_pv(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_ipv(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_height_pvsurface(int lt, int y, int mo, int d, int h, int mi, int s,
                                            int level);
    bool compute_gridfield_cape(int lt, int y, int mo, int d, int h, int mi, int s);
    bool compute_gridfield_ttd(int lt, int y, int mo, int d, int h, int mi, int s, int level);
    bool compute_gridfield_tdiff_850500(int lt, int y, int mo, int d, int h, int mi, int s,
                                        int level);
    bool compute_gridfield_tdiff_700500(int lt, int y, int mo, int d, int h, int mi, int s,
                                        int level);
    // source 0: pressure over 3 hours, 1: height, 2: temperature over `hours`.
    bool compute_gridfield_variation(int source, int lt, int y, int mo, int d, int h, int mi, int s,
                                     int level, int hours);

    UniversalModel model;
    graphicsLayerManager* layers;  // the sub-layers, owned

    // Values read from the dataset file are kept up to this many bytes; beyond
    // it the least recently read ones are dropped from the dataset copy (a
    // sub-layer keeps its own share of what it shows) and read again when used.
    static size_t fetched_bytes_limit;
    size_t fetched_bytes() const { return fetched_bytes_; }

  protected:
    // Sets a new sub-layer's id, layout and empty name, then replaces the
    // entry of the same id and type code or appends it.
    void insert_sublayer(int layer_type, mGraphicLayer* layer, int index, bool replace);
    // Position of the sub-layer with that id and type code; -1 when none.
    int find_sublayer(int id, int layer_type) const;
    // The field index a stored sub-layer's name line holds; false when it holds none.
    static bool stored_field_index(const stored_layer_entry& entry, int* index);

  private:
    // The field indices a sub-layer shows (three for flow lines); their count, 0 when unknown.
    int shown_indices(const tag_graphics_layer& entry, int* indices) const;
    bool element_is_derived(const micaps_data4* grid) const;
    // Where a read field lies in the file: the readers keep it in the grid's
    // contour fields and bold value, which the read overwrites.
    struct Fetched {
        micaps_data4* grid;
        double locator[4];
    };
    void keep_fetched(const Fetched& read);

    std::list<Fetched> fetched_;  // most recently read first
    size_t fetched_bytes_ = 0;
};

#endif

// Takes variables named "U" and "V" (any case) of a dataset without u and v
// wind elements as the wind components (5 and 6), so that wind fields can be
// derived; call before AddDerivedGridField. True when a pair was taken.
bool pair_named_wind_components(UniversalModel& model);
