// DDS files made by the test: which load, as which texture, with which
// texels, and which fail (and what they say). Run these under
// AddressSanitizer too: no level may be read past its bytes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "backend_fixture.h"
#include "dds_writer_support.h"
#include "mgral/opengl3/DDSTextureLoader.h"

namespace {

// The bytes run 3, 10, 17, 24 and so on, modulo 256. As 7 is odd, the pattern repeats only after
// 256 bytes, so a swapped channel, a wrong level offset or a skipped byte shows up in the
// comparisons.
std::vector<uint8_t> bytesOf(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 3);
    return v;
}

// The texture now bound to the target on the active unit. A target other than the four named is
// taken for a 2D array.
GLint binding(GLenum target) {
    const GLenum query = target == GL_TEXTURE_2D         ? GL_TEXTURE_BINDING_2D
                         : target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP
                         : target == GL_TEXTURE_3D       ? GL_TEXTURE_BINDING_3D
                         : target == GL_TEXTURE_1D       ? GL_TEXTURE_BINDING_1D
                                                         : GL_TEXTURE_BINDING_2D_ARRAY;
    GLint id = 0;
    glGetIntegerv(query, &id);
    return id;
}

// One file and its expected outcome. The edit starts from a default DdsSpec, and dataBytes counts
// what follows the headers, so a case can be made one byte short without touching its header.
struct Case {
    std::string name;
    std::function<void(DdsSpec&)> edit;
    size_t dataBytes;
    GLenum target;        // 0: the load fails
    std::string message;  // the whole standard error output
};

const std::string kRefused = "CreateTextureFromDDS(): DXGI format ";

}  // namespace

