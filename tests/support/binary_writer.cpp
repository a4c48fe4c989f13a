/*
 * Collects bytes in a growing buffer, with numbers in a chosen byte order, and saves them as a
 * temporary file. Numbers, appended or patched in at an offset, go through put, the one place that
 * applies the byte order; raw bytes, text and fill are added at the end as they come. The building
 * calls return the writer itself, so a file can be written as one chain.
 */
#include "support/binary_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Copies the value's bytes as the host holds them, or reversed when big_ is set. On a
// little-endian host the 16-bit value 0x0102 is stored as 01 02 with big_ and as 02 01 without.
void BinaryWriter::put(size_t offset, const void* v, size_t n) {
    // Writing past the end grows the buffer with zeros: with 4 bytes held, 2 bytes at offset 10
    // make it 12 long and leave bytes 4 to 9 zero.
    if (data_.size() < offset + n) data_.resize(offset + n, 0);
    const unsigned char* b = static_cast<const unsigned char*>(v);
    for (size_t i = 0; i < n; ++i) data_[offset + i] = big_ ? b[n - 1 - i] : b[i];
}

BinaryWriter& BinaryWriter::i16(int v) {
    int16_t x = int16_t(v);
    put(data_.size(), &x, 2);
    return *this;
}

BinaryWriter& BinaryWriter::i32(int32_t v) {
    put(data_.size(), &v, 4);
    return *this;
}

BinaryWriter& BinaryWriter::f32(float v) {
    put(data_.size(), &v, 4);
    return *this;
}

BinaryWriter& BinaryWriter::bytes(const void* data, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(data);
    data_.insert(data_.end(), b, b + n);
    return *this;
}

// Takes exactly width bytes: "abc" in 5 becomes a b c 0 0, while "abcdef" in 3 is cut to abc with
// no closing zero.
BinaryWriter& BinaryWriter::text(const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) data_.push_back(i < s.size() ? (unsigned char)s[i] : 0);
    return *this;
}

BinaryWriter& BinaryWriter::fill(size_t n, unsigned char byte) {
    data_.insert(data_.end(), n, byte);
    return *this;
}

BinaryWriter& BinaryWriter::put_i16(size_t offset, int v) {
    int16_t x = int16_t(v);
    put(offset, &x, 2);
    return *this;
}

BinaryWriter& BinaryWriter::put_i32(size_t offset, int32_t v) {
    put(offset, &v, 4);
    return *this;
}

BinaryWriter& BinaryWriter::put_f32(size_t offset, float v) {
    put(offset, &v, 4);
    return *this;
}

std::string BinaryWriter::save(size_t truncate_to) const {
    // mkstemp writes the final name over the X's, so this must be a writable array. The file stays
    // on disk until the caller removes it.
    char name[] = "/tmp/talvix_fixture_XXXXXX";
    int fd = mkstemp(name);
    size_t n = truncate_to < data_.size() ? truncate_to : data_.size();
    if (n && write(fd, data_.data(), n) != ssize_t(n)) perror("write");
    close(fd);
    return name;
}
