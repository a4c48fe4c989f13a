#pragma once
// PNG streams of GRIB2 fields (template 5.41) as raw rows of samples, no transformations.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace grib2 {

struct PngImage {
    unsigned width = 0, height = 0;
    int bits_per_sample = 0;  // bits of one pixel: depth x channels
    size_t row_bytes = 0;
    std::vector<unsigned char> pixels;
};

// Decodes the stream; 0, or -1 (memory), -2 (a damaged or unreadable stream), -3 (no PNG
// signature), -4 (more than max_pixels pixels).
int decode_png(const unsigned char* data, size_t size, uint64_t max_pixels, PngImage* image);

}  // namespace grib2