TEST_F(BackendTest, DdsFilesLoadOrFailAsTheirHeadersSay) {
    // Masks for red, green, blue and alpha over a little-endian 32-bit texel: red at 0xff0000 is
    // the third byte in the file, so the bytes lie as B, G, R, A.
    const uint32_t bgra[4] = {0xff0000, 0xff00, 0xff, 0xff000000};
    const Case cases[] = {
        {"rgba8, mip count 0", [](DdsSpec& s) { s.width = s.height = 2; }, 16, GL_TEXTURE_2D, ""},
        {"bgra8 masks",
         [&](DdsSpec& s) {
             s.width = s.height = 2;
             std::memcpy(s.masks, bgra, sizeof bgra);
         },
         16, GL_TEXTURE_2D, ""},
        {"mip count 3", [](DdsSpec& s) { s.width = s.height = 4, s.mips = 3; }, 64 + 16 + 4,
         GL_TEXTURE_2D, ""},
        {"last level truncated", [](DdsSpec& s) { s.width = s.height = 4, s.mips = 3; }, 83, 0, ""},
        {"mip count 16", [](DdsSpec& s) { s.width = s.height = 4, s.mips = 16; }, 4096, 0, ""},
        {"six cube faces",
         [](DdsSpec& s) {
             // 0x200 marks a cube map and 0xFE00 holds that bit again with the six face bits. The
             // case for one face sets just 0x400 beside it, and must fail although it has bytes
             // for six faces.
             s.width = s.height = 2;
             s.caps2 = 0x200 | 0xFE00;
         },
         6 * 16, GL_TEXTURE_CUBE_MAP, ""},
        {"one cube face", [](DdsSpec& s) { s.caps2 = 0x200 | 0x400; }, 6 * 4, 0, ""},
        {"volume",
         [](DdsSpec& s) {
             // The depth counts only with the flag 0x800000 in the header. 2 x 2 x 2 texels of 4
             // bytes make the 32 data bytes.
             s.width = s.height = s.depth = 2;
             s.flags |= 0x800000;
         },
         32, GL_TEXTURE_3D, ""},
        {"luminance 3 x 3, rows of 3 bytes",
         [](DdsSpec& s) {
             s.width = s.height = 3;
             s.formatFlags = 0x20000, s.bits = 8;
             s.masks[0] = 0xff, s.masks[1] = s.masks[2] = s.masks[3] = 0;
         },
         9, GL_TEXTURE_2D, ""},
        {"16-bit 565",
         [](DdsSpec& s) {
             // Three texels of 2 bytes make a row of 6, which is no multiple of 4: an upload with
             // GL's default row alignment would expect padding that the file does not have.
             s.width = 3, s.height = 1, s.bits = 16;
             s.masks[0] = 0xf800, s.masks[1] = 0x7e0, s.masks[2] = 0x1f, s.masks[3] = 0;
         },
         6, GL_TEXTURE_2D, ""},
        {"DX10 rgba8", [](DdsSpec& s) { s.dx10 = true, s.width = s.height = 2; }, 16, GL_TEXTURE_2D,
         ""},
        {"DX10 2D array of 3", [](DdsSpec& s) { s.dx10 = true, s.arraySize = 3; }, 12,
         GL_TEXTURE_2D_ARRAY, ""},
        {"DX10 1D", [](DdsSpec& s) { s.dx10 = true, s.dimension = 2, s.width = 4; }, 16,
         GL_TEXTURE_1D, ""},
        {"DX10 array size 0", [](DdsSpec& s) { s.dx10 = true, s.arraySize = 0; }, 16, 0, ""},
        {"DX10 format 105", [](DdsSpec& s) { s.dx10 = true, s.dxgi = 105; }, 16, 0, ""},
        {"DX10 dimension 5", [](DdsSpec& s) { s.dx10 = true, s.dimension = 5; }, 16, 0, ""},
        {"DX10 3D without the volume flag", [](DdsSpec& s) { s.dx10 = true, s.dimension = 4; }, 16,
         0, ""},
        {"DX10 1D with a height", [](DdsSpec& s) { s.dx10 = true, s.dimension = 2, s.height = 2; },
         16, 0, ""},
        {"DX10 compressed volume",
         [](DdsSpec& s) {
             // Dimension 4 is a 3D texture and format 80 is BC4. The 16 bytes are more than the
             // one 8-byte block needs, so the refusal comes from the combination and not from
             // missing data.
             s.dx10 = true, s.dimension = 4, s.dxgi = 80, s.flags |= 0x800000, s.depth = 1;
         },
         16, 0, "CreateTextureFromDDS(): compressed DXGI format 80 needs a 2D texture\n"},
        {"BC4 8 x 8, four levels",
         [](DdsSpec& s) {
             // BC4 stores 4 x 4 blocks of 8 bytes. 8 x 8 takes four blocks, 32 bytes; the levels 4
             // x 4, 2 x 2 and 1 x 1 still take a whole block each, so the chain is 56 bytes.
             s.width = s.height = 8, s.mips = 4;
             s.formatFlags = 0x4, s.fourCC = ddsFourCC("ATI1");
         },
         4 * 8 + 8 + 8 + 8, GL_TEXTURE_2D, ""},
        {"BC4 with a level short",
         [](DdsSpec& s) {
             // The same chain with 55 of its 56 bytes: the last level is one byte short, and the
             // whole file must be refused, not just that level.
             s.width = s.height = 8, s.mips = 4;
             s.formatFlags = 0x4, s.fourCC = ddsFourCC("ATI1");
         },
         55, 0, ""},
        {"RGBG refused",
         [](DdsSpec& s) {
             // Two texels share 4 bytes in this format, so a width of 2 gives the data its full
             // size and the format alone is the reason for the refusal.
             s.width = 2;
             s.formatFlags = 0x4, s.fourCC = ddsFourCC("RGBG");
         },
         4, 0, kRefused + "68 is not uploaded by this loader\n"},
        {"unknown masks", [](DdsSpec& s) { s.masks[3] = 0xf; }, 4, 0, ""},
        {"header size 123", [](DdsSpec& s) { s.headerSize = 123; }, 4, 0, ""},
        {"pixel format size 31", [](DdsSpec& s) { s.formatSize = 31; }, 4, 0, ""},
        {"no magic", [](DdsSpec& s) { s.magic = 0x20534443; }, 4, 0,
         "The file is not encoded as DDS format.\n"},
    };
    // Numbers the files, so that each case loads a file of its own and not one left by the case
    // before.
    int n = 0;
    for (const Case& c : cases) {
        DdsSpec spec;
        c.edit(spec);
        const std::string path = writeTestFile("case" + std::to_string(n++) + ".dds",
                                               ddsBytes(spec, bytesOf(c.dataBytes)));
        // Capturing starts after the file is written and ends right after the load, so the text
        // compared is the loader's. An empty message therefore also demands silence, for failures
        // too.
        testing::internal::CaptureStderr();
        const unsigned int id = CreateDDSTextureFromFile(path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
        EXPECT_EQ(id != 0, c.target != 0) << c.name;
        // A loaded texture is expected to be still bound to its target; this is how the test
        // learns which kind of texture was made.
        if (id && c.target) {
            EXPECT_EQ(binding(c.target), GLint(id)) << c.name;
            EXPECT_EQ(gltest_drain_errors(), 0u) << c.name;
        }
        if (id) glDeleteTextures(1, &id);
    }
}

TEST_F(BackendTest, DdsTexelsArriveInTheirChannelsAndLevels) {
    // BGRA bytes come back as RGBA; every level holds its own part of the file.
    DdsSpec s;
    s.width = s.height = 4;
    s.mips = 3;
    const uint32_t bgra[4] = {0xff0000, 0xff00, 0xff, 0xff000000};
    std::memcpy(s.masks, bgra, sizeof bgra);
    const std::vector<uint8_t> data = bytesOf(64 + 16 + 4);
    const unsigned int id =
        CreateDDSTextureFromFile(writeTestFile("bgra.dds", ddsBytes(s, data)).c_str());
    ASSERT_NE(id, 0u);
    // Start of the current level in the file's data: 0 for 4 x 4, 64 for 2 x 2 and 80 for 1 x 1.
    // The levels lie one after another, largest first.
    size_t offset = 0;
    for (int level = 0, side = 4; level < 3; ++level, side /= 2) {
        // Four bytes per texel keep the rows a multiple of 4, so GL's default pack alignment adds
        // nothing and this size is enough.
        std::vector<uint8_t> back(side * side * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        for (int t = 0; t < side * side; ++t) {
            const uint8_t* src = &data[offset + 4 * t];
            EXPECT_EQ(back[4 * t + 0], src[2]) << level;
            EXPECT_EQ(back[4 * t + 1], src[1]) << level;
            EXPECT_EQ(back[4 * t + 2], src[0]) << level;
            EXPECT_EQ(back[4 * t + 3], src[3]) << level;
        }
        offset += side * side * 4;
    }
    // The maximum level is an index, so three levels give 2. GL's default of 1000 would show that
    // the loader had left it unset.
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 2);  // a chain of 3 levels is complete
    glDeleteTextures(1, &id);

    // Cube faces in the order +X, -X, +Y, -Y, +Z, -Z.
    DdsSpec cube;
    cube.width = cube.height = 1;
    cube.caps2 = 0x200 | 0xFE00;
    const std::vector<uint8_t> faces = bytesOf(24);
    const unsigned int c =
        CreateDDSTextureFromFile(writeTestFile("cube.dds", ddsBytes(cube, faces)).c_str());
    ASSERT_NE(c, 0u);
    // GL numbers the six face targets consecutively from +X in the file's order, so one index
    // picks both the face and its 4 bytes.
    for (int face = 0; face < 6; ++face) {
        uint8_t back[4];
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
        EXPECT_EQ(std::memcmp(back, &faces[4 * face], 4), 0) << face;
    }
    glDeleteTextures(1, &c);

    // Luminance rows of 3 bytes: no padding is read.
    DdsSpec lum;
    lum.width = lum.height = 3;
    lum.formatFlags = 0x20000, lum.bits = 8;
    lum.masks[0] = 0xff, lum.masks[1] = lum.masks[2] = lum.masks[3] = 0;
    const std::vector<uint8_t> grey = bytesOf(9);
    const unsigned int l =
        CreateDDSTextureFromFile(writeTestFile("lum.dds", ddsBytes(lum, grey)).c_str());
    ASSERT_NE(l, 0u);
    uint8_t back[9];
    // With the default alignment of 4, GL would start the rows 4 bytes apart and write 4 + 4 + 3 =
    // 11 bytes into an array of 9.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(std::memcmp(back, grey.data(), 9), 0);
    glDeleteTextures(1, &l);
}

TEST_F(BackendTest, ShortAndMissingDdsFiles) {
    // 127 bytes: too short for a header, and nothing is said.
    std::vector<uint8_t> bytes = ddsBytes(DdsSpec(), {});
    // 4 bytes of magic and 124 of header. Dropping one byte then gives the longest file that is
    // still too short.
    ASSERT_EQ(bytes.size(), 128u);
    bytes.pop_back();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateDDSTextureFromFile(writeTestFile("short.dds", bytes).c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A DX10 file that ends inside its second header.
    DdsSpec dx10;
    dx10.dx10 = true;
    bytes = ddsBytes(dx10, {});
    // The full file is 128 + 20 = 148 bytes, so the cut takes the last 8 bytes of the DX10 header.
    bytes.resize(140);
    EXPECT_EQ(CreateDDSTextureFromFile(writeTestFile("dx10short.dds", bytes).c_str()), 0u);
    const std::string missing = testing::TempDir() + "nothing-here.dds";
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateDDSTextureFromFile(missing.c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), missing + " could not be opened.\n");
}

TEST(DdsFormats, SurfaceSizesAndFormatTables) {
    // Bytes in all, bytes per row and number of rows. For block formats a row is a row of blocks:
    // 5 x 5 in format 71 takes 2 x 2 blocks of 8 bytes, so 16 per row, 2 rows, 32 bytes. Format 68
    // packs texels in pairs: 3 wide rounds up to two pairs, 8 bytes.
    struct Size {
        size_t w, h;
        uint32_t format;
        size_t bytes, row, rows;
    } sizes[] = {
        {4, 4, 28, 64, 16, 4}, {3, 3, 61, 9, 3, 3}, {5, 5, 71, 32, 16, 2},
        {1, 1, 77, 16, 16, 1}, {0, 0, 71, 0, 0, 0}, {3, 2, 68, 16, 8, 2},
        {2, 2, 2, 64, 32, 2},  {3, 1, 85, 6, 6, 1}, {9, 9, 83, 144, 48, 3},
    };
    for (const Size& s : sizes) {
        // Starting at 1 shows that the zeros of the empty surface are really written.
        size_t bytes = 1, row = 1, rows = 1;
        GetSurfaceInfo(s.w, s.h, s.format, &bytes, &row, &rows);
        EXPECT_EQ(bytes, s.bytes) << s.format << " " << s.w;
        EXPECT_EQ(row, s.row) << s.format << " " << s.w;
        EXPECT_EQ(rows, s.rows) << s.format << " " << s.w;
    }
    // 0 bits is the answer for a format without a known size, here 105 and 116.
    struct Bits {
        uint32_t format;
        size_t bits;
    } bits[] = {{2, 128}, {6, 96}, {10, 64}, {28, 32}, {49, 16}, {61, 8},   {66, 1},
                {71, 4},  {74, 8}, {87, 32}, {98, 8},  {105, 0}, {115, 16}, {116, 0}};
    for (const Bits& b : bits) EXPECT_EQ(BitsPerPixel(b.format), b.bits) << b.format;
    DDS_PIXELFORMAT p = {32, 0x4, ddsFourCC("DXT5"), 0, {0}, 0, 0, 0};
    EXPECT_EQ(GetDXGIFormat(p), 77u);
    // The fourCC field can also hold a plain number in place of four characters: 113 is RGBA in
    // 16-bit floats, DXGI format 10.
    p.fourCC = 113;
    EXPECT_EQ(GetDXGIFormat(p), 10u);
    // The flag 0x2 means alpha only. The masks are all 0 here, so the flag and the 8 bits must be
    // enough.
    p = {32, 0x2, 0, 8, 0, 0, 0, 0};
    EXPECT_EQ(GetDXGIFormat(p), 65u);
    p = {32, 0x20000, 0, 16, 0xff, 0, 0, 0xff00};
    EXPECT_EQ(GetDXGIFormat(p), 49u);
    p = {32, 0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0};
    EXPECT_EQ(GetDXGIFormat(p), 0u);  // 24-bit RGB has no DXGI format
}
