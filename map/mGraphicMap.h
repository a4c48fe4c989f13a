#ifndef MAP_MGRAPHICMAP_H
#define MAP_MGRAPHICMAP_H

#include <functional>
#include <string>
#include <vector>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicBaseMap.h"
#include "graphics/mLabelPlacer.h"
#include "map/core/mMapCountries.h"
#include "map/core/mMapProvinces.h"
#include "map/core/micaps_map.h"
#include "map/mGraphicMesh.h"
#include "map/tagGraphicMapParam.h"
#include "map/tagMapColor.h"
#include "map/tiles/mElevationGrid.h"

class mMapTileSystem;
class mTiledElevationModel;

const int MAP_PROVINCE_SLOTS = 100;  // province numbers 0..99 (0 = the national outline)

// The base map under every view: ocean, land, coasts, world borders, the
// chosen country with provinces, counties and rivers, shading, graticule,
// and the stencil mask limiting layers to the chosen region. The canvas
// calls its passes directly; it is not in the layer list.
class mGraphicMap : public mGraphicBaseMap {
  public:
    mGraphicMap(mMapTileSystem* tiles, int country);
    explicit mGraphicMap(mMapTileSystem* tiles);  // China (156)
    ~mGraphicMap() override;

    void Draw() override;  // outline pass, over the layers
    void OnProjChange() override;
    void OnDimensionChanged() override;  // as a projection change
    void GenBatchList() override;        // a new drawing context
    std::string name() const override { return "map"; }
    unsigned int getHitTestObject() const override { return list_ocean; }
    void ApplyMask(bool enable, bool force) override;
    bool DrawsImagery() const override;  // a tile set is chosen and loaded

    void DrawShadeMap();            // first pass: ocean, land and shading
    void DrawTerrain();             // the tile layer when one is chosen
    void DrawBoxOutline();          // the 3D box's frame as the eye sees it, in the grid's colour
    void InvalidateTerrainTiles();  // the elevation model's view tiles
    mTiledElevationModel* elevation_model() const { return elevation; }

    void init(int country);
    void SetGeographicRegion(int country);
    void create_batch_list();
    void delete_batch_list();

    // Settings and themes.
    void set_map_graph_param(const tagGraphicMapParam& p);
    const tagGraphicMapParam& get_map_graph_param() const { return param; }
    void SetGridInterval(float lonInterval, float latInterval);  // degrees
    tagMapColor* GetCurrentMapColor();
    tagMapColor* GetMapColorByTheme(int theme);  // 0 Operation, 1 Publish, else Modern
    tagMapColor GetDefaultMapColor(int theme) const;
    void SetCurrentMapColor(tagMapColor& c);
    void SetMapColorByTheme(int theme, tagMapColor& c);
    void CreateMapTileLayer();
    void CreateElevationModel();  // once, with a tile system

    // Overlays.
    void draw_scale(bool show);  // measures the bar (scale_bar_length); draws it when show
    int scale_bar_top(const tagLayoutRect& f);  // device pixels
    // Map scale denominator at the centre of a width x height viewport (pixels); 0 off the map.
    float CalculateMapScale(int dpi, int width, int height) const;
    void draw_cities();
    void draw_lonlat_number();  // graticule numbers every 10 degrees, none over another
    // Labels where the graticule crosses the chart frame (device pixels); flat chart only.
    void DrawLonLatTicks(float left, float top, float right, float bottom) override;
    mScreenBox scale_bar_area() const override;
    void init_southsea();
    // Appends to the inset the lines of `map` inside the region (degrees).
    void create_southsea(const micaps_map& map, float west, float east, float south, float north);
    void draw_chinasouthsea(bool bottomLeft);
    tagLayoutRect frame() const;  // the layout's canvas, else the viewport (pixels)
    // Device pixel to longitude/latitude in the current view; false off the map.
    bool device_to_world(int x, int y, float* lon, float* lat) const;

    bool ready() const { return !world_map.empty(); }  // map1.bin was read
    float vertical_scale() const;  // TerrainVerticalScale when ShowTerrain, else 0
    float seam() const;            // longitude opposite the projection centre

    micaps_map world_map;  // map1.bin
    // map1i.bin: the shorelines and lakes at the intermediate resolution, drawn in the flat chart
    // from kFineCoastMetresPerPixel on; read when first needed, projected again after a change.
    micaps_map world_map_fine;
    micaps_map worldborder_map_fine;  // worldborderi.bin, drawn with the fine shorelines
    static constexpr float kFineCoastMetresPerPixel = 2500;
    micaps_map worldborder_map;                 // worldborder.bin
    micaps_map inset_map;                       // South China Sea inset, device pixels
    micaps_map country_map;                     // map3 of the chosen country
    micaps_map county_map;                      // map4 of the chosen country
    std::vector<micaps_map> world_region_maps;  // map2 per country table row
    const tagMapProvince* province_table;
    int province_count;
    tagGraphicMapParam param;
    tagMapColor colors[3];

    unsigned int list_world, list_ocean, list_shade_land, list_country, list_province, list_county,
        list_river, list_grid;
    // Every country's border in table order, one list: one draw, culled and simplified as a whole.
    unsigned int list_worldborder;
    unsigned int list_world_fine, list_shade_land_fine;  // 0 until recorded
    unsigned int list_worldborder_fine;
    bool worldborder_fine_lists_built;
    unsigned int list_country_shade[MAP_COUNTRY_COUNT];
    unsigned int list_province_outline[MAP_PROVINCE_SLOTS];
    unsigned int list_province_shade[MAP_PROVINCE_SLOTS];
    bool province_lists_built, worldborder_lists_built, worldregion_lists_built, county_list_built;

