/*
 * Feeds small handmade files to the palette readers and checks the colours, return codes and
 * messages they produce. The fixture gives each test a temporary directory and removes it
 * afterwards, while two helpers assemble binary palettes byte by byte. Readers first fill the
 * target with a grey ramp and then overwrite the entries a file names, so leftover grey shows what
 * was not set. The last test works on the global palettes in memory, where a selection copies one
 * of them into the active palette.
 */
#include "util/mPalette.h"
#include "util/mPaletteFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Files made through write() or announced through path() are remembered, so a test that creates
// one in another way would leave its directory behind.
class PaletteFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/talvix_palette_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override {
        // The files go first because rmdir removes only an empty directory.
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    std::string write(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        // Binary mode keeps "\r\n" and zero bytes as given. The temporary stream is destroyed at
        // the end of the statement, so the content is on file before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        files_.push_back(path);
        return path;
    }
    // Names a file that the code under test will write, and registers it for removal.
    std::string path(const std::string& name) {
        files_.push_back(dir_ + "/" + name);
        return files_.back();
    }
    std::string dir_;
    std::vector<std::string> files_;
};

// Puts the lowest byte first whatever the host's byte order. The shift runs on an unsigned value,
// so negative numbers work too: -5 becomes FB FF FF FF.
std::string le32(int v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return s;
}

// Gives 5 + 4 + 11 + 60 = 80 bytes, after which the tests append records of four integers: a
// 1-based index and three components. The magic is taken as exactly five characters, without a
// terminator.
std::string binHeader(const char* magic) {
    std::string s(magic, 5);
    s += le32(15) + std::string(11, 'x');
    for (int i = 0; i < 15; ++i) s += le32(0);
    return s;
}

}  // namespace

TEST_F(PaletteFileTest, BinaryPaletteRoundTripsAndKeepsGreyRampForUnnamedEntries) {
    unsigned int colours[4] = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
    std::string p = path("A-00.bin");
    ASSERT_EQ(0, write_one_palette_bin(p.c_str(), "test palett", colours, 4));
    // Two entries more than the file holds, to see what the reader leaves in them.
    unsigned int back[6];
    ASSERT_EQ(0, read_palette_bin_file(p.c_str(), back, 6));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colours[i], back[i]);
    EXPECT_EQ(0x040404u, back[4]);
    EXPECT_EQ(0x050505u, back[5]);

    // Records with an index outside 1..count are skipped; components clamp.
    std::string body = binHeader("March") + le32(0) + le32(1) + le32(2) + le32(3) + le32(2) +
                       le32(-5) + le32(300) + le32(7) + le32(99) + le32(1) + le32(1) + le32(1);
    std::string q = write("B-00.bin", body);
    // Records 0 and 99 fall outside 1..3 and are dropped. Record 2 sets back[1]: -5 clamps to 0,
    // 300 to 255, and 7 stays. The first component lands in the lowest byte, which gives 0x07FF00.
    ASSERT_EQ(0, read_palette_bin_file(q.c_str(), back, 3));
    EXPECT_EQ(0x000000u, back[0]);
    EXPECT_EQ(0x07FF00u, back[1]);
    EXPECT_EQ(0x020202u, back[2]);
}

TEST_F(PaletteFileTest, BinaryPaletteRefusesBadMagicTruncationAndMissingFile) {
    unsigned int back[3];
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, read_palette_bin_file(write("m.bin", binHeader("march")).c_str(), back, 3));
    EXPECT_EQ("Invalid palette data.\n", testing::internal::GetCapturedStderr());
    // The grey ramp is in place even after a refusal, so a caller that ignores the result still
    // has defined colours.
    EXPECT_EQ(0x010101u, back[1]);

    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, read_palette_bin_file(write("t.bin", "Mar").c_str(), back, 3));
    std::string badCount = std::string("March") + le32(14);
    EXPECT_EQ(-1, read_palette_bin_file(write("c.bin", badCount).c_str(), back, 3));
    // The record breaks off after two of its four integers.
    std::string cut = binHeader("March") + le32(1) + le32(9);
    EXPECT_EQ(-1, read_palette_bin_file(write("r.bin", cut).c_str(), back, 3));
    testing::internal::GetCapturedStderr();

    testing::internal::CaptureStderr();
    std::string missing = dir_ + "/none.bin";
    EXPECT_EQ(-1, read_palette_bin_file(missing.c_str(), back, 3));
    EXPECT_EQ("Could not open file " + missing + "\n", testing::internal::GetCapturedStderr());
}

