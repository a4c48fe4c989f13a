/*
 * Checks one GRIB edition 2 message before a decoder is given it: whether the counts, bit widths
 * and lengths it declares agree with each other and with the octets present. grib2_packing_fault
 * walks the sections, keeps the latest of each needed kind in a Field, and has the field tested at
 * every section 7. The test first counts the points that have values, then goes by packing method.
 * Functions report the first problem as a text, and an empty text means none was found. Sections
 * point into the caller's message, so nothing is copied.
 */
#include "data/gribPacking.h"

#include <cstdint>
#include <cstring>

namespace {

// The first octet is the most significant: 00 00 01 2C gives 300. There is no bounds check, so
// callers test the section size first.
uint64_t big_endian(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The size counts the whole section, including its length and number in the first five octets. A
// section not met yet has a null p, so holds() is false for it.
struct Section {
    const unsigned char* p = nullptr;
    uint64_t size = 0;
    bool holds(uint64_t octets) const { return p && size >= octets; }
};

// The sections one field's values are read from.
struct Field {
    Section grid, packing, bitmap, data;
    Section last_bitmap;  // the latest bitmap given in the message, for indicator 254
};

// MSB-first unsigned integers over a bounded octet array; false once a read passes its end.
class Bits {
  public:
    Bits(const unsigned char* p, uint64_t octets) : data_(p), size_(octets * 8) {}
    // A failed read leaves the position alone and value at 0; a width of 0 succeeds with 0. From
    // the octet 10110100, a read of 3 bits gives 5 and the next of 5 bits gives 20.
    bool read(int width, uint64_t& value) {
        value = 0;
        if (pos_ + uint64_t(width) > size_) return false;
        for (int i = 0; i < width; ++i, ++pos_)
            value = (value << 1) | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1);
        return true;
    }
    // Compares with what is left instead of adding first, so a huge count cannot wrap round.
    bool skip(uint64_t bits) {
        if (bits > size_ - pos_) return false;
        pos_ += bits;
        return true;
    }
    void align() { pos_ = (pos_ + 7) & ~uint64_t(7); }
    uint64_t left() const { return pos_ >= size_ ? 0 : size_ - pos_; }

  private:
    const unsigned char* data_;
    uint64_t size_, pos_ = 0;
};

std::string text(uint64_t n) { return std::to_string(n); }

// The values a field gives (present points), or -1 when its bitmap is predefined.
int64_t present_points(const Field& f, uint64_t points, std::string& fault) {
    // 255 means no bitmap, so all points have values; 0 means the bits follow here; 254 reuses an
    // earlier bitmap. Without a section 6 the indicator is -1 and ends in a fault. A fault also
    // returns 0, so the caller must look at the text before the number.
    const int indicator = f.bitmap.holds(6) ? f.bitmap.p[5] : -1;
    if (indicator == 255) return int64_t(points);
    if (indicator >= 1 && indicator <= 253) return -1;
    const Section& bits = indicator == 254 ? f.last_bitmap : f.bitmap;
    // One bit per point after six octets of head: 10 points need 6 + 2 = 8 octets.
    if (indicator < 0 || !bits.holds(6 + (points + 7) / 8)) {
        fault = indicator == 254 ? "uses an earlier bitmap it does not have"
                                 : "has a bitmap shorter than its " + text(points) + " points";
        return 0;
    }
    uint64_t present = 0;
    for (uint64_t i = 0; i < points / 8; ++i)
        present += uint64_t(__builtin_popcount(bits.p[6 + i]));
    // The points of a last, partly used octet are counted bit by bit from the top, which leaves
    // its padding out.
    for (uint64_t i = points / 8 * 8; i < points; ++i)
        present += (bits.p[6 + (i >> 3)] >> (7 - (i & 7))) & 1;
    return int64_t(present);
}

// Needs a section 7 of at least 5 octets, or the subtraction wraps; field_fault tests that first.
uint64_t data_octets(const Field& f) { return f.data.size - 5; }

// Rounds up to whole octets: 100 values of 12 bits need 150. Spare octets are accepted, and a
// width of 0 needs none.
std::string values_fault(uint64_t values, uint64_t width, uint64_t octets) {
    if ((values * width + 7) / 8 <= octets) return std::string();
    return "packs " + text(values) + " values of " + text(width) + " bits in " + text(octets) +
           " octets";
}

std::string simple_fault(const Field& f, uint64_t values) {
    if (!f.packing.holds(20)) return "has a section 5 too short for simple packing";
    const unsigned width = f.packing.p[19];
    if (width > 64) return "packs values of " + text(width) + " bits";
    return values_fault(values, width, data_octets(f));
}

std::string ieee_fault(const Field& f, uint64_t values) {
    if (!f.packing.holds(12)) return "has a section 5 too short for IEEE packing";
    const unsigned precision = f.packing.p[11];
    if (precision < 1 || precision > 3) return "names IEEE precision " + text(precision);
    // Precision 1, 2 and 3 give 32, 64 and 128 bits.
    return values_fault(values, 16u << precision, data_octets(f));
}

// Complex packing: the group descriptors must fit, their lengths add up to the values, and the
// values of every group fit in what is left.
std::string complex_fault(const Field& f, uint64_t values, bool differenced) {
    const Section& s = f.packing;
    if (!s.holds(differenced ? 49 : 47)) return "has a section 5 too short for complex packing";
    const unsigned ref_bits = s.p[19], width_ref = s.p[35], width_bits = s.p[36];
    const unsigned length_bits = s.p[46], length_step = s.p[41];
    const uint64_t groups = big_endian(s.p + 31, 4), length_ref = big_endian(s.p + 37, 4);
    const uint64_t last_length = big_endian(s.p + 42, 4);
    if (groups == 0) return std::string();
    const unsigned descriptor_bits[3] = {ref_bits, width_bits, length_bits};
    static const char* descriptors[3] = {"references", "widths", "lengths"};
    for (int i = 0; i < 3; ++i)
        if (descriptor_bits[i] > 32)
            return std::string("packs its group ") + descriptors[i] + " in " +
                   text(descriptor_bits[i]) + " bits";
    // This also bounds the loop over the groups below.
    if (groups > values) return "has " + text(groups) + " groups for " + text(values) + " values";
    uint64_t head = 0;
    if (differenced) {
        const unsigned order = s.p[47], extra = s.p[48];
        if (order > 2 || (order == 0 && extra != 0) || extra > 4)
            return "names spatial differencing of order " + text(order) + " with " + text(extra) +
                   " octets";
        // The differencing descriptors are the first values, as many as the order, and the overall
        // minimum: order 2 with 2 octets each takes 6 octets.
        head = uint64_t(order + 1) * extra;
    }
    if (head > data_octets(f)) return "has a section 7 shorter than its descriptors";
    // After these descriptors come the group references, widths, lengths and then the packed
    // values, each part starting on a whole octet. Every cursor is a copy of the one before, moved
    // past one part: 10 references of 11 bits are 110 bits, so 14 octets are skipped.
    Bits refs(f.data.p + 5 + head, data_octets(f) - head);
    const uint64_t ref_octets = (groups * ref_bits + 7) / 8;
    if (!refs.skip(ref_octets * 8)) return "has a section 7 shorter than its group references";
    Bits widths = refs;
    const uint64_t width_octets = (groups * width_bits + 7) / 8;
    Bits lengths = widths;
    if (!lengths.skip(width_octets * 8)) return "has a section 7 shorter than its group widths";
    Bits packed = lengths;
    if (!packed.skip((groups * length_bits + 7) / 8 * 8))
        return "has a section 7 shorter than its group lengths";
    uint64_t total = 0, bits = 0;
    for (uint64_t i = 0; i < groups; ++i) {
        // The results of these reads can be ignored, since the skips above have shown that both
        // parts are complete.
        uint64_t width = 0, scaled = 0;
        widths.read(int(width_bits), width);
        lengths.read(int(length_bits), scaled);
        width += width_ref;
        // The last group's length is stored outright; the others are scaled: reference 5, step 2
        // and stored 3 give 11.
        const uint64_t length = i + 1 < groups ? length_ref + length_step * scaled : last_length;
        if (width > 32) return "has a group of values of " + text(width) + " bits";
        if (length > values) return "has a group of " + text(length) + " values";
        total += length;
        // Leaving early is enough, because the mismatch is reported just below; the total named
        // there is then the sum so far.
        if (total > values) break;
        bits += length * width;
    }
    if (total != values)
        return "has groups of " + text(total) + " values in all for " + text(values) + " values";
    // Groups follow each other without padding, so the bits are rounded up once for all of them.
    if ((bits + 7) / 8 > packed.left() / 8)
        return "packs " + text(bits) + " bits of values in " + text(packed.left() / 8) + " octets";
    return std::string();
}

// The samples of a JPEG 2000 code stream's image header, or -1 when it is in a JP2 box.
int64_t jpeg2000_samples(const unsigned char* p, uint64_t n, std::string& fault) {
    static const unsigned char jp2[4] = {0, 0, 0, 12};
    // A JP2 file opens with a box of length 12; its samples are not counted and the caller lets it
    // pass.
    if (n >= 4 && std::memcmp(p, jp2, 4) == 0) return -1;
    // A bare code stream must open with its start marker and the size marker; 45 octets reach the
    // last one read below, p[44].
    if (n < 45 || p[0] != 0xff || p[1] != 0x4f || p[2] != 0xff || p[3] != 0x51) {
        fault = "holds no JPEG 2000 image header";
        return 0;
    }
    const uint64_t x = big_endian(p + 8, 4), y = big_endian(p + 12, 4);
    const uint64_t x0 = big_endian(p + 16, 4), y0 = big_endian(p + 20, 4);
    const unsigned components = unsigned(big_endian(p + 40, 2)), xr = p[43], yr = p[44];
    if (components != 1 || x <= x0 || y <= y0 || xr == 0 || yr == 0) {
        fault = "holds a JPEG 2000 image that is not one grey picture";
        return 0;
    }
    // Each side is divided by its sampling step and rounded up: a width of 721 with step 2 gives
    // 361 samples.
    return int64_t(((x - x0 + xr - 1) / xr) * ((y - y0 + yr - 1) / yr));
}

std::string jpeg2000_fault(const Field& f, uint64_t values) {
    if (!f.packing.holds(20)) return "has a section 5 too short for JPEG 2000 packing";
    // With a width of 0 all values equal the reference value, so no image is looked for.
    if (f.packing.p[19] == 0) return std::string();
    std::string fault;
    const int64_t samples = jpeg2000_samples(f.data.p + 5, data_octets(f), fault);
    if (!fault.empty() || samples < 0 || uint64_t(samples) == values) return fault;
    return "holds a JPEG 2000 image of " + text(uint64_t(samples)) + " samples for " +
           text(values) + " values";
}

// Whether the PNG's chunks after its signature fill the octets given, the last its end:
// ecCodes hands libpng no more than that and ends the process when it asks for more.
bool png_chunks_fit(const unsigned char* p, uint64_t n) {
    // Starts past the 8-octet signature. A chunk takes 12 octets besides its data, so a header
    // chunk with 13 octets of data puts the next one at 33.
    uint64_t at = 8;
    while (at + 12 <= n) {
        const uint64_t length = big_endian(p + at, 4);
        if (length > n - at - 12) return false;
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;
}

std::string png_fault(const Field& f, uint64_t values) {
    if (!f.packing.holds(20)) return "has a section 5 too short for PNG packing";
    const unsigned width = f.packing.p[19];
    if (width == 0) return std::string();
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const unsigned char* p = f.data.p + 5;
    if (data_octets(f) < 26 || std::memcmp(p, signature, 8) != 0 ||
        std::memcmp(p + 12, "IHDR", 4) != 0)
        return "holds no PNG image header";
    const uint64_t pixels = big_endian(p + 16, 4) * big_endian(p + 20, 4);
    // Samples per pixel by PNG colour type. Types 1 and 5 do not exist; their 0 makes the pixel
    // size 0, which fails the last test here.
    static const unsigned channels[7] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned colour = p[25];
    const unsigned pixel_bits = colour < 7 ? p[24] * channels[colour] : 0;
    if (!png_chunks_fit(p, data_octets(f))) return "holds a PNG image cut short";
    if (pixels != values)
        return "holds a PNG image of " + text(pixels) + " pixels for " + text(values) + " values";
    // Values fill whole octets: 12-bit values need 16-bit pixels, and 24-bit values fit RGB with 8
    // bits a sample.
    if (pixel_bits != (width + 7) / 8 * 8)
        return "holds PNG pixels of " + text(pixel_bits) + " bits for values of " + text(width);
    return std::string();
}

// CCSDS packing: libaec is given the block size and reference sample interval as they stand,
// and corrupts memory on a block of 0 samples or an interval of 0.
std::string ccsds_fault(const Field& f) {
    if (!f.packing.holds(25)) return "has a section 5 too short for CCSDS packing";
    const unsigned width = f.packing.p[19], block = f.packing.p[22];
    const unsigned interval = unsigned(big_endian(f.packing.p + 23, 2));
    if (width == 0) return std::string();
    if (width > 32 || (block != 8 && block != 16 && block != 32 && block != 64) || interval == 0 ||
        interval > 4096)
        return "names CCSDS packing of " + text(width) + " bits in blocks of " + text(block) +
               " samples every " + text(interval) + " blocks";
    return std::string();
}

std::string field_fault(const Field& f) {
    // Must come first: the reads below and data_octets rely on these minimum sizes.
    if (!f.grid.holds(10) || !f.packing.holds(11) || !f.data.holds(5))
        return "has a field without sections 3, 5 and 7";
    const uint64_t points = big_endian(f.grid.p + 6, 4), values = big_endian(f.packing.p + 5, 4);
    std::string fault;
    const int64_t present = present_points(f, points, fault);
    if (!fault.empty()) return fault;
    const unsigned packing = unsigned(big_endian(f.packing.p + 9, 2));
    const bool checked = packing == 0 || packing == 2 || packing == 3 || packing == 4 ||
                         packing == 40 || packing == 40000 || packing == 41 || packing == 42;
    if (!checked) return std::string();
    // A predefined bitmap gives -1, so the count cannot be compared, but the tests of the packing
    // itself still run.
    if (present >= 0 && uint64_t(present) != values)
        return "counts " + text(values) + " values in section 5 for " + text(uint64_t(present)) +
               " points with values";
    switch (packing) {
        case 0: return simple_fault(f, values);
        case 2:
        case 3: return complex_fault(f, values, packing == 3);
        case 4: return ieee_fault(f, values);
        case 41: return png_fault(f, values);
        case 42: return ccsds_fault(f);
        default: return jpeg2000_fault(f, values);
    }
}

}  // namespace

std::string grib2_packing_fault(const unsigned char* message, size_t size) {
    // 16 octets of section 0 and 4 of end marker are the least a message can have. Another edition
    // returns an empty text unchecked.
    if (!message || size < 16 + 4 || message[7] != 2) return std::string();
    Field field;
    for (uint64_t at = 16; at + 5 <= size - 4;) {
        Section s;
        s.p = message + at;
        s.size = big_endian(s.p, 4);
        // A length under 5 could not even cover its own header, and 0 would keep the loop on the
        // same spot for ever.
        if (s.size < 5 || s.size > size - 4 - at) return "has a section that runs past its end";
        switch (s.p[4]) {
            case 3: field.grid = s; break;
            case 5: field.packing = s; break;
            case 6:
                field.bitmap = s;
                // Kept apart from field.bitmap, so that a later indicator 254 still finds the bits
                // after sections 6 that carry none.
                if (s.holds(6) && s.p[5] == 0) field.last_bitmap = s;
                break;
            // Section 7 completes a field. The Field is not cleared afterwards, so a following
            // field that repeats only some sections is checked with the earlier grid or packing.
            case 7: {
                field.data = s;
                std::string fault = field_fault(field);
                if (!fault.empty()) return fault;
                break;
            }
            default: break;
        }
        at += s.size;
    }
    return std::string();
}
