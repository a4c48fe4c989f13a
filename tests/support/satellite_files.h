#ifndef TESTS_SUPPORT_SATELLITE_FILES_H
#define TESTS_SUPPORT_SATELLITE_FILES_H

#include <vector>

#include "support/binary_writer.h"

// A GPF file of width x height pixels over 55..70 N, 10..140 E; channel j has code codes[j]
// (1 to 4: two-byte infrared counts). `declared`: the channel count the header gives (-1: the
// real one).
BinaryWriter gpf_file(const std::vector<int>& codes, int width, int height, int declared = -1);

// A radar mosaic of rows x columns cells over 20..40 N, 100..130 E: a full raster, or runs.
// `length`: the data length the header gives (-1: the real one).
BinaryWriter radar_file(bool runs, int rows, int columns, int divisor, const std::vector<int>& body,
                        int length = -1);

#endif
