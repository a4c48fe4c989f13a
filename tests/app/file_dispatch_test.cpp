/*
 * Writes small files into the test temporary directory, asks find_data_type for their type code,
 * and passes some of them to process_micaps_file to see whether a layer results. The code comes
 * first from the name or the opening bytes; the opener chosen by it then decides whether the file
 * loads. Layers land in the global gl_man, so the tests that expect an exact count empty it first.
 * Standard error is captured around calls expected to complain, either to check the message or to
 * keep it out of the test output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

// Writes by length in binary mode, so the zero bytes of a binary version number reach the file. A
// file of the same name is replaced.
std::string write_file(const std::string& name, const std::string& bytes) {
    std::string path = testing::TempDir() + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

// Seven letters followed by the four bytes of the version in the machine's own byte order, 11
// bytes in all.
std::string rainbow_binary(int32_t version) {
    std::string s = "RAINBOW";
    s.append(reinterpret_cast<const char*>(&version), 4);
    return s;
}

}  // namespace

// Rows with empty contents show the name deciding alone, whatever its letter case. Elsewhere the
// first bytes decide: blanks before "diamond" are skipped, but a tab or a newline there gives 0.
// For "rainbow" the code is 200 plus the version, so 7 gives 207, while a negative or huge version
// falls back to 200.
TEST(FileDispatch, FindDataType) {
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    } cases[] = {
        {"T850.GRIB2", "", 107},
        {"a.awx", "", 101},
        {"b.Nc", "", 105},
        {"c.grib", "", 106},
        {"d.kmz", "", 114},
        {"e.syn", "", 31},
        {"f.000", "  diamond 4 test\n", 4},
        {"g.000", "\tdiamond 4 test\n", 0},
        {"h.000", "\ndiamond 4 test\n", 0},
        {"i.000", "diamond 118 x\n", 118},
        {"j.000", "diamond x\n", 0},
        {"k.bin", rainbow_binary(7), 207},
        {"l.txt", "rainbow 7\n", 207},
        {"k2.bin", rainbow_binary(INT32_MAX), 200},  // no kind: no overflow into a negative code
        {"k3.bin", rainbow_binary(-7), 200},
        {"l2.txt", "rainbow 2147483647\n", 200},
        {"l3.txt", "rainbow 99999999999999999999\n", 200},
        {"m.txt", "WNDROBS 01.20\n", 111},
        {"n.grib.bz2", "GRIB", 0},
    };
    for (auto& c : cases) {
        std::string path = write_file(c.name, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(find_data_type(path.c_str()), c.code) << c.name;
        testing::internal::GetCapturedStderr();
    }
    std::string fixture = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";
    EXPECT_EQ(find_data_type(fixture.c_str()), 4);  // a blank before "diamond"
    testing::internal::CaptureStderr();
    EXPECT_EQ(find_data_type("/nonexistent/file.000"), 0);
    // Compared whole, so an extra message about the missing file would fail too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fail to open file /nonexistent/file.000.\n");
}

// A recognised type need not open: type 6 is refused with two messages, while 118 is accepted by
// the dispatcher.
TEST(FileDispatch, UnservedAndBrokenFilesFail) {
    std::string type6 = write_file("type6.000", "diamond 6 x\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(process_micaps_file(type6.c_str(), true));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("This data type is not formally supported yet\n"), std::string::npos);
    EXPECT_NE(err.find("This data type cannot be processed yet\n"), std::string::npos);
    std::string accepted = write_file("type118.000", "diamond 118 x\n");
    EXPECT_TRUE(process_micaps_file(accepted.c_str(), true));
    // Its own opener is never called by the dispatcher, and does nothing.
    const int layers = gl_man.layer_count();
    EXPECT_FALSE(process_micaps_datatype118(accepted.c_str(), true));
    EXPECT_FALSE(process_micaps_datatype118(accepted.c_str(), false));
    EXPECT_EQ(gl_man.layer_count(), layers);
    // The first line is enough to reach the type-4 opener, which then fails because the header
    // stops after three numbers.
    std::string broken = write_file("broken4.000", "diamond 4 x\n1 2 3\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(
        process_micaps_file(broken.c_str(), true));  // the opener's verdict, not a blanket true
    testing::internal::GetCapturedStderr();
}

// Each predicate gets at least one code it accepts and one it refuses; 103 and 104 sit on either
// side of a limit.
TEST(FileDispatch, Predicates) {
    EXPECT_TRUE(IsMicapsGraphicsLayer(1));
    EXPECT_TRUE(IsMicapsGraphicsLayer(103));
    EXPECT_FALSE(IsMicapsGraphicsLayer(104));
    EXPECT_TRUE(IsUniversalModelLayer(201));
    EXPECT_FALSE(IsUniversalModelLayer(110));
    EXPECT_TRUE(IsBitmapGraphicsLayer(13));
    EXPECT_FALSE(IsBitmapGraphicsLayer(105));
    EXPECT_TRUE(IsContourGraphicsLayer(118));
    EXPECT_FALSE(IsContourGraphicsLayer(5));
}

TEST(FileDispatch, ShippedSamplesAreMicapsFiles) {
    const std::string dir = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/";
    EXPECT_EQ(find_data_type((dir + "24011508.000").c_str()), 4);
    EXPECT_EQ(find_data_type((dir + "24011508.t2m").c_str()), 3);
}

TEST(FileDispatch, WindGridOpensIntoOneStreamLayer) {
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041720.048";
    gl_man.remove_all_layers();
    EXPECT_EQ(find_data_type(sample.c_str()), 11);
    ASSERT_TRUE(process_micaps_file(sample.c_str(), true));
    // Stops here on a wrong count, because the next lines index entry 0.
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 11);
    mGraphicLayerStream* layer = dynamic_cast<mGraphicLayerStream*>(gl_man.get_current_graphics());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->filename(), sample);
    EXPECT_EQ(layer->contour_count, 0);  // nothing is computed on opening
    // Compares addresses: the layer must use the main window's own layout manager, not an equal
    // one.
    EXPECT_EQ(layer->layout, &gMainWindowLayoutMan);
    // Replacing keeps one entry; a broken file changes nothing.
    ASSERT_TRUE(process_micaps_file(sample.c_str(), false));
    EXPECT_EQ(gl_man.layer_count(), 1);
    // The header announces 2 by 2 points, but two values follow.
    std::string broken =
        write_file("broken11.000", "diamond 11 x\n2017 4 17 20 48 850\n1 1 0 1 0 1 2 2\n1 2\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(process_micaps_file(broken.c_str(), true));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gl_man.layer_count(), 1);
    gl_man.remove_all_layers();
}

// A grid whose contouring is refused opens as no layer, never as an empty one.
TEST(FileDispatch, GridThatCannotBeContouredFails) {
    gl_man.remove_all_layers();
    std::string text =
        "diamond 4 rough\n24 1 15 8 0 500\n0.5 0.5 0 180 -90 90 361 361 0.01 4600 5400 1 0\n";
    // A value such as "5000.00" takes seven characters and one separator, so nine per point avoids
    // regrowing the string.
    text.reserve(text.size() + 361 * 361 * 9);
    char value[32];
    for (int j = 0; j < 361; ++j)
        for (int i = 0; i < 361; ++i) {
            // The values stay within 5000 plus or minus 340. At the header's interval of 0.01 that
            // range alone spans up to 68,000 contour levels, which is what provokes the refusal.
            snprintf(value, sizeof value, "%.2f%c",
                     5000 + 300 * std::sin(i * 0.35) * std::cos(j * 0.45) +
                         40 * std::sin(i * 6.5 + j * 3.6),
                     i % 10 == 9 ? '\n' : ' ');
            text += value;
        }
    const std::string path = write_file("rough4.000", text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(process_micaps_file(path.c_str(), true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("contour interval is too small"), std::string::npos) << err;
    EXPECT_EQ(gl_man.layer_count(), 0);
}
