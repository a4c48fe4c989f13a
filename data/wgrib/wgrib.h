// GRIB edition 1 decoding library: finds, reads and unpacks GRIB1 messages.
// A plain C interface, so C and C++ readers can share it.
#ifndef TALVIX_WGRIB_H
#define TALVIX_WGRIB_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// Set by seek_grib for an ECMWF "large" message (length above 2^23 octets,
// stored in units of 120): the real BDS length is then in len_ec_bds.
extern int ec_large_grib;
extern long len_ec_bds;

// Missing value written by BDS_unpack where the bitmap marks a point absent.
#define WGRIB_UNDEFINED 9.999e20

// Searches the file from *pos, reading buf_len octets at a time, for the next
// edition 1 message (edition 2 messages are passed over). Returns a non-null
// pointer into buffer and sets *pos (offset of "GRIB") and *len_grib (octets),
// or returns null when no further message exists.
unsigned char* seek_grib(FILE* file, long* pos, long* len_grib, unsigned char* buffer,
                         unsigned int buf_len);

// Reads len_grib octets at pos into buffer; non-zero on success.
int read_grib(FILE* file, long pos, long len_grib, unsigned char* buffer);

// Columns, rows and number of points of the grid described by gds; nx is -1
// for a grid with a varying number of points per row. Returns 0.
int GDS_grid(unsigned char* gds, unsigned char* bds, int* nx, int* ny, long* nxny);

// Number of values packed in the binary data section.
int BDS_NValues(unsigned char* bds);

// Unpacks n points into flt: value = ref + scale * packed. With a bitmap
// (the BMS from its octet 7) absent points become WGRIB_UNDEFINED. Never
// reads beyond the values the section holds: points it lacks are undefined.
void BDS_unpack(float* flt, unsigned char* bds, unsigned char* bitmap, int n_bits, int n,
                double ref, double scale);

// IBM single-precision float at ibm (4 octets).
double ibm2flt(unsigned char* ibm);

// x raised to an integer power.
double int_power(double x, int y);

// Number of points of the first n that the bitmap marks absent.
int missing_points(unsigned char* bitmap, int n);

// Short name and description (with units) of the message's parameter, from
// the built-in tables or the user table named by the environment variable
// GRIBTAB. Unknown parameters are named "var<code>". The returned text stays
// valid until the next call.
char* k5toa(unsigned char* pds);
char* k5_comments(unsigned char* pds);

#ifdef __cplusplus
}
#endif

#endif
