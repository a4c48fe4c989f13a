#ifndef TESTS_APP_AWX_FILE_SUPPORT_H
#define TESTS_APP_AWX_FILE_SUPPORT_H

#include "support/binary_writer.h"

// A 4 x 2 infrared AWX image over 100..110 E, 20..30 N on a longitude/latitude grid.
BinaryWriter awx_test_image();
// An 8 x 6 cloud-top temperature grid (180..274 K) over 90..120 E, 20..40 N.
BinaryWriter awx_test_grid();
// Six cloud-motion winds at 250, 500 and 850 hPa over east China.
BinaryWriter awx_test_winds();

#endif
