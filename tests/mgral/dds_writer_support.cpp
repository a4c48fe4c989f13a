/*
 * Builds DDS files in memory from a DdsSpec and writes them to disk for the loader tests. ddsBytes
 * takes the fields as given, without checking them against each other or the data, so that tests
 * can make broken files.
 */
#include "dds_writer_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Lowest byte first, as DDS stores its numbers: 0x20534444 becomes the characters "DDS ".
void put(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

uint32_t ddsFourCC(const char* c) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

std::vector<uint8_t> ddsBytes(const DdsSpec& s, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    put(out, s.magic);
    put(out, s.headerSize);
    put(out, s.flags);
    put(out, s.height);
    put(out, s.width);
    put(out, 0);  // pitch
    put(out, s.depth);
    put(out, s.mips);
    for (int i = 0; i < 11; ++i) put(out, 0);
    put(out, s.formatSize);
    // A DX10 header is announced by its fourCC, so dx10 overrides the spec's own formatFlags and
    // fourCC.
    put(out, s.dx10 ? 0x4 : s.formatFlags);
    put(out, s.dx10 ? ddsFourCC("DX10") : s.fourCC);
    put(out, s.bits);
    for (uint32_t m : s.masks) put(out, m);
    put(out, 0x1000);  // caps: texture
    put(out, s.caps2);
    for (int i = 0; i < 3; ++i) put(out, 0);
    if (s.dx10) {
        put(out, s.dxgi);
        put(out, s.dimension);
        put(out, s.misc);
        put(out, s.arraySize);
        put(out, 0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::string writeTestFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
