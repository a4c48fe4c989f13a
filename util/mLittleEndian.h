#ifndef TALVIX_UTIL_MLITTLEENDIAN_H
#define TALVIX_UTIL_MLITTLEENDIAN_H

#include <cstdint>

// Four-byte little-endian integers of the binary files, whatever the host order.
int32_t mGetInt32LE(const unsigned char* p);    // from p[0..3]
void mPutInt32LE(unsigned char* p, int32_t v);  // into p[0..3]

#endif
