// Small soundings for the sounding-analysis tests.
#ifndef TALVIX_TESTS_ANALYSIS_TLOGP_SUPPORT_H
#define TALVIX_TESTS_ANALYSIS_TLOGP_SUPPORT_H

#include <vector>

#include "analysis/tag_physics_layer.h"
#include "data/tag_micaps_data5.h"

// Levels {p, z, t, td, wind direction, wind speed}; 9999 for missing.
std::vector<tag_physics_layer> make_levels(const std::vector<tag_tlogp_observe>& levels);

// A conditionally unstable summer sounding with mandatory levels and winds.
std::vector<tag_tlogp_observe> summer_sounding();

#endif
