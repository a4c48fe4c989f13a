// MICAPS type-5 sounding files: reader and writer. 0 on success, -1 on
// failure with one line on stderr.
#ifndef TALVIX_DATA_MICAPS_DATATYPE5_H
#define TALVIX_DATA_MICAPS_DATATYPE5_H

#include "data/tag_micaps_data5.h"

int read_datatype5(const char* path, tag_micaps_data5& soundings);
int write_datatype5(const char* path, const tag_micaps_data5& soundings);
int read_data_tlogp(const char* path, tag_micaps_data5& soundings);
int write_data_tlogp(const char* path, const tag_micaps_data5& soundings);

#endif
