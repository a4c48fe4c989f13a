// PNG packing (template 5.41).
#include "data/grib2/grib2_message.h"
#include "data/grib2/grib2_numbers.h"
#include "data/grib2/grib2_png_image.h"
#include "data/grib2/grib2_unpack.h"
#include "data/grib2/grib2_unpack_support.h"

namespace grib2 {

int unpk_png(unsigned char** sec, float* values, unsigned n) {
    SimpleParams params;
    FieldBitmap bitmap;
    const int started = start_simple_field("png", sec, values, n, &params, &bitmap);
    if (started >= 0) return started;
    uint64_t octets;
    const unsigned char* data = data_octets(sec, &octets);
    PngImage image;
    // n is passed along as the point count; the exact match with the present points is checked
    // below, once the image size is known.
    int code = decode_png(data, size_t(octets), n, &image);
    if (code != 0) {
        fatal_error_i("unpk: png decode error %d", code);
        return 1;
    }
    uint64_t pixels = uint64_t(image.width) * image.height;
    // One pixel per present point is required: more would make first wrap below zero, fewer would
    // leave points without a value.
    if (pixels != bitmap.present) {
        if (bitmap.bits) fatal_error("%s", "png size mismatch");
        else fatal_error_i("png size mismatch w*h=%d", int(pixels));
        return 1;
    }
    // Samples may be wider than the packed width, since they are read at the image's depth, but
    // not narrower.
    if (params.width > image.bits_per_sample) {
        fatal_error("%s", "png depth smaller than the packed width");
        return 1;
    }
    // Samples are image.bits_per_sample wide; each row starts on an octet. They fill the end
    // of the array, the bitmap spreads them.
    const int width = image.bits_per_sample;
    const uint64_t first = n - pixels;
    // Rows are unpacked one by one because row_bytes can include spare bits at a row's end. The
    // bitmap argument stays null here, as points can be spread only after the last row.
    for (unsigned row = 0; row < image.height; row++) {
        const unsigned char* p = image.pixels.data() + row * image.row_bytes;
        unpk_0(values + first + uint64_t(row) * image.width, p, nullptr, width, int(image.width),
               params.ref, params.two_e, params.ten_minus_d);
    }
    if (bitmap.bits) expand_bitmap_in_place(values, n, bitmap.bits, first);
    return 0;
}

}  // namespace grib2
