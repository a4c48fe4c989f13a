#pragma once
// Readers of the MICAPS station files; each returns 0 on success and -1 on failure.
#include "data/micaps_station_data.h"

int read_datatype1(const char* path, micaps_data1& surface);
int read_datatype2(const char* path, micaps_data2& upper_air);
int read_datatype3(const char* path, micaps_data3& values);
int read_datatype7(const char* path, micaps_data7& typhoon);
int read_datatype8(const char* path, micaps_data8& forecast);
int read_datatype10(const char* path, tag_micaps_data10& directories);
int read_datatype17(const char* path, micaps_data17& stations);

// Sea-level pressure in hPa of a type-1 three-digit code (tenths of hPa without the
// leading 9 or 10); 9999 stays 9999.
double decode_datatype1_pressure(double code);
