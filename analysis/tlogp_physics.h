// Sounding physics: per-level values, characteristic levels and the index
// table of each station of a type-5 sounding set.
#ifndef TALVIX_ANALYSIS_TLOGP_PHYSICS_H
#define TALVIX_ANALYSIS_TLOGP_PHYSICS_H

#include <cstdint>
#include <vector>

#include "analysis/tag_physics_index.h"
#include "analysis/tag_physics_layer.h"
#include "data/tag_micaps_data5.h"

struct tag_physics_station {
    int32_t id;
    int32_t layer_count;                    // entries of layers
    std::vector<tag_physics_layer> layers;  // the sounding's levels; empty until computed
    bool computed;                          // set once by compute_tlogp_physics
    tag_physics_layer lcl, ccl, lfc, el;    // p and t (lfc, el also td); valid stays false
    tag_physics_layer level_0, level_m10, level_m20,
        level_m30;  // p and z of 0, -10, -20, -30 deg C
    double p_at_100, p_at_200, p_at_300, p_at_600,
        p_at_900;  // hPa at those heights; 0 before, 9999 none
    tag_physics_index index;
};

void init_physics_station(tag_physics_station& station);
// One record per station of soundings; computes every one (id 0) or only the one with that id.
void create_tlogp_physics(const tag_micaps_data5& soundings,
                          std::vector<tag_physics_station>& stations, int32_t id);
void compute_tlogp_physics(const tag_tlogp_station& sounding,
                           tag_physics_station& station);  // once
void fill_physics_layer(tag_physics_layer& level, const tag_tlogp_observe& observed);
// The index table ("%9s %12.4f" a line); null path: standard output. 0, or -1.
int write_physics_station(const char* path, const tag_physics_station& station);

#endif
