#pragma once
// GrADS data sets (a descriptor and raw binary data) as a UniversalModel of source kind 109.
// Deferred grids keep a locator in their contour fields: data-file index (first contour
// value), byte offset (contour interval) and element id (last contour value).
#include "data/UniversalModel.h"
#include "data/grads_descriptor.h"

// 0; -1 the descriptor cannot be parsed or describes what is not supported; else read_binary's
// code.
int read_grads(const char* path, UniversalModel& model, bool deferred);
// 0; 1 a data file cannot be opened; 2 no memory; 4 a short read or a data file too small.
int read_binary(tagGRADS_DESCRIPTOR* descriptor, UniversalModel& model, bool deferred);
// Loads one indexed field into grid: 0; -1 descriptor; 1 file; 2 memory; 4 seek or short read.
int read_grads_direct(const char* path, long file_index, long long offset, int element_id,
                      micaps_data4* grid);
// The missing-value test of GrADS data: true for a value that is data.
bool grads_value_is_valid(float value, float undef);
