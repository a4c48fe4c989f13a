// Message search, reading and section geometry of GRIB edition 1.
#include "data/wgrib/wgrib.h"

#include <string.h>

// seek_grib clears this and len_ec_bds on each search and BDS_NValues reads them, so count or
// unpack a message before seeking the next one.
int ec_large_grib = 0;
long len_ec_bds = 0;

namespace {

unsigned uint2(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
unsigned uint3(const unsigned char* p) {
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
}

unsigned long long uint8(const unsigned char* p) {
    unsigned long long v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

bool read_at(FILE* file, long pos, unsigned char* out, size_t n) {
    if (fseek(file, pos, SEEK_SET) != 0) return false;
    return fread(out, 1, n, file) == n;
}

// An ECMWF large message stores its length / 120 with the top bit set; the
// BDS length field then holds the padding (below 120), from which the real lengths
// follow. A message of 8 to 16 MB sets the top bit of its plain length instead.
bool resolve_large_message(FILE* file, long pos, long stored, long* len_grib) {
    unsigned char head[3];
    if (!read_at(file, pos + 8, head, 3)) return false;
    long pds_len = uint3(head);
    unsigned char flags;
    if (!read_at(file, pos + 8 + 7, &flags, 1)) return false;
    long offset = 8 + pds_len;
    // Bit 0x80 announces a grid section and bit 0x40 a bitmap section. Each length moves offset
    // on, so it ends at the start of the binary data section.
    if (flags & 0x80) {
        if (!read_at(file, pos + offset, head, 3)) return false;
        offset += uint3(head);
    }
    if (flags & 0x40) {
        if (!read_at(file, pos + offset, head, 3)) return false;
        offset += uint3(head);
    }
    if (!read_at(file, pos + offset, head, 3)) return false;
    long padding = uint3(head);
    // Real padding is below 120, so a larger value is a true section length and stored, top bit
    // included, is the plain message length.
    if (padding >= 120) {
        *len_grib = stored;
        return true;
    }
    // With stored = 0x800000 + 100000 and padding 50 the message has 12000000 - 50 + 4 = 11999954
    // bytes; with offset 68, len_ec_bds becomes 11999882.
    long real = 120 * (stored & 0x7fffff) - padding + 4;
    if (real <= offset + 4) return false;
    *len_grib = real;
    len_ec_bds = real - offset - 4;
    ec_large_grib = 1;
    return true;
}

}  // namespace

// Scans the file window by window from *pos for an edition 1 message. On success *pos and
// *len_grib describe it and the result points into buffer, which may hold just its beginning;
// read_grib fetches the whole. On failure both stay unchanged and the result is null.
unsigned char* seek_grib(FILE* file, long* pos, long* len_grib, unsigned char* buffer,
                         unsigned int buf_len) {
    if (!file || !pos || !len_grib || !buffer || buf_len < 16) return nullptr;
    ec_large_grib = 0;
    len_ec_bds = 0;
    long at = *pos;
    for (;;) {
        if (fseek(file, at, SEEK_SET) != 0) return nullptr;
        size_t n = fread(buffer, 1, buf_len, file);
        if (n < 8) return nullptr;
        size_t i = 0;
        bool moved = false;
        for (; i + 4 <= n; ++i) {
            if (buffer[i] != 'G' || buffer[i + 1] != 'R' || buffer[i + 2] != 'I' ||
                buffer[i + 3] != 'B')
                continue;
            // Sixteen bytes are wanted because edition 2 keeps its length in bytes 8 to 15. At the
            // end of the file eight are enough for edition 1.
            if (i + 16 > n) {
                // The indicator straddles the window: read again from here.
                if (i == 0 || n < buf_len) {
                    if (i + 8 > n) return nullptr;
                } else {
                    at += long(i);
                    moved = true;
                    break;
                }
            }
            int edition = buffer[i + 7];
            if (edition == 1) {
                long len = long(uint3(buffer + i + 4));
                long start = at + long(i);
                if (len & 0x800000) {
                    if (!resolve_large_message(file, start, len, &len)) continue;
                }
                // Indicator 8, shortest product section 28 and end mark 4 bytes: below 40 this
                // cannot be a message, so the scan goes on.
                if (len < 8 + 28 + 4) continue;
                *pos = start;
                *len_grib = len;
                // Leave the file where the caller expects to read from.
                fseek(file, start, SEEK_SET);
                return buffer + i;
            }
            if (edition == 2 && i + 16 <= n) {
                unsigned long long len = uint8(buffer + i + 8);
                if (len >= 16 && len < (1ull << 40)) {
                    // Jumps over the whole edition 2 message, so that the letters GRIB inside its
                    // packed data are not taken for a header.
                    at += long(i) + long(len);
                    moved = true;
                    break;
                }
            }
        }
        if (moved) continue;
        if (n < buf_len) return nullptr;
        at += long(n) - 3;  // keep an overlap for a "GRIB" cut by the window
    }
}

// All or nothing: buffer must have room for len_grib bytes, and a short read returns 0 though part
// of it may have been written.
int read_grib(FILE* file, long pos, long len_grib, unsigned char* buffer) {
    if (!file || !buffer || len_grib <= 0 || pos < 0) return 0;
    if (fseek(file, pos, SEEK_SET) != 0) return 0;
    return fread(buffer, 1, size_t(len_grib), file) == size_t(len_grib) ? 1 : 0;
}

int GDS_grid(unsigned char* gds, unsigned char* bds, int* nx, int* ny, long* nxny) {
    *nx = *ny = -1;
    *nxny = 0;
    if (!gds) return 0;
    long gds_len = uint3(gds);
    int type = gds[5];
    if (type == 50 || type == 60 || type == 70 || type == 80) {
        // Spherical harmonics: a column of (J+1)(J+2) real coefficients.
        long j = uint2(gds + 6);
        *nx = int((j + 1) * (j + 2));
        *ny = 1;
        *nxny = *nx;
        return 0;
    }
    unsigned ni = uint2(gds + 6);
    unsigned nj = uint2(gds + 8);
    if (ni != 0xffff && nj != 0xffff) {
        *nx = int(ni);
        *ny = int(nj);
        *nxny = long(ni) * long(nj);
        return 0;
    }
    // Reduced grid: a list of points per row (or per column) after the
    // vertical coordinate parameters.
    int nv = gds[3];
    int pv = gds[4];
    // pl is a 1-based octet number: with nv = 60 and pv = 33 the row list starts at 33 + 240 =
    // 273, which is index 272.
    long pl = (nv == 0 || nv == 255) ? pv : pv + 4L * nv;
    long rows = (ni == 0xffff) ? nj : ni;
    *ny = int(rows);
    if (pl < 1 || pl == 255) pl = 33;
    long total = 0;
    for (long r = 0; r < rows; ++r) {
        long at = pl - 1 + 2 * r;
        if (at + 2 > gds_len) break;
        total += uint2(gds + at);
    }
    *nxny = total;
    (void)bds;
    return 0;
}

// Counts the values the section has room for: length 32, 8 unused bits and 16 bits a value give
// (21 * 8 - 8) / 16 = 10. A constant field has 0 bits and returns 0, though its points do have a
// value.
int BDS_NValues(unsigned char* bds) {
    if (!bds) return 0;
    long len = ec_large_grib ? len_ec_bds : long(uint3(bds));
    int bits = bds[10];
    if (bits == 0) return 0;
    int unused = bds[3] & 0x0f;
    long start = (bds[3] & 0x80) ? 15 : 11;
    long payload = (len - start) * 8 - unused;
    if (payload <= 0) return 0;
    long n = payload / bits;
    if (bds[3] & 0x80) n += 1;  // the first coefficient is an IBM float
    return int(n);
}

// The value is mantissa / 2^24 * 16^(exponent - 64): the bytes 42 64 00 00 (hex) give 0.390625 *
// 256 = 100.
double ibm2flt(unsigned char* ibm) {
    long mant = (long(ibm[1]) << 16) | (long(ibm[2]) << 8) | ibm[3];
    if (mant == 0) return 0.0;
    int positive = (ibm[0] & 0x80) == 0;
    int power = int(ibm[0] & 0x7f) - 64;
    double value = double(mant) / 16777216.0;  // 2^24
    value *= int_power(16.0, power);
    return positive ? value : -value;
}

// Squares base once per bit of the exponent: y = 5 multiplies x by x^4. A negative y takes one
// reciprocal at the end.
double int_power(double x, int y) {
    double value = 1.0;
    bool invert = y < 0;
    unsigned long e = invert ? (unsigned long)(-(long)y) : (unsigned long)y;
    double base = x;
    while (e) {
        if (e & 1) value *= base;
        base *= base;
        e >>= 1;
    }
    return invert ? 1.0 / value : value;
}

int missing_points(unsigned char* bitmap, int n) {
    if (!bitmap || n <= 0) return 0;
    int present = 0;
    int full = n / 8;
    for (int i = 0; i < full; ++i) present += __builtin_popcount(bitmap[i]);
    int rest = n % 8;
    // With n = 10 only two bits of the last byte are points; shifting right by 6 drops the filler.
    if (rest) present += __builtin_popcount(bitmap[full] >> (8 - rest));
    return n - present;
}
