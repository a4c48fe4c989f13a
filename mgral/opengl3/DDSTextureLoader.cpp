/*
 * Loads a DDS file into a new OpenGL texture and returns its name, or 0 on failure.
 * CreateDDSTextureFromFile reads the file into one buffer and checks its headers,
 * CreateTextureFromDDS reduces old and DX10 headers to one description and checks its limits,
 * FillInitData locates every image in the data, and CreateGLResources uploads them. The image
 * records point into the file buffer, which therefore has to outlive the upload. Formats travel as
 * DXGI numbers until ConvertFormatDXGI2GL translates them. A current GL context with GLEW
 * initialised is needed.
 */
#include "mgral/opengl3/DDSTextureLoader.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// The structures are laid directly over the file bytes, so any padding would shift the fields
// behind it.
static_assert(sizeof(DDS_PIXELFORMAT) == 32, "DDS pixel format layout");
static_assert(sizeof(DDS_HEADER) == 124, "DDS header layout");
static_assert(sizeof(DDS_HEADER_DXT10) == 20, "DX10 header layout");

namespace {

// The first letter goes into the lowest byte, as a little-endian read of the file gives it: "DDS "
// becomes 0x20534444. The casts to uint8_t keep a negative char from spreading its sign into the
// higher bytes.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

const uint32_t kMagic = fourCC('D', 'D', 'S', ' ');
const uint32_t kDX10 = fourCC('D', 'X', '1', '0');
const uint32_t kPixelFourCC = 0x4, kPixelRGB = 0x40, kPixelLuminance = 0x20000, kPixelAlpha = 0x2;
const uint32_t kHeaderHeight = 0x2, kHeaderVolume = 0x800000;
// The second mask is the cube-map bit 0x200 plus the six face bits 0x400 to 0x8000.
const uint32_t kCubeMap = 0x200, kCubeMapAllFaces = 0xFE00;
const uint32_t kMiscCube = 0x4;
const uint32_t kDimension1D = 2, kDimension2D = 3, kDimension3D = 4;
// Fifteen levels are the full chain of the largest side: 16384 halves to 1 in 14 steps.
const size_t kMaxMips = 15, kMaxArray = 2048, kMaxSide3D = 2048, kMaxSide = 16384;

// All four masks have to match exactly, since the same bit count with other masks is another
// channel order.
bool masks(const DDS_PIXELFORMAT& p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return p.RBitMask == r && p.GBitMask == g && p.BBitMask == b && p.ABitMask == a;
}

// Shared by the file reader, which skips the extra header, and CreateTextureFromDDS, which reads
// it, so both agree on whether it is there.
bool hasDX10(const DDS_HEADER& h) {
    return (h.ddspf.flags & kPixelFourCC) && h.ddspf.fourCC == kDX10;
}

// Accepts 1 to 99 and 115. Passing here does not mean the format can be uploaded;
// ConvertFormatDXGI2GL decides that.
bool validFormat(uint32_t f) { return f >= 1 && f <= 115 && !(f >= 100 && f <= 114); }

// Bytes of one 4 x 4 block, 0 for formats that are not block-compressed.
size_t blockBytes(uint32_t f) {
    // A block covers 16 pixels, so 8 bytes match the 4 bits and 16 bytes the 8 bits that
    // BitsPerPixel gives for these ranges.
    if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) return 8;
    if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99)) return 16;
    return 0;
}

// Next mip size, rounded down but never below 1: 5, 2, 1, 1. FillInitData and CreateGLResources
// both step with it, so the sizes uploaded match the bytes located.
size_t half(size_t n) { return n > 1 ? n / 2 : 1; }

void uploadImage(GLenum target, GLint level, GLenum internal, GLenum format, GLenum type, size_t w,
                 size_t h, const D3D11_SUBRESOURCE_DATA& r) {
    // Type 0 is the mark ConvertFormatDXGI2GL sets for compressed formats. These need an explicit
    // byte count, while the GL works out the size of the others from format and type.
    if (type == 0)
        glCompressedTexImage2D(target, level, internal, GLsizei(w), GLsizei(h), 0,
                               GLsizei(r.SysMemSlicePitch), r.pSysMem);
    else
        glTexImage2D(target, level, GLint(internal), GLsizei(w), GLsizei(h), 0, format, type,
                     r.pSysMem);
}

}  // namespace

