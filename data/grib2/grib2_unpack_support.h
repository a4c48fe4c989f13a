#pragma once
// Shared pieces of the unpackers: simple-packing parameters, bitmap, bit reader.
#include <cstdint>

namespace grib2 {

struct SimpleParams {
    double ref;          // R
    double two_e;        // 2^E
    double ten_minus_d;  // 10^-D
    int width;           // B
};

// Reads R, E, D, B (section 5 must hold 20 octets); false when too short.
bool read_simple_params(unsigned char** sec, SimpleParams* params);

// Bitmap of the field: indicator, bits (null for 255) and present count. False (reported)
// for an unknown indicator or a bitmap shorter than n bits.
struct FieldBitmap {
    int indicator;
    const unsigned char* bits;
    uint64_t present;
};
bool read_bitmap(unsigned char** sec, uint64_t n, FieldBitmap* bitmap);

// values[first..n) hold the present points' values in order; spreads them to their points
// (bits: the field's bitmap), absent points getting UNDEFINED.
void expand_bitmap_in_place(float* values, uint64_t n, const unsigned char* bits, uint64_t first);

// Every present point gets value, absent points UNDEFINED.
void spread_constant(float* values, uint64_t n, const FieldBitmap& bitmap, float value);

inline bool bit_set(const unsigned char* bits, uint64_t i) {
    return bits[i >> 3] & (0x80 >> (i & 7));
}

// Parameters and bitmap of a simple-packed field, with a field of one value
// (width 0) spread at once. 1 on failure (reported, naming the packing), 0 when
// the values are complete, -1 when the packed octets are still to be read.
int start_simple_field(const char* packing, unsigned char** sec, float* values, uint64_t n,
                       SimpleParams* params, FieldBitmap* bitmap);

// Octets of the data section after its 5-octet header, and their count.
const unsigned char* data_octets(unsigned char** sec, uint64_t* count);

// MSB-first reader over a bounded octet array; reads past the end give zeros and set overrun.
class BitReader {
  public:
    BitReader(const unsigned char* p, uint64_t octets) : data(p), size_bits(octets * 8) {}
    uint32_t read(int width);  // width 0..32
    void align() { pos = (pos + 7) & ~uint64_t(7); }
    uint64_t position() const { return pos; }
    uint64_t remaining() const { return pos >= size_bits ? 0 : size_bits - pos; }
    bool overrun = false;

  private:
    const unsigned char* data;
    uint64_t size_bits;
    uint64_t pos = 0;
};

}  // namespace grib2
