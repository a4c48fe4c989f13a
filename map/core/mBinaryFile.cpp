/*
 * Moves whole files between disk and byte vectors, and packs or unpacks the integers, floats and
 * raw or zlib body they hold. Reading goes from read_all through get_int and get_float to
 * read_body; writing appends with put_int, put_float and put_body and ends with write_all. No
 * state is kept between calls. read_body and put_body must agree on the compressed layout: low
 * length word, high length word, then the stream.
 */
#include "map/core/mBinaryFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/mLittleEndian.h"

namespace mBinaryFile {

// Appends to what the vector already holds. A read error also gives false, with the bytes read so
// far left in place.
bool read_all(const char* path, std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int32_t get_int(const unsigned char* p) { return mGetInt32LE(p); }

float get_float(const unsigned char* p) {
    uint32_t bits = uint32_t(get_int(p));
    float v;
    // Copying the bits keeps the stored pattern; a cast would convert the integer's value instead.
    std::memcpy(&v, &bits, 4);
    return v;
}

void put_int(std::vector<unsigned char>& out, int32_t v) {
    unsigned char b[4];
    mPutInt32LE(b, v);
    out.insert(out.end(), b, b + 4);
}

void put_float(std::vector<unsigned char>& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_int(out, int32_t(bits));
}

unsigned char* read_body(const std::vector<unsigned char>& bytes, size_t pos, size_t expected,
                         bool compressed, const char* who, const char* path) {
    // A position past the end counts as nothing left, since the unsigned subtraction would wrap to
    // a huge number.
    size_t left = bytes.size() > pos ? bytes.size() - pos : 0;
    if (!compressed) {
        if (left < expected) {
            std::fprintf(stderr, "%s: %s holds %zu data bytes, %zu expected\n", who, path, left,
                         expected);
            return nullptr;
        }
    } else {
        if (left < 8) {
            std::fprintf(stderr, "%s: %s ends before its compressed length\n", who, path);
            return nullptr;
        }
        // The casts through uint32_t stop sign extension: a low word of 0x80000000 would otherwise
        // fill the upper half with ones.
        uint64_t length = uint64_t(uint32_t(get_int(&bytes[pos]))) |
                          uint64_t(uint32_t(get_int(&bytes[pos + 4]))) << 32;
        pos += 8;
        left -= 8;
        // zlib never expands more than about a thousand times: a larger grid is a bad header.
        if (length > left || expected / 1100 > length) {
            std::fprintf(stderr,
                         "%s: %s has a compressed length of %llu for %zu bytes (%zu in the file)\n",
                         who, path, (unsigned long long)length, expected, left);
            return nullptr;
        }
    }
    // malloc(0) may return null, so an empty body asks for one byte and null can only mean
    // failure.
    unsigned char* data = static_cast<unsigned char*>(std::malloc(expected ? expected : 1));
    if (!data) {
        std::fprintf(stderr, "Memory allocation failure.\n");
        return nullptr;
    }
    if (!compressed) {
        std::memcpy(data, &bytes[pos], expected);
        return data;
    }
    // The position has already moved past the length, which therefore starts 8 bytes back.
    uint64_t length = uint64_t(uint32_t(get_int(&bytes[pos - 8]))) |
                      uint64_t(uint32_t(get_int(&bytes[pos - 4]))) << 32;
    uLongf produced = uLongf(expected);
    int status = uncompress(data, &produced, &bytes[pos], uLong(length));
    // A stream that unpacks to fewer bytes than expected still reports Z_OK, so the produced size
    // is checked too.
    if (status != Z_OK || produced != expected) {
        std::fprintf(stderr,
                     "%s: %s: compressed data is damaged (zlib status %d, %lu of %zu bytes)\n", who,
                     path, status, (unsigned long)produced, expected);
        std::free(data);
        return nullptr;
    }
    return data;
}

bool put_body(std::vector<unsigned char>& out, const void* data, size_t size, bool compress) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!compress) {
        out.insert(out.end(), bytes, bytes + size);
        return true;
    }
    // Holds the worst-case capacity going in and the real packed size after compress.
    uLongf length = compressBound(uLong(size));
    std::vector<unsigned char> packed(length);
    if (::compress(packed.data(), &length, bytes, uLong(size)) != Z_OK) {
        std::fprintf(stderr, "Memory allocation error\n");
        return false;
    }
    put_int(out, int32_t(uint32_t(uint64_t(length) & 0xFFFFFFFFu)));
    put_int(out, int32_t(uint32_t(uint64_t(length) >> 32)));
    out.insert(out.end(), packed.begin(), packed.begin() + long(length));
    return true;
}

bool write_all(const char* path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose writes out the last buffered bytes and can fail too. It stands first in the
    // expression so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path);
    return ok;
}

}  // namespace mBinaryFile
