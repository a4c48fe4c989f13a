#pragma once
// The readers the GRIB opener tries in turn (the ecCodes reader, then the edition-1 reader,
// then the edition-2 reader); the first that fills the model wins. Each starts from an empty
// model, so a reader that gives up part-way leaves nothing for the next. Tests change the list.
#include <functional>
#include <vector>

class UniversalModel;

// 0 when the file was read into the model.
using grib_reader = std::function<int(const char* path, UniversalModel& model)>;

std::vector<grib_reader>& grib_reader_chain();
void reset_grib_reader_chain();
