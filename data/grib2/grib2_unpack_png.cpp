// PNG packing (template 5.41), decoded with libpng.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/grib2_unpack_support.h"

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

struct PngImage {
    unsigned width = 0, height = 0;
    int bits_per_sample = 0;  // bits of one pixel: depth x channels
    size_t row_bytes = 0;
    std::vector<unsigned char> pixels;
};

// Decodes the stream into raw rows (no transformations); 0, or a non-zero code.
int decode_png(const unsigned char* data, size_t size, uint64_t max_pixels, PngImage* image) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return -3;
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

}  // namespace

int unpk_png(unsigned char** sec, float* values, unsigned n) {
    SimpleParams params;
    FieldBitmap bitmap;
    const int started = start_simple_field("png", sec, values, n, &params, &bitmap);
    if (started >= 0) return started;
    uint64_t octets;
    const unsigned char* data = data_octets(sec, &octets);
    PngImage image;
    int code = decode_png(data, size_t(octets), n, &image);
    if (code != 0) {
        fatal_error_i("unpk: png decode error %d", code);
        return 1;
    }
    uint64_t pixels = uint64_t(image.width) * image.height;
    if (pixels != bitmap.present) {
        if (bitmap.bits) fatal_error("%s", "png size mismatch");
        else fatal_error_i("png size mismatch w*h=%d", int(pixels));
        return 1;
    }
    if (params.width > image.bits_per_sample) {
        fatal_error("%s", "png depth smaller than the packed width");
        return 1;
    }
    // Samples are image.bits_per_sample wide; each row starts on an octet. They fill the end
    // of the array, the bitmap spreads them.
    const int width = image.bits_per_sample;
    const uint64_t first = n - pixels;
    for (unsigned row = 0; row < image.height; row++) {
        const unsigned char* p = image.pixels.data() + row * image.row_bytes;
        unpk_0(values + first + uint64_t(row) * image.width, p, nullptr, width, int(image.width),
               params.ref, params.two_e, params.ten_minus_d);
    }
    if (bitmap.bits) expand_bitmap_in_place(values, n, bitmap.bits, first);
    return 0;
}

}  // namespace grib2
