// Plain images (grey or colour samples, no palette, not interlaced) are read here: chunks
// checked against their CRCs, the image data inflated with libdeflate (which checks the
// stream's Adler-32) and the rows unfiltered. Anything else, and any stream this reading
// refuses, goes through libpng, so that every stream gets libpng's answer.
#include "data/grib2/grib2_png_image.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace grib2 {

namespace {

struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void png_read(png_structp png, png_bytep out, png_size_t length) {
    PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "truncated");
    memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

void png_quiet(png_structp, png_const_charp) {}

void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

int decode_with_libpng(const unsigned char* data, size_t size, uint64_t max_pixels,
                       PngImage* image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return -1;
    }
    PngSource src = {data, size, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return -2;
    }
    png_set_read_fn(png, &src, png_read);
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    image->bits_per_sample = png_get_bit_depth(png, info) * png_get_channels(png, info);
    if (uint64_t(image->width) * image->height > max_pixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return -4;
    }
    image->row_bytes = png_get_rowbytes(png, info);
    image->pixels.resize(image->row_bytes * image->height);
    rows.resize(image->height);
    for (unsigned i = 0; i < image->height; i++)
        rows[i] = image->pixels.data() + i * image->row_bytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Samples per pixel of the colour types read here (grey, RGB, grey and alpha, RGBA); 0 else.
int channels_of(int colour_type) {
    switch (colour_type) {
        case 0: return 1;
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

const int kNotTaken = 1;  // the stream is left to libpng

// Paeth for pixels of B octets, the left and upper-left octets kept in registers (zero
// before the first pixel, where the rule then takes the octet above).
template <size_t B>
void unpaeth(const unsigned char* in, const unsigned char* prior, size_t n, unsigned char* out) {
    int a[B] = {}, c[B] = {};
    for (size_t i = 0; i + B <= n; i += B)
        for (size_t k = 0; k < B; ++k) {
            const int b = prior[i + k];
            const int pa = std::abs(b - c[k]), pb = std::abs(a[k] - c[k]);
            const int pc = std::abs(a[k] + b - 2 * c[k]);
            const int predicted = pa <= pb && pa <= pc ? a[k] : pb <= pc ? b : c[k];
            a[k] = (in[i + k] + predicted) & 0xff;
            out[i + k] = static_cast<unsigned char>(a[k]);
            c[k] = b;
        }
}

// One row undone from its filter; prior is the row above (zeros for the first). The first
// pixel has no left neighbour (taken as zero), so the loops start after it.
bool unfilter_row(int filter, const unsigned char* in, const unsigned char* prior, size_t n,
                  size_t bpp, unsigned char* out) {
    const size_t first = bpp < n ? bpp : n;
    switch (filter) {
        case 0: memcpy(out, in, n); return true;
        case 1:
            memcpy(out, in, first);
            for (size_t i = first; i < n; ++i)
                out[i] = static_cast<unsigned char>(in[i] + out[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(in[i] + prior[i]);
            return true;
        case 3:
            for (size_t i = 0; i < first; ++i)
                out[i] = static_cast<unsigned char>(in[i] + (prior[i] >> 1));
            for (size_t i = first; i < n; ++i)
                out[i] = static_cast<unsigned char>(in[i] + ((out[i - bpp] + prior[i]) >> 1));
            return true;
        case 4:
            if (bpp == 1 || bpp == 2 || bpp == 4) {
                if (bpp == 1) unpaeth<1>(in, prior, n, out);
                else if (bpp == 2) unpaeth<2>(in, prior, n, out);
                else unpaeth<4>(in, prior, n, out);
                return n % bpp == 0;
            }
            // With a = c = 0 the predictor is the byte above.
            for (size_t i = 0; i < first; ++i)
                out[i] = static_cast<unsigned char>(in[i] + prior[i]);
            for (size_t i = first; i < n; ++i) {
                const int a = out[i - bpp], b = prior[i], c = prior[i - bpp];
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                out[i] = static_cast<unsigned char>(in[i] + predicted);
            }
            return true;
        default: return false;
    }
}

// 0, -4, or kNotTaken for any stream not plainly readable here.
int decode_directly(const unsigned char* data, size_t size, uint64_t max_pixels, PngImage* image) {
    size_t at = 8;
    std::vector<unsigned char> compressed;
    bool header = false, image_data_ended = false;
    unsigned width = 0, height = 0;
    int depth = 0, channels = 0;
    while (!image_data_ended) {
        if (size - at < 12) return kNotTaken;
        const uint32_t length = be32(data + at);
        const unsigned char* type = data + at + 4;
        if (length > 0x7fffffffu || size - at - 12 < length) return kNotTaken;
        const unsigned char* body = type + 4;
        const bool critical = !(type[0] & 0x20);
        const bool is_header = memcmp(type, "IHDR", 4) == 0, is_data = memcmp(type, "IDAT", 4) == 0;
        // Ancillary chunks are passed over unchecked: libpng only warns about their CRCs.
        if (critical && crc32(0, type, length + 4) != be32(body + length)) return kNotTaken;
        if (!header) {
            if (!is_header || length != 13) return kNotTaken;
            width = be32(body);
            height = be32(body + 4);
            depth = body[8];
            channels = channels_of(body[9]);
            const bool depth_ok = depth == 8 || depth == 16 ||
                                  (body[9] == 0 && (depth == 1 || depth == 2 || depth == 4));
            if (!channels || !depth_ok || body[10] || body[11] || body[12] || width == 0 ||
                height == 0 || width > 1000000 || height > 1000000)
                return kNotTaken;
            if (uint64_t(width) * height > max_pixels) return -4;
            header = true;
        } else if (is_data) {
            compressed.insert(compressed.end(), body, body + length);
        } else if (!compressed.empty()) {
            image_data_ended = true;  // the rows are all read; later chunks are not
        } else if (critical) {
            return kNotTaken;  // a palette, or a chunk libpng would refuse
        }
        at += 12 + size_t(length);
    }
    const int bits = depth * channels;
    const size_t row_bytes = (size_t(width) * size_t(bits) + 7) / 8;
    const size_t bpp = size_t(bits >= 8 ? bits / 8 : 1);
    const size_t filtered_size = size_t(height) * (row_bytes + 1);
    std::unique_ptr<unsigned char[]> filtered(new (std::nothrow) unsigned char[filtered_size]);
    libdeflate_decompressor* inflater = filtered ? libdeflate_alloc_decompressor() : nullptr;
    if (!inflater) return kNotTaken;
    const libdeflate_result r = libdeflate_zlib_decompress(
        inflater, compressed.data(), compressed.size(), filtered.get(), filtered_size, nullptr);
    libdeflate_free_decompressor(inflater);
    if (r != LIBDEFLATE_SUCCESS) return kNotTaken;
    image->width = width;
    image->height = height;
    image->bits_per_sample = bits;
    image->row_bytes = row_bytes;
    image->pixels.resize(row_bytes * height);
    const std::vector<unsigned char> zeros(row_bytes, 0);
    for (size_t y = 0; y < height; ++y) {
        const unsigned char* in = filtered.get() + y * (row_bytes + 1);
        unsigned char* out = image->pixels.data() + y * row_bytes;
        if (!unfilter_row(in[0], in + 1, y ? out - row_bytes : zeros.data(), row_bytes, bpp, out))
            return kNotTaken;
    }
    return 0;
}

}  // namespace

int decode_png(const unsigned char* data, size_t size, uint64_t max_pixels, PngImage* image) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return -3;
    const int direct = decode_directly(data, size, max_pixels, image);
    if (direct != kNotTaken) return direct;
    *image = PngImage();
    return decode_with_libpng(data, size, max_pixels, image);
}

}  // namespace grib2
