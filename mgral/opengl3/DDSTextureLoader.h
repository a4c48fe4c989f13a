#ifndef MGRAL_OPENGL3_DDSTEXTURELOADER_H
#define MGRAL_OPENGL3_DDSTEXTURELOADER_H

#include <cstddef>
#include <cstdint>

// DirectDraw Surface files into OpenGL textures. Headers are little-endian
// and keep their published layout; formats are DXGI numbers.

struct DDS_PIXELFORMAT {
    uint32_t size;  // 32
    uint32_t flags;
    uint32_t fourCC;
    uint32_t RGBBitCount;
    uint32_t RBitMask, GBitMask, BBitMask, ABitMask;
};

struct DDS_HEADER {
    uint32_t size;  // 124
    uint32_t flags;
    uint32_t height, width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t reserved1[11];
    DDS_PIXELFORMAT ddspf;
    uint32_t caps, caps2, caps3, caps4;
    uint32_t reserved2;
};

// Follows DDS_HEADER when the pixel format's four-character code is "DX10".
struct DDS_HEADER_DXT10 {
    uint32_t dxgiFormat;
    uint32_t resourceDimension;  // 2 1D, 3 2D, 4 3D
    uint32_t miscFlag;           // 0x4 cube
    uint32_t arraySize;
    uint32_t miscFlags2;
};

// The formats this loader names; any value 0..115 may occur in a file.
enum DXGI_FORMAT : uint32_t {
    DXGI_FORMAT_UNKNOWN = 0,
    DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
    DXGI_FORMAT_R16G16B16A16_FLOAT = 10,
    DXGI_FORMAT_R16G16B16A16_UNORM = 11,
    DXGI_FORMAT_R16G16B16A16_SNORM = 13,
    DXGI_FORMAT_R32G32_FLOAT = 16,
    DXGI_FORMAT_R10G10B10A2_UNORM = 24,
    DXGI_FORMAT_R8G8B8A8_UNORM = 28,
    DXGI_FORMAT_R8G8B8A8_UNORM_SRGB = 29,
    DXGI_FORMAT_R16G16_FLOAT = 34,
    DXGI_FORMAT_R16G16_UNORM = 35,
    DXGI_FORMAT_R32_FLOAT = 41,
    DXGI_FORMAT_R8G8_UNORM = 49,
    DXGI_FORMAT_R16_FLOAT = 54,
    DXGI_FORMAT_R16_UNORM = 56,
    DXGI_FORMAT_R8_UNORM = 61,
    DXGI_FORMAT_A8_UNORM = 65,
    DXGI_FORMAT_R8G8_B8G8_UNORM = 68,
    DXGI_FORMAT_G8R8_G8B8_UNORM = 69,
    DXGI_FORMAT_BC1_UNORM = 71,
    DXGI_FORMAT_BC2_UNORM = 74,
    DXGI_FORMAT_BC3_UNORM = 77,
    DXGI_FORMAT_BC4_UNORM = 80,
    DXGI_FORMAT_BC4_SNORM = 81,
    DXGI_FORMAT_BC5_UNORM = 83,
    DXGI_FORMAT_BC5_SNORM = 84,
    DXGI_FORMAT_B5G6R5_UNORM = 85,
    DXGI_FORMAT_B5G5R5A1_UNORM = 86,
    DXGI_FORMAT_B8G8R8A8_UNORM = 87,
    DXGI_FORMAT_B8G8R8X8_UNORM = 88,
    DXGI_FORMAT_B8G8R8A8_UNORM_SRGB = 91,
    DXGI_FORMAT_B4G4R4A4_UNORM = 115,
};

// One mip level of one item, inside the file buffer.
struct D3D11_SUBRESOURCE_DATA {
    const void* pSysMem;
    uint32_t SysMemPitch;       // bytes a row (of texels or of 4x4 blocks)
    uint32_t SysMemSlicePitch;  // bytes a level slice
};

// Texture name of the file, 0 on any failure (the texture stays bound).
unsigned int CreateDDSTextureFromFile(const char* path);
// header is followed in memory by the DX10 header when it has one; bits are
// the bitSize bytes of image data after the headers.
unsigned int CreateTextureFromDDS(const DDS_HEADER* header, const uint8_t* bits, size_t bitSize);

DXGI_FORMAT GetDXGIFormat(const DDS_PIXELFORMAT& pixelFormat);  // 0 when none matches
size_t BitsPerPixel(uint32_t format);                           // 0 for unknown formats
// Bytes of one level (one slice), of a row and the row count; any pointer may be null.
void GetSurfaceInfo(size_t width, size_t height, uint32_t format, size_t* numBytes,
                    size_t* rowBytes, size_t* numRows);
// Records of mipCount x arraySize levels, item-major; false when the data end early.
bool FillInitData(const uint8_t* data, size_t dataSize, size_t width, size_t height, size_t depth,
                  size_t mipCount, size_t arraySize, uint32_t format, size_t& firstWidth,
                  size_t& firstHeight, size_t& firstDepth, D3D11_SUBRESOURCE_DATA* records);
// GL internal format, pixel format and type of a DXGI format; type 0 marks a
// compressed format. False for formats this loader does not upload.
bool ConvertFormatDXGI2GL(uint32_t format, unsigned int& internalFormat, unsigned int& pixelFormat,
                          unsigned int& type);
unsigned int CreateGLResources(uint32_t resourceDimension, size_t width, size_t height,
                               size_t depth, size_t mipCount, size_t arraySize, uint32_t format,
                               bool isCube, const D3D11_SUBRESOURCE_DATA* records);

#endif
