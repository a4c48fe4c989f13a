#ifndef TESTS_APP_AWX_FILE_SUPPORT_H
#define TESTS_APP_AWX_FILE_SUPPORT_H

#include "support/binary_writer.h"

// A 4 x 2 infrared AWX image over 100..110 E, 20..30 N on a longitude/latitude grid.
BinaryWriter awx_test_image();

#endif
