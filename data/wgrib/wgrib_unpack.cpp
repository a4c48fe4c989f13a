// Simple packing of the binary data section.
#include "data/wgrib/wgrib.h"

#include <stdint.h>

namespace {

// Reads consecutive big-endian fields of a fixed width from a bit stream.
class BitReader {
  public:
    // The width must be 1 to 32. The reader does not know where the data ends: the caller limits
    // the number of next() calls.
    BitReader(const unsigned char* data, int width) : data_(data), width_(width) {}
    uint32_t next() {
        // Width 12 over the bytes AB CD EF gives ABC, with D held back, then DEF.
        while (held_ < width_) {
            acc_ = (acc_ << 8) | *data_++;
            held_ += 8;
        }
        held_ -= width_;
        uint64_t mask = (width_ == 64) ? ~0ull : ((1ull << width_) - 1);
        return uint32_t((acc_ >> held_) & mask);
    }

  private:
    const unsigned char* data_;
    int width_;
    uint64_t acc_ = 0;
    int held_ = 0;
};

bool bit_set(const unsigned char* bitmap, long i) { return (bitmap[i >> 3] >> (7 - (i & 7))) & 1; }

}  // namespace

void BDS_unpack(float* flt, unsigned char* bds, unsigned char* bitmap, int n_bits, int n,
                double ref, double scale) {
    if (!flt || !bds || n <= 0) return;
    const bool spectral = (bds[3] & 0x80) != 0;
    const bool second_order = (bds[3] & 0x40) != 0;
    // Counted with the width in bds[10], so n_bits must be the same.
    long available = BDS_NValues(bds);
    if (second_order || n_bits < 0 || n_bits > 32) {
        for (int i = 0; i < n; ++i) flt[i] = float(WGRIB_UNDEFINED);
        return;
    }
    long taken = 0;
    const unsigned char* packed = bds + (spectral ? 15 : 11);
    BitReader reader(packed, n_bits > 0 ? n_bits : 1);
    for (int i = 0; i < n; ++i) {
        // A masked point has no packed value, so neither the reader nor taken moves.
        if (bitmap && !bit_set(bitmap, i)) {
            flt[i] = float(WGRIB_UNDEFINED);
            continue;
        }
        // The first spectral coefficient is stored as an IBM float ahead of the packed ones and
        // takes no ref or scale.
        if (spectral && taken == 0) {
            flt[i] = float(ibm2flt(bds + 11));
            ++taken;
            continue;
        }
        if (n_bits == 0) {
            flt[i] = float(ref);
            continue;
        }
        // When the bitmap or n asks for more values than the section holds, the rest become
        // undefined instead of being read past its end.
        if (taken >= available) {
            flt[i] = float(WGRIB_UNDEFINED);
            continue;
        }
        flt[i] = float(ref + scale * double(reader.next()));
        ++taken;
    }
}
