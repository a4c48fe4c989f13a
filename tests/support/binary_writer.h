// Builds binary test files in a given byte order.
#ifndef TALVIX_TESTS_BINARY_WRITER_H
#define TALVIX_TESTS_BINARY_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

class BinaryWriter {
  public:
    explicit BinaryWriter(bool big_endian = false) : big_(big_endian) {}
    BinaryWriter& i16(int v);
    BinaryWriter& u16(unsigned v) { return i16(int(int16_t(uint16_t(v)))); }
    BinaryWriter& i32(int32_t v);
    BinaryWriter& u32(uint32_t v) { return i32(int32_t(v)); }
    BinaryWriter& f32(float v);
    BinaryWriter& bytes(const void* data, size_t n);
    BinaryWriter& text(const std::string& s, size_t width);  // zero-padded
    BinaryWriter& fill(size_t n, unsigned char byte = 0);
    BinaryWriter& put_i16(size_t offset, int v);
    BinaryWriter& put_i32(size_t offset, int32_t v);
    BinaryWriter& put_f32(size_t offset, float v);
    size_t size() const { return data_.size(); }
    const std::vector<unsigned char>& data() const { return data_; }
    // Writes the bytes to a new temporary file and returns its path.
    std::string save(size_t truncate_to = size_t(-1)) const;

  private:
    void put(size_t offset, const void* v, size_t n);
    bool big_;
    std::vector<unsigned char> data_;
};

#endif
