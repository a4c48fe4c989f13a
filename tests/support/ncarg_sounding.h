// The text soundings of Debian's libncarg-data turned into type-5 records.
#ifndef TALVIX_TESTS_SUPPORT_NCARG_SOUNDING_H
#define TALVIX_TESTS_SUPPORT_NCARG_SOUNDING_H

#include "data/tag_micaps_data5.h"

// sounding_testdata.asc (1008 to 20 hPa with the mandatory levels, no wind),
// with the winds of sounding_ATS.asc laid on it by height above the ground
// when with_winds is set. Heights are the file's metres, or decametres as
// type-5 files store them when in_decametres is set. False when the files
// are missing.
bool ncarg_test_sounding(tag_micaps_data5& soundings, bool with_winds, bool in_decametres = false);

#endif
