#pragma once
// Exports one grid as a GrADS data set: the descriptor at path, its data file (path cut at
// ".ctl" + ".dat") and a GrADS script (+ ".gs") that draws it. 0 on success, -1 on failure.
#include "data/micaps_data11.h"
#include "data/micaps_data4.h"

int convert_datatype4_gxgrid(const char* path, const micaps_data4& grid);
int convert_datatype11_gxgrid(const char* path, const micaps_data11& grid);