TEST_F(PaletteFileTest, ColourMapReadsCountedColoursSkippingComments) {
    unsigned int c[4];
    std::string p = write("x.rgb",
                          "ncolors=3\r\n# r g b\r\n255 0 0\r\n\t0 128 0\r\n"
                          "#\r\n0 0 255\r\n9 9 9\r\n");
    // The count ends the reading, so the fourth colour, 9 9 9, is not taken. Unlike in the binary
    // palette, the first component goes into the highest byte.
    ASSERT_EQ(0, read_ncl_colormap_file(p.c_str(), c, 4));
    EXPECT_EQ(0xFF0000u, c[0]);
    EXPECT_EQ(0x008000u, c[1]);
    EXPECT_EQ(0x0000FFu, c[2]);
    EXPECT_EQ(0xFCFCFCu, c[3]);  // inverted grey ramp where no colour was given

    // The key may sit in a comment; extra colours beyond the target are ignored.
    unsigned int two[2];
    p = write("y.rgb", "# ncolors=3 made by hand\n1 2 3\n4 5 6\n7 8 9\n");
    ASSERT_EQ(0, read_ncl_colormap_file(p.c_str(), two, 2));
    EXPECT_EQ(0x040506u, two[1]);

    // A file ending early is accepted with what it gave.
    p = write("z.rgb", "ncolors=5\n10 20 30\n");
    EXPECT_EQ(0, read_ncl_colormap_file(p.c_str(), c, 4));
    EXPECT_EQ(0x0A141Eu, c[0]);
    EXPECT_EQ(0xFEFEFEu, c[1]);
}

TEST_F(PaletteFileTest, ColourMapRefusesMissingKeyAndBadLines) {
    unsigned int c[3];
    testing::internal::CaptureStderr();
    // The key has to come before the first colour; a count on the second line is too late.
    EXPECT_EQ(-1, read_ncl_colormap_file(write("a.rgb", "1 2 3\nncolors=1\n").c_str(), c, 3));
    EXPECT_EQ(0xFFFFFFu, c[0]);
    EXPECT_EQ(-1,
              read_ncl_colormap_file(write("b.rgb", "ncolors=2\n1 2 3\n4 five 6\n").c_str(), c, 3));
    // Colours read before the bad line stay in the target, so a refusal does not mean that the
    // array is untouched.
    EXPECT_EQ(0x010203u, c[0]);
    EXPECT_EQ(-1, read_ncl_colormap_file(write("c.rgb", "").c_str(), c, 3));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("ncolors="));
    EXPECT_EQ(-1, read_ncl_colormap_file((dir_ + "/none.rgb").c_str(), c, 3));
}

// The target needs two integers per entry: with a count of 3, thresholds start at v[0] and colours
// at v[3]. Two lines for three entries are accepted.
TEST_F(PaletteFileTest, ValuedPaletteSplitsValuesAndColours) {
    int v[6] = {};
    std::string p = write("v.rgb", "200 255 0 0\n 210\t0 255 0\r\n");
    ASSERT_EQ(0, read_valued_palette_file(p.c_str(), v, 3));
    EXPECT_EQ(200, v[0]);
    EXPECT_EQ(210, v[1]);
    EXPECT_EQ(0xFF0000, v[3]);
    EXPECT_EQ(0x00FF00, v[4]);
    testing::internal::CaptureStderr();
    // A line needs four numbers, a threshold and three components; the second line here has three.
    EXPECT_EQ(-1, read_valued_palette_file(write("w.rgb", "1 2 3 4\n5 6 7\n").c_str(), v, 3));
    EXPECT_EQ(-1, read_valued_palette_file(write("u.rgb", "1 2 x 4\n").c_str(), v, 3));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(PaletteFileTest, TextPaletteTwin) {
    unsigned int c[3];
    std::string p = write("t.pal", "March 15 desc\n2 255 0 0\n");
    ASSERT_EQ(0, read_palette_text_file(p.c_str(), c, 3));
    // As in the binary form, the index counts from 1 and the first component is the lowest byte,
    // so "2 255 0 0" puts 0x0000FF into c[1].
    EXPECT_EQ(0x0000FFu, c[1]);
    EXPECT_EQ(0x020202u, c[2]);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, read_palette_text_file(write("h.pal", "March x desc\n").c_str(), c, 3));
    EXPECT_EQ(-1, read_palette_text_file(write("r.pal", "March 15 d\n1 2 3\n").c_str(), c, 3));
    testing::internal::GetCapturedStderr();
    // A file that cannot be opened gives 1, which tells it apart from the -1 for bad content.
    EXPECT_EQ(1, read_palette_text_file((dir_ + "/none.pal").c_str(), c, 3));
}

TEST(PaletteSelection, CopiesThemePaletteOrValuedPalette) {
    palette_radar[3][7] = 0x123456;
    ASSERT_EQ(0, mcolor_select_palette(PALETTE_THEME_RADAR, 3));
    EXPECT_EQ(0x123456u, nephogram_palette[7]);

    valued_palette_BD2E[0] = 190;
    valued_palette_BD2E[99] = 0xABCDEF;
    // The valued theme has a single palette, so the number 42 does not matter; the same number is
    // out of range for a theme with several.
    ASSERT_EQ(0, mcolor_select_palette(PALETTE_THEME_VALUED, 42));
    EXPECT_EQ(190u, nephogram_palette[0]);
    EXPECT_EQ(0xABCDEFu, nephogram_palette[99]);

    for (auto bad : {std::make_pair(1, 10), std::make_pair(5, 0), std::make_pair(0, -1)}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1,
                  mcolor_select_palette(static_cast<enum_palette_theme>(bad.first), bad.second));
        EXPECT_EQ("Invalid palette theme or number.\n", testing::internal::GetCapturedStderr());
        // The 190 comes from the valued selection above, so that selection has to run before this
        // loop.
        EXPECT_EQ(190u, nephogram_palette[0]);  // unchanged
    }
}
