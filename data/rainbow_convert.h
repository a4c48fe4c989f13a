#pragma once
// Conversions between rainbow type-1 records, UniversalModel datasets and grid lists.
#include <vector>

#include "data/UniversalModel.h"
#include "data/rainbow_data1.h"

// Every grid of the model must hold its values. 0; -1 for an empty model, elements whose
// times, levels or grid sizes differ from what one record can hold, or no memory.
int convert_universalmodel_rainbow1(const UniversalModel& model, rainbow_data1& grids);
// 0; -1 for a record without variables, values that do not match the header, or no memory.
int convert_rainbow1_universalmodel(const rainbow_data1& grids, UniversalModel& model);
// Packs grids of one geometry (ordered by forecast hour, then level) into one record: 0; -1
// for an empty list, a grid count or size that does not match the variables, or no memory.
int convert_datatype4_rainbow1(const std::vector<micaps_data4>& grids,
                               const std::vector<rainbow_data1_variable>& variables,
                               const std::vector<int>& times, const std::vector<double>& levels,
                               rainbow_data1& out);