// The first flag found, in the order RGB, luminance, alpha, fourCC, decides the branch. A layout
// without an exact match is unknown, which includes 24-bit RGB, and the caller then refuses the
// file.
DXGI_FORMAT GetDXGIFormat(const DDS_PIXELFORMAT& p) {
    if (p.flags & kPixelRGB) {
        if (p.RGBBitCount == 32) {
            // A red mask in the lowest byte means the bytes lie in memory as R, G, B, A; the next
            // test is the same layout with red and blue exchanged.
            if (masks(p, 0xff, 0xff00, 0xff0000, 0xff000000)) return DXGI_FORMAT(28);
            if (masks(p, 0xff0000, 0xff00, 0xff, 0xff000000)) return DXGI_FORMAT(87);
            if (masks(p, 0xff0000, 0xff00, 0xff, 0)) return DXGI_FORMAT(88);
            if (masks(p, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000)) return DXGI_FORMAT(24);
            if (masks(p, 0xffff, 0xffff0000, 0, 0)) return DXGI_FORMAT(35);
            if (masks(p, 0xffffffff, 0, 0, 0)) return DXGI_FORMAT(41);
        } else if (p.RGBBitCount == 16) {
            if (masks(p, 0x7c00, 0x3e0, 0x1f, 0x8000)) return DXGI_FORMAT(86);
            if (masks(p, 0xf800, 0x7e0, 0x1f, 0)) return DXGI_FORMAT(85);
            if (masks(p, 0xf00, 0xf0, 0xf, 0xf000)) return DXGI_FORMAT(115);
        }
        return DXGI_FORMAT_UNKNOWN;
    }
    // Luminance maps to formats that are uploaded as red, or red and green when there is alpha, so
    // a shader finds the grey value in red.
    if (p.flags & kPixelLuminance) {
        if (p.RGBBitCount == 8 && masks(p, 0xff, 0, 0, 0)) return DXGI_FORMAT(61);
        if (p.RGBBitCount == 16 && masks(p, 0xffff, 0, 0, 0)) return DXGI_FORMAT(56);
        if (p.RGBBitCount == 16 && masks(p, 0xff, 0, 0, 0xff00)) return DXGI_FORMAT(49);
        return DXGI_FORMAT_UNKNOWN;
    }
    if (p.flags & kPixelAlpha) return p.RGBBitCount == 8 ? DXGI_FORMAT(65) : DXGI_FORMAT_UNKNOWN;
    if (p.flags & kPixelFourCC) {
        // DXT2 shares its entry with DXT3 and DXT4 with DXT5, so the premultiplied alpha that sets
        // them apart is not passed on. Entries with plain numbers are codes stored as the fourCC
        // value itself. RGBG and GRGB are recognised here, but ConvertFormatDXGI2GL has no entry
        // for them and the file is refused later.
        struct Code {
            uint32_t code, format;
        } static const codes[] = {
            {fourCC('D', 'X', 'T', '1'), 71},
            {fourCC('D', 'X', 'T', '2'), 74},
            {fourCC('D', 'X', 'T', '3'), 74},
            {fourCC('D', 'X', 'T', '4'), 77},
            {fourCC('D', 'X', 'T', '5'), 77},
            {fourCC('A', 'T', 'I', '1'), 80},
            {fourCC('B', 'C', '4', 'U'), 80},
            {fourCC('B', 'C', '4', 'S'), 81},
            {fourCC('A', 'T', 'I', '2'), 83},
            {fourCC('B', 'C', '5', 'U'), 83},
            {fourCC('B', 'C', '5', 'S'), 84},
            {fourCC('R', 'G', 'B', 'G'), 68},
            {fourCC('G', 'R', 'G', 'B'), 69},
            {36, 11},
            {110, 13},
            {111, 54},
            {112, 34},
            {113, 10},
            {114, 41},
            {115, 16},
            {116, 2},
        };
        for (const Code& c : codes)
            if (p.fourCC == c.code) return DXGI_FORMAT(c.format);
    }
    return DXGI_FORMAT_UNKNOWN;
}

// An unlisted format gives 0, which makes its surfaces 0 bytes long, and FillInitData refuses
// those.
size_t BitsPerPixel(uint32_t f) {
    if (f >= 1 && f <= 4) return 128;
    if (f >= 5 && f <= 8) return 96;
    if (f >= 9 && f <= 22) return 64;
    if (f >= 23 && f <= 47) return 32;
    if (f >= 48 && f <= 59) return 16;
    if (f >= 60 && f <= 65) return 8;
    if (f == 66) return 1;
    if (f >= 67 && f <= 69) return 32;
    if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) return 4;
    if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84)) return 8;
    if (f == 85 || f == 86) return 16;
    if (f >= 87 && f <= 93) return 32;
    if (f >= 94 && f <= 99) return 8;
    if (f == 115) return 16;
    return 0;
}