    int inset_width, inset_height;  // device pixels
    mGraphicMesh land_mesh;
    // Geographic triangulations of the land, kept so that a projection or view
    // change only transforms them: of the raw lines (globe) and of the lines cut
    // at land_cut_seam (box).
    std::vector<mGraphicMeshPatch> land_raw_patches, land_cut_patches;
    float land_cut_seam;
    // Coarser land fills of the globe for small scales, by level (outlines simplified to
    // a tolerance doubling from level to level): the geographic triangulation and the
    // recorded mesh, both made when first wanted.
    static const int kCoarseLandLevels = 4;
    struct CoarseLand {
        std::vector<mGraphicMeshPatch> raw;
        mGraphicMesh mesh;
    };
    CoarseLand coarse_land[kCoarseLandLevels];
    // The same for the globe's province and country meshes (empty until first made).
    std::vector<std::vector<mGraphicMeshPatch>> province_raw_patches, country_raw_patches;
    std::vector<bool> country_raw_patches_made;
    std::vector<mGraphicMesh> province_meshes;  // MAP_PROVINCE_SLOTS
    std::vector<mGraphicMesh> country_meshes;   // MAP_COUNTRY_COUNT
    mGraphicComponent* tile_layer;              // owned; none until a tile layer exists
    mMapTileSystem* tile_system;                // not owned
    mElevationGrid terrain_tile;                // whole-world elevations for draping
    mTiledElevationModel* elevation;            // owned; none without a tile system
    float scale_bar_length;                     // metres

    // Each lazily read file is tried once: a missing file is not looked for every frame.
    bool world_regions_loaded, worldborder_tried, county_tried;
    int shade_land_theme;  // theme whose LandFill the shaded land was recorded in
    bool fine_coast_tried, fine_coast_prepared;
    unsigned int shade_land_fine_color;  // the LandFill the fine land was recorded in

    // Whether this frame draws the fine shorelines (reading and projecting them when first
    // wanted): the flat chart at a large enough scale, with map1i.bin at hand.
    bool use_fine_coast();
    float metres_per_pixel() const;  // at the frame's centre; 0 off the map
    // The coarse land level whose outlines stay within a pixel at this frame's scale,
    // or -1 for the full land mesh (and in every view but the globe).
    int land_detail_level() const;
    static bool draw_coarse_land;  // a benchmark seam: false draws the full mesh at every scale
    mGraphicMesh& land_mesh_for_scale();

    // A graticule number placed for the current view.
    struct tagGraticuleNumber {
        char text[8];
        float lon, lat;
        bool meridian;
        float angle, size;  // of the flat chart's text; the scene text's size
        mScreenBox box;     // device pixels
    };
    std::vector<tagGraticuleNumber> graticule_numbers;
    unsigned int graticule_round = 0;  // the canvas's round of placing; 0: not placed

    // Rows of mMapCities labelled under the current region filter.
    const std::vector<int>& shown_cities();
    std::vector<int> city_rows;
    int city_rows_country = -1, city_rows_province = 0;
    bool city_rows_valid = false;

  private:
    unsigned int record_list(const std::function<void()>& draw);  // 0 when no list could be had
    void replay(unsigned int list, const std::function<void()>& draw);  // drawn directly when 0
    void set_color(unsigned int argb);
    void place_lonlat_numbers();
    bool place_lonlat_number(tagGraticuleNumber& n, mLabelPlacer& placer);
    void draw_lonlat_label(const tagGraticuleNumber& n);
    bool lonlat_scene_point(const tagGraticuleNumber& n, tag_mpoint* p) const;
    void draw_lonlat_outline(const tagGraticuleNumber& n, unsigned int colour);
    void prepare_map(micaps_map& map);
    void build_graticule();
    void init_country();
    void init_county();
    void init_worldborder();
    void init_worldregions();
    void reinit_country();
    void build_land_mesh();
    void record_shade_land();
    void create_chinaprovince_list();
    void create_worldregions_list();
    void create_worldborder_list();
    void record_grid_list();
    void terrain_change(bool scaleChanged);

    void draw_map() { draw_coast(world_map); }
    void draw_shade_map() { draw_shade_land(world_map); }
    void draw_coast(const micaps_map& map);
    void draw_shade_land(const micaps_map& map);
    void replay_fine_coast();       // the outlines, recorded first when needed
    void replay_fine_shade_land();  // the land fill, recorded first when needed
    void delete_fine_coast_lists();
    void draw_worldborder_map(const micaps_map& map, int index);
    void draw_worldborders(const micaps_map& map);  // every country's, in table order
    void replay_fine_worldborders();
    void draw_lines(const micaps_map& map, int kind, int region);  // region -1: any
    void draw_country() { draw_lines(country_map, MAPLINE_NATION, -1); }
    void draw_province() { draw_lines(country_map, MAPLINE_PROVINCE, -1); }
    void draw_river() { draw_lines(country_map, MAPLINE_RIVER, -1); }
    void draw_county() { draw_lines(county_map, MAPLINE_COUNTY, -1); }
    void draw_grid();
    void draw_onechinaprovince(int n);
    void draw_shade_onechinaprovince(int n);
    void draw_shade_onecountry(int row);
    void draw_ocean();
    void draw_box_outline();
    unsigned int province_color(int n, float* alpha) const;
};

#endif
