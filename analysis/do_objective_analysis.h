#pragma once
// Objective analysis of the station values of one element onto a longitude-latitude grid,
// optionally from a model forecast as first guess, handed straight on to the isoline analysis.
#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "analysis/tag_isoline_layer.h"
#include "data/micaps_data4.h"
#include "data/micaps_station_data.h"

// file: the station data file (only to find the model file); level: hPa, 2000 at the surface;
// kind: the physics element id (0 sea-level pressure, 1 height, 2 temperature, ...). For kinds 0
// and 1 each station's altitude number packs its wind as direction + 10000 * speed.
// True when the isolines were traced; ia is completed and grid filled whenever a grid was made.
bool do_objective_analysis(const char* file, const micaps_data3& stations, int level, int kind,
                           const obj_analysis_param& oa, isoline_analysis_param& ia,
                           micaps_data4& grid, tag_isoline_layer& isolines);
