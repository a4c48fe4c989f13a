/*
 * Moves an RGB image tile between memory and a binary file: a 21-byte header of width, height,
 * west, north, cellsize and key, then the pixel bytes. A negative width in the file marks a
 * compressed body. The pixels are malloc'ed, so copying duplicates them and release() frees them.
 * The reader fills the image only once the body is in hand, so a failed read leaves it as it was.
 */
#include "map/core/micaps_satellite_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "map/core/mBinaryFile.h"

namespace {

const long long MAX_PIXELS = 1LL << 28;

// The product is taken in 64 bits, so 65536 x 65536 is refused instead of wrapping to 0; 16384 x
// 16384 is exactly 1 << 28 and still passes.
bool valid_size(int width, int height) {
    return width > 0 && height > 0 && (long long)width * height <= MAX_PIXELS;
}

}  // namespace

micaps_satellite_image::micaps_satellite_image(const micaps_satellite_image& other) {
    *this = other;
}

micaps_satellite_image& micaps_satellite_image::operator=(const micaps_satellite_image& other) {
    // Without this, release() would free the very pixels about to be copied.
    if (this == &other) return *this;
    release();
    width = other.width;
    height = other.height;
    west = other.west;
    north = other.north;
    cellsize = other.cellsize;
    key = other.key;
    if (other.pixels && valid_size(width, height)) {
        size_t bytes = size_t(width) * size_t(height) * 3;
        pixels = static_cast<unsigned char*>(std::malloc(bytes));
        // If malloc fails the size is set but pixels stays null, so test pixels, not width, for an
        // empty image.
        if (pixels) std::memcpy(pixels, other.pixels, bytes);
    }
    return *this;
}

micaps_satellite_image::~micaps_satellite_image() { release(); }

void micaps_satellite_image::release() {
    std::free(pixels);
    pixels = nullptr;
}

int read_satellite_image_bin(const char* path, micaps_satellite_image& image) {
    std::vector<unsigned char> bytes;
    if (!mBinaryFile::read_all(path, bytes)) {
        std::fprintf(stderr, "Could not open file %s\n", path);
        return -1;
    }
    if (bytes.size() < 21) {
        std::fprintf(stderr, "read_satellite_image_bin(): %s is too short for its header\n", path);
        return -1;
    }
    int32_t width = mBinaryFile::get_int(&bytes[0]), height = mBinaryFile::get_int(&bytes[4]);
    bool compressed = width < 0;
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes 0 and valid_size() refuses
    // it; -512 becomes 512.
    if (compressed) width = width == INT32_MIN ? 0 : -width;
    if (!valid_size(width, height)) {
        std::fprintf(stderr, "read_satellite_image_bin(): %s declares a %d x %d image\n", path,
                     width, height);
        return -1;
    }
    size_t n = size_t(width) * size_t(height) * 3;
    unsigned char* pixels =
        mBinaryFile::read_body(bytes, 21, n, compressed, "read_satellite_image_bin()", path);
    if (!pixels) return -1;
    image.release();
    image.width = width;
    image.height = height;
    image.west = mBinaryFile::get_float(&bytes[8]);
    image.north = mBinaryFile::get_float(&bytes[12]);
    image.cellsize = mBinaryFile::get_float(&bytes[16]);
    image.key = bytes[20];
    image.pixels = pixels;
    return 0;
}

int write_satellite_image_bin(const char* path, const micaps_satellite_image& image, int compress) {
    if (!image.pixels || !valid_size(image.width, image.height)) {
        std::fprintf(stderr, "write_satellite_image_bin(): the image is empty\n");
        return -1;
    }
    std::vector<unsigned char> out;
    // valid_size() has ensured a positive width, which leaves the sign free as the flag.
    mBinaryFile::put_int(out, compress ? -image.width : image.width);
    mBinaryFile::put_int(out, image.height);
    mBinaryFile::put_float(out, image.west);
    mBinaryFile::put_float(out, image.north);
    mBinaryFile::put_float(out, image.cellsize);
    out.push_back(image.key);
    if (!mBinaryFile::put_body(out, image.pixels, size_t(image.width) * image.height * 3,
                               compress != 0))
        return -1;
    if (!mBinaryFile::write_all(path, out)) {
        std::fprintf(stderr, "Could not open file %s for writing.\n", path);
        return -1;
    }
    return 0;
}
