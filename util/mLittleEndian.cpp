/*
 * Builds and splits 32-bit integers byte by byte with unsigned shifts, so neither alignment nor
 * the sign bit matters.
 */
#include "util/mLittleEndian.h"

int32_t mGetInt32LE(const unsigned char* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

void mPutInt32LE(unsigned char* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
