#ifndef TESTS_MGRAL_DDS_WRITER_SUPPORT_H
#define TESTS_MGRAL_DDS_WRITER_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

// What a test DDS file holds; the defaults make a 2D RGBA8 header.
struct DdsSpec {
    uint32_t magic = 0x20534444;  // "DDS "
    uint32_t headerSize = 124, flags = 0x1007, width = 1, height = 1, depth = 0, mips = 0;
    uint32_t formatSize = 32, formatFlags = 0x40, fourCC = 0, bits = 32;
    uint32_t masks[4] = {0xff, 0xff00, 0xff0000, 0xff000000};
    uint32_t caps2 = 0;
    bool dx10 = false;
    uint32_t dxgi = 28, dimension = 3, misc = 0, arraySize = 1;
};

uint32_t ddsFourCC(const char* code);  // four characters
// Header (and DX10 header) then the data; the bytes of the whole file.
std::vector<uint8_t> ddsBytes(const DdsSpec& spec, const std::vector<uint8_t>& data);
// The bytes written into a file of the test's temporary folder; its path.
std::string writeTestFile(const std::string& name, const std::vector<uint8_t>& bytes);

#endif
