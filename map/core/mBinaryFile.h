#ifndef MAP_CORE_MBINARYFILE_H
#define MAP_CORE_MBINARYFILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Little-endian pieces of the binary map, terrain and image tile files, and
// the optional zlib-compressed body of the tile files.
namespace mBinaryFile {

bool read_all(const char* path,
              std::vector<unsigned char>& bytes);  // false when it cannot be opened
int32_t get_int(const unsigned char* p);
float get_float(const unsigned char* p);
void put_int(std::vector<unsigned char>& out, int32_t v);
void put_float(std::vector<unsigned char>& out, float v);
// The body of `expected` bytes at `pos`: raw, or a 64-bit length and a zlib
// stream. Returns a malloc'ed block or null with one message line naming `who`.
unsigned char* read_body(const std::vector<unsigned char>& bytes, size_t pos, size_t expected,
                         bool compressed, const char* who, const char* path);
// Appends the body raw or compressed; false on a compression failure.
bool put_body(std::vector<unsigned char>& out, const void* data, size_t size, bool compress);
bool write_all(const char* path, const std::vector<unsigned char>& bytes);

}  // namespace mBinaryFile

#endif
