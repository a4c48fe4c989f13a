#pragma once
// Reference and verification times of a field and their text.

namespace grib2 {

int reftime(unsigned char** sec, int* year, int* month, int* day, int* hour, int* minute,
            int* second);
// 0, or non-zero when the time unit is undefined.
int verftime(unsigned char** sec, int* year, int* month, int* day, int* hour, int* minute,
             int* second);
// Year (two octets), month, day, hour, minute, second from seven octets.
void get_time(const unsigned char* p, int* year, int* month, int* day, int* hour, int* minute,
              int* second);
// Adds amount in the unit of code table 4.4; 0, or 1 for an undefined unit (time unchanged).
int add_time(int* year, int* month, int* day, int* hour, int* minute, int* second, int amount,
             int unit);
// Writes "d=YYYYMMDDHH" (mode >= 0); returns 0.
int f_t(int mode, unsigned char** sec, float* data, unsigned ndata, char* inv_out, void** local);

}  // namespace grib2
