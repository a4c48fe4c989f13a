/*
 * Reverses 32-bit words by exchanging outer and inner bytes, so data needs no alignment.
 */
#include "data/byteswap.h"

#include <utility>

void byteswap(void* data, unsigned int count) {
    unsigned char* bytes = static_cast<unsigned char*>(data);
    for (unsigned int i = 0; i < count; ++i, bytes += 4) {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
}
