#pragma once
// Contouring of one grid: levels from the settings, optional pre-smoothing, isolines with
// labels and (when asked for) the shaded polygons of the bands, into result.
// True on success, result then replaced; false (with a line on stderr: no isoline, or the
// shading failed, or the levels would cross the grid's cells more often than a
// fixed budget of work allows) leaves it untouched.
#include "analysis/isoline_analysis_param.h"
#include "analysis/tag_isoline_layer.h"
#include "data/micaps_data4.h"

bool do_isoline_analysis(const micaps_data4& grid, tag_isoline_layer& result,
                         const isoline_analysis_param& param);