// Sizes one slice of one level with rows packed to whole bytes and no further padding. Any of the
// three outputs may be null.
void GetSurfaceInfo(size_t width, size_t height, uint32_t f, size_t* numBytes, size_t* rowBytes,
                    size_t* numRows) {
    size_t row = 0, rows = 0;
    if (const size_t block = blockBytes(f)) {
        // Partial blocks are stored whole: 10 x 6 pixels take 3 x 2 blocks, which at 8 bytes a
        // block is 24 bytes a row and 48 in all.
        const size_t across = width > 0 ? std::max<size_t>(1, (width + 3) / 4) : 0;
        rows = height > 0 ? std::max<size_t>(1, (height + 3) / 4) : 0;
        row = across * block;
    } else if (f == 68 || f == 69) {
        // Two neighbouring pixels share 4 bytes, so an odd width is rounded up: 5 pixels take 3
        // pairs, or 12 bytes.
        row = ((width + 1) / 2) * 4;
        rows = height;
    } else {
        // Rounds up to whole bytes: 10 pixels of 1 bit take 2 bytes.
        row = (width * BitsPerPixel(f) + 7) / 8;
        rows = height;
    }
    if (numBytes) *numBytes = row * rows;
    if (rowBytes) *rowBytes = row;
    if (numRows) *numRows = rows;
}

bool FillInitData(const uint8_t* data, size_t dataSize, size_t width, size_t height, size_t depth,
                  size_t mipCount, size_t arraySize, uint32_t format, size_t& firstWidth,
                  size_t& firstHeight, size_t& firstDepth, D3D11_SUBRESOURCE_DATA* records) {
    // The records array must have room for mipCount * arraySize entries; this cannot be checked
    // here.
    if (!data || !records || mipCount == 0 || arraySize == 0) return false;
    size_t offset = 0, index = 0;
    firstWidth = firstHeight = firstDepth = 0;
    // The data holds all levels of one item before the next item, so the record of a level is at
    // item * mipCount + level. CreateGLResources relies on that index.
    for (size_t item = 0; item < arraySize; ++item) {
        size_t w = width, h = height, d = depth;
        for (size_t level = 0; level < mipCount; ++level) {
            size_t numBytes = 0, rowBytes = 0;
            GetSurfaceInfo(w, h, format, &numBytes, &rowBytes, nullptr);
            // The records keep sizes in 32 bits, so a larger level is refused rather than cut
            // short. A depth of 0 has to be caught before the division below.
            if (numBytes == 0 || numBytes > std::numeric_limits<uint32_t>::max() || d == 0)
                return false;
            // The whole level, every slice of it, lies inside the data.
            if (numBytes > (dataSize - offset) / d) return false;
            if (index == 0) {
                firstWidth = w;
                firstHeight = h;
                firstDepth = d;
            }
            // Points into the caller's data without copying it.
            records[index].pSysMem = data + offset;
            records[index].SysMemPitch = uint32_t(rowBytes);
            records[index].SysMemSlicePitch = uint32_t(numBytes);
            ++index;
            // The check above keeps offset within dataSize, so the subtraction there cannot wrap.
            // A 4 x 4 image of format 28 with three levels advances by 64, 16 and 4 bytes, 84 in
            // all.
            offset += numBytes * d;
            w = half(w);
            h = half(h);
            d = half(d);
        }
    }
    return index > 0;
}

// Formats whose level bytes are exactly what the GL reads for the upload
// triple; everything else is refused rather than read past its levels.
bool ConvertFormatDXGI2GL(uint32_t f, unsigned int& internal, unsigned int& format,
                          unsigned int& type) {
    // A type of 0 marks a compressed format, and the upload code branches on it. Format 88 is
    // stored as GL_RGB8, so its fourth byte is dropped and alpha reads as 1. The sRGB entries 29
    // and 91 are reached through a DX10 header, as GetDXGIFormat does not return them.
    struct Entry {
        uint32_t dxgi;
        GLenum internal, format, type;
    } static const table[] = {
        {28, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {29, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {87, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {91, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {88, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE},
        {24, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {61, GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {49, GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {56, GL_R16, GL_RED, GL_UNSIGNED_SHORT},
        {35, GL_RG16, GL_RG, GL_UNSIGNED_SHORT},
        {11, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
        {13, GL_RGBA16_SNORM, GL_RGBA, GL_SHORT},
        {54, GL_R16F, GL_RED, GL_HALF_FLOAT},
        {34, GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {10, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {41, GL_R32F, GL_RED, GL_FLOAT},
        {16, GL_RG32F, GL_RG, GL_FLOAT},
        {2, GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {85, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {86, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
        {115, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
        {80, GL_COMPRESSED_RED_RGTC1, 0, 0},
        {81, GL_COMPRESSED_SIGNED_RED_RGTC1, 0, 0},
        {83, GL_COMPRESSED_RG_RGTC2, 0, 0},
        {84, GL_COMPRESSED_SIGNED_RG_RGTC2, 0, 0},
    };
    for (const Entry& e : table)
        if (e.dxgi == f) {
            internal = e.internal;
            format = e.format;
            type = e.type;
            return true;
        }
    // S3TC blocks and swizzled alpha only where the GL has them.
    const bool s3tc = GLEW_EXT_texture_compression_s3tc;
    // The numbers next to these, such as 72, 75 and 78, are not accepted, although validFormat
    // lets them pass.
    if (s3tc && (f == 71 || f == 74 || f == 77)) {
        internal = f == 71   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                   : f == 74 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                             : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        format = type = 0;
        return true;
    }
    // The alpha bytes are stored as red, and CreateGLResources moves them back to alpha with a
    // swizzle, so this case and that one have to change together.
    if (f == 65 && (GLEW_VERSION_3_3 || GLEW_ARB_texture_swizzle)) {
        internal = GL_R8;
        format = GL_RED;
        type = GL_UNSIGNED_BYTE;
        return true;
    }
    return false;
}

// Returns a texture name that the caller has to delete. The texture stays bound to its target, and
// the unpack settings changed here are not put back.
unsigned int CreateGLResources(uint32_t dimension, size_t width, size_t height, size_t depth,
                               size_t mipCount, size_t arraySize, uint32_t f, bool isCube,
                               const D3D11_SUBRESOURCE_DATA* records) {
    if (!records) return 0;
    GLenum target = 0;
    // For cubes arraySize counts faces: 6 make a plain cube map, 12 an array of two cubes.
    if (dimension == kDimension3D) target = GL_TEXTURE_3D;
    else if (dimension == kDimension2D && isCube)
        target = arraySize > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
    else if (dimension == kDimension2D)
        target = arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    else if (dimension == kDimension1D)
        target = arraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
    GLenum internal = 0, format = 0, type = 0;
    // Checked before a texture name is generated, so there is nothing to release on this path.
    if (!target || !ConvertFormatDXGI2GL(f, internal, format, type)) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) return 0;
    glBindTexture(target, id);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    if (target != GL_TEXTURE_1D && target != GL_TEXTURE_1D_ARRAY)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP ||
        target == GL_TEXTURE_CUBE_MAP_ARRAY)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // A single level leaves nothing to blend between, so the mipmap filter is used for longer
    // chains only.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    mipCount == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A short chain of levels is complete only with its last level named.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // A 256-pixel image with 3 levels gets 2 here, while its full chain would run to level 8.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(mipCount - 1));
    if (f == DXGI_FORMAT_A8_UNORM) {
        // Red, green and blue read as 0, and alpha takes the stored red channel.
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // Rows are packed: every level is read over exactly its own bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A row length or skip left over from another upload would make the GL read from the wrong
    // places in the data.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    size_t w = width, h = height, d = depth;
    for (size_t level = 0; level < mipCount; ++level) {
        const GLint l = GLint(level);
        // The record of item 0 at this level, which is enough for targets with a single item.
        const D3D11_SUBRESOURCE_DATA& first = records[level];
        switch (target) {
            case GL_TEXTURE_3D:
                // The d slices of a level lie one after another in the data, so one pointer covers
                // them all.
                glTexImage3D(target, l, GLint(internal), GLsizei(w), GLsizei(h), GLsizei(d), 0,
                             format, type, first.pSysMem);
                break;
            case GL_TEXTURE_CUBE_MAP:
                // The six face targets have consecutive values, in the order the faces are stored.
                // With 3 levels, face 2 at level 1 is record 2 * 3 + 1 = 7.
                for (size_t face = 0; face < 6; ++face)
                    uploadImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), l, internal, format,
                                type, w, h, records[face * mipCount + level]);
                break;
            case GL_TEXTURE_2D: uploadImage(target, l, internal, format, type, w, h, first); break;
            case GL_TEXTURE_1D:
                glTexImage1D(target, l, GLint(internal), GLsizei(w), 0, format, type,
                             first.pSysMem);
                break;
            case GL_TEXTURE_1D_ARRAY:
                // The items are the rows of this image, so arraySize stands as the height and is
                // not halved. Storage is allocated empty and filled row by row, because the
                // smaller levels of each item lie between the items in the data.
                glTexImage2D(target, l, GLint(internal), GLsizei(w), GLsizei(arraySize), 0, format,
                             type, nullptr);
                for (size_t item = 0; item < arraySize; ++item)
                    glTexSubImage2D(target, l, 0, GLint(item), GLsizei(w), 1, format, type,
                                    records[item * mipCount + level].pSysMem);
                break;
            default:  // 2D and cube-map arrays: one layer an item (a face of a cube)
                // Allocates all layers first; the byte count has to cover the whole level, hence
                // one slice times arraySize.
                if (type == 0)
                    glCompressedTexImage3D(target, l, internal, GLsizei(w), GLsizei(h),
                                           GLsizei(arraySize), 0,
                                           GLsizei(first.SysMemSlicePitch * arraySize), nullptr);
                else
                    glTexImage3D(target, l, GLint(internal), GLsizei(w), GLsizei(h),
                                 GLsizei(arraySize), 0, format, type, nullptr);
                for (size_t item = 0; item < arraySize; ++item) {
                    const D3D11_SUBRESOURCE_DATA& r = records[item * mipCount + level];
                    // For compressed data format is 0, so the internal format is passed in its
                    // place.
                    if (type == 0)
                        glCompressedTexSubImage3D(target, l, 0, 0, GLint(item), GLsizei(w),
                                                  GLsizei(h), 1, internal,
                                                  GLsizei(r.SysMemSlicePitch), r.pSysMem);
                    else
                        glTexSubImage3D(target, l, 0, 0, GLint(item), GLsizei(w), GLsizei(h), 1,
                                        format, type, r.pSysMem);
                }
                break;
        }
        w = half(w);
        h = half(h);
        d = half(d);
    }
    return id;
}

// With a DX10 header, its 20 bytes must directly follow *header and bits must start after them;
// the caller guarantees both, as only bitSize is checked here.
unsigned int CreateTextureFromDDS(const DDS_HEADER* header, const uint8_t* bits, size_t bitSize) {
    if (!header || !bits) return 0;
    size_t width = header->width, height = header->height, depth = header->depth;
    // A count of 0 means that just the base image is stored.
    const size_t mipCount = header->mipMapCount ? header->mipMapCount : 1;
    uint32_t dimension = 0, format = 0;
    size_t arraySize = 1;
    bool isCube = false;
    if (hasDX10(*header)) {
        const DDS_HEADER_DXT10* x = reinterpret_cast<const DDS_HEADER_DXT10*>(header + 1);
        arraySize = x->arraySize;
        format = x->dxgiFormat;
        if (arraySize == 0 || !validFormat(format)) return 0;
        dimension = x->resourceDimension;
        if (dimension == kDimension1D) {
            // The height field counts only when its flag is set, and a 1D texture then has to say
            // 1.
            if ((header->flags & kHeaderHeight) && height != 1) return 0;
            height = depth = 1;
        } else if (dimension == kDimension2D) {
            depth = 1;
            if (x->miscFlag & kMiscCube) {
                // The file counts whole cubes, the rest of the code counts faces: 2 cubes become
                // 12 layers.
                arraySize *= 6;
                isCube = true;
            }
        } else if (dimension == kDimension3D) {
            // A volume has to be flagged as such and cannot be an array.
            if (!(header->flags & kHeaderVolume) || arraySize != 1) return 0;
        } else {
            return 0;
        }
    } else {
        format = GetDXGIFormat(header->ddspf);
        if (format == 0) return 0;
        if (header->flags & kHeaderVolume) {
            dimension = kDimension3D;
        } else {
            dimension = kDimension2D;
            depth = 1;
            if (header->caps2 & kCubeMap) {
                // The upload reads six faces, so a cube map with some of them left out is refused.
                if ((header->caps2 & kCubeMapAllFaces) != kCubeMapAllFaces) return 0;
                arraySize = 6;
                isCube = true;
            }
        }
        if (!validFormat(format)) return 0;
    }
    // The limits come before the record table is allocated, which keeps it to at most 15 * 2048
    // entries. Array size counts faces here, so up to 341 cubes pass.
    if (mipCount > kMaxMips) return 0;
    if (dimension == kDimension3D) {
        if (arraySize != 1 || width > kMaxSide3D || height > kMaxSide3D || depth > kMaxSide3D)
            return 0;
    } else if (dimension == kDimension2D) {
        if (arraySize > kMaxArray || width > kMaxSide || height > kMaxSide) return 0;
    } else if (arraySize > kMaxArray || width > kMaxSide) {
        return 0;
    }
    if (width == 0 || height == 0 || depth == 0) return 0;
    unsigned int internal = 0, glFormat = 0, type = 0;
    // Asked here as well as in CreateGLResources, so that an unsupported format is reported by
    // number before any work is done. Only type is used afterwards.
    if (!ConvertFormatDXGI2GL(format, internal, glFormat, type)) {
        std::fprintf(stderr,
                     "CreateTextureFromDDS(): DXGI format %u is not uploaded by this loader\n",
                     format);
        return 0;
    }
    // The 1D and 3D branches of CreateGLResources have no compressed upload call.
    if (type == 0 && dimension != kDimension2D) {
        std::fprintf(stderr,
                     "CreateTextureFromDDS(): compressed DXGI format %u needs a 2D texture\n",
                     format);
        return 0;
    }
    if (isCube && width != height) return 0;  // cube faces are square
    if (isCube && arraySize > 6 && !(GLEW_VERSION_4_0 || GLEW_ARB_texture_cube_map_array)) {
        std::fprintf(stderr, "CreateTextureFromDDS(): this OpenGL has no cube-map arrays\n");
        return 0;
    }
    std::vector<D3D11_SUBRESOURCE_DATA> records;
    // A failed allocation becomes the usual 0 instead of an exception for the caller.
    try {
        records.resize(mipCount * arraySize);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    size_t w = 0, h = 0, d = 0;
    if (!FillInitData(bits, bitSize, width, height, depth, mipCount, arraySize, format, w, h, d,
                      records.data()))
        return 0;
    return CreateGLResources(dimension, w, h, d, mipCount, arraySize, format, isCube,
                             records.data());
}

unsigned int CreateDDSTextureFromFile(const char* path) {
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        std::fprintf(stderr, "%s could not be opened.\n", path ? path : "(null)");
        return 0;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // The smallest file is 4 + 124 = 128 bytes. A failed seek or ftell leaves size at -1, so this
    // test catches it too.
    if (size < long(sizeof(uint32_t) + sizeof(DDS_HEADER)) || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return 0;
    }
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size_t(size) + 1));
    if (!buffer) {
        std::fclose(file);
        return 0;
    }
    const size_t got = std::fread(buffer, 1, size_t(size), file);
    std::fclose(file);
    unsigned int id = 0;
    uint32_t magic = 0;
    std::memcpy(&magic, buffer, sizeof magic);
    if (got != size_t(size)) {
        // nothing: a file that shrank while read is not loaded
    } else if (magic != kMagic) {
        std::fprintf(stderr, "The file is not encoded as DDS format.\n");
    } else {
        const DDS_HEADER* header = reinterpret_cast<const DDS_HEADER*>(buffer + sizeof magic);
        size_t start = sizeof magic + sizeof(DDS_HEADER);
        // Both size fields must hold the structure sizes, 124 and 32, before other header fields
        // are used.
        bool ok =
            header->size == sizeof(DDS_HEADER) && header->ddspf.size == sizeof(DDS_PIXELFORMAT);
        if (ok && hasDX10(*header)) {
            // Pixel data then starts at byte 148 instead of 128. The length is checked here
            // because CreateTextureFromDDS reads the extra header without knowing where the file
            // ends.
            start += sizeof(DDS_HEADER_DXT10);
            ok = size_t(size) >= start;
        }
        if (ok) id = CreateTextureFromDDS(header, buffer + start, size_t(size) - start);
    }
    // Freed only now because the records point into this buffer; the GL has taken its copy of the
    // pixels by the time the upload calls return.
    std::free(buffer);
    return id;
}
