/*
 * Exercises transfer functions, which turn a position into an HSV colour and an opacity by
 * interpolating between control points. The tests cover the interpolation itself, the RGBA table
 * built from it, equality, the stream text form and the reader of .tf files. Several start from
 * one sample function whose two hues lie on either side of the wrap at 1. File tests write their
 * input into a temporary directory and capture stderr, because the reader reports the reason for a
 * failure there. The locale test does its work in a child process, since it changes a setting of
 * the whole process.
 */
#include "decimal_comma_support.h"
#include "util/mColor.h"
#include "util/mTransferFunction.h"
#include "util/mTransferFunctionFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

namespace {

// The hues 0.9 and 0.1 are 0.2 apart through 1.0 but 0.8 apart the other way, so a plain linear
// mix is noticed at once. The opacity points cover only 0.2 to 0.8 and leave both ends free for
// checking what happens outside them. The second number of each point is a reserved field that the
// text form leaves out.
mTransferFunction twoHueFunction() {
    mTransferFunction tf;
    tf.id = 3;
    tf.setName("Test");
    tf.colorControlPoints = {{0, 0, 0.9f, 1, 1}, {1, 0, 0.1f, 0.5f, 0.5f}};
    tf.opacityControlPoints = {{0.2f, 0, 0.1f}, {0.8f, 0, 0.7f}};
    return tf;
}

// The unnamed stream is destroyed at the end of its statement, so the content is flushed and the
// file closed before the path is returned. The directory object must outlive each use of that
// path.
std::string writeFile(const QTemporaryDir& dir, const char* name, const std::string& content) {
    std::string path = dir.filePath(name).toStdString();
    std::ofstream(path) << content;
    return path;
}

}  // namespace

TEST(TransferFunction, NewObjectIsEmpty) {
    mTransferFunction tf;
    EXPECT_EQ(tf.id, 0);
    EXPECT_STREQ(tf.name, "");
    EXPECT_TRUE(tf.colorControlPoints.empty());
    EXPECT_TRUE(tf.opacityControlPoints.empty());
    EXPECT_EQ(tf.dataMin, 0.0f);
    EXPECT_EQ(tf.dataMax, 1.0f);
    EXPECT_EQ(tf.opacityScale, 1.0f);
}

TEST(TransferFunction, HueGoesTheShortWayRound) {
    // From 0.9 to 0.1 the hue climbs by 0.2: a quarter of the way is 0.95, and three quarters is
    // 1.05, which wraps to 0.05. Exactly halfway stays 1.0 and is not turned into 0, in both
    // directions. Hues 0 and 0.5 are equally far apart either way round, and the direct way is
    // expected.
    const struct {
        float h0, h1, t, expected;
    } cases[] = {
        {0.9f, 0.1f, 0.5f, 1.0f}, {0.9f, 0.1f, 0.25f, 0.95f}, {0.9f, 0.1f, 0.75f, 0.05f},
        {0.1f, 0.9f, 0.5f, 1.0f}, {0.2f, 0.6f, 0.5f, 0.4f},   {0.0f, 0.5f, 0.5f, 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(mTransferFunction::circularInterpolate(c.h0, c.h1, c.t), c.expected, 1e-6)
            << c.h0 << " " << c.h1 << " " << c.t;

    mTransferFunction tf = twoHueFunction();
    float h, s, v;
    tf.mapColor(0.5f, &h, &s, &v);
    EXPECT_NEAR(h, 1.0f, 1e-6);
    // Only the hue is circular; saturation is a plain mean here, (1 + 0.5) / 2 = 0.75.
    EXPECT_NEAR(s, 0.75f, 1e-6);
    tf.mapColor(0.25f, &h, &s, &v);
    EXPECT_NEAR(h, 0.95f, 1e-6);
    // Positions outside the points take the colour of the nearest end point instead of continuing
    // the slope.
    tf.mapColor(-3, &h, &s, &v);
    EXPECT_FLOAT_EQ(h, 0.9f);
    tf.mapColor(7, &h, &s, &v);
    EXPECT_FLOAT_EQ(h, 0.1f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST(TransferFunction, GreyTakesItsPartnersHue) {
    mTransferFunction tf;
    // The first point has saturation 0, so its stored hue 0.0 means nothing. Mixing it in the
    // short way round would give 0.8 at the middle, a tint that neither point has; the hue must
    // stay 0.6 while the saturation rises.
    tf.colorControlPoints = {{0, 0, 0.0f, 0, 0.5f}, {1, 0, 0.6f, 1, 1}};
    float h, s, v;
    tf.mapColor(0.5f, &h, &s, &v);
    EXPECT_FLOAT_EQ(h, 0.6f);
    EXPECT_FLOAT_EQ(s, 0.5f);
}

TEST(TransferFunction, OpacityIsScaledAndHeldOutside) {
    mTransferFunction tf = twoHueFunction();
    tf.opacityScale = 0.5f;
    // The scale also applies to held values: 0.1 * 0.5 below the first point and 0.7 * 0.5 above
    // the last.
    EXPECT_FLOAT_EQ(tf.mapOpacity(0.0f), 0.05f);
    EXPECT_FLOAT_EQ(tf.mapOpacity(1.0f), 0.35f);
    EXPECT_FLOAT_EQ(tf.mapOpacity(0.5f), 0.2f);
    tf.opacityControlPoints.push_back({0.9f, 0, 1.0f});
    // The position now falls into the second segment: halfway between 0.7 and 1.0 is 0.85, and the
    // scale makes it 0.425.
    EXPECT_FLOAT_EQ(tf.mapOpacity(0.85f), 0.425f);
}

TEST(TransferFunction, DegeneratePointListsStayFinite) {
    mTransferFunction none;
    // The start values lie outside the valid range, so outputs left unwritten for an empty point
    // list would show in the sum.
    float h = -5, s = -5, v = -5;
    none.mapColor(0.5f, &h, &s, &v);
    EXPECT_EQ(h + s + v, 0.0f);
    EXPECT_EQ(none.mapOpacity(0.5f), 0.0f);

    mTransferFunction one;
    one.colorControlPoints = {{0.3f, 0, 0.4f, 0.5f, 0.6f}};
    one.opacityControlPoints = {{0.3f, 0, 0.7f}};
    for (float x : {-1.0f, 0.3f, 2.0f}) {
        one.mapColor(x, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, 0.4f);
        EXPECT_FLOAT_EQ(one.mapOpacity(x), 0.7f);
    }

    mTransferFunction step;  // two points at the same position: a step
    // The segment has width 0, so dividing by it must be avoided. At the shared position the later
    // point wins: 0.2 holds below 0.5 and 0.8 from 0.5 onwards.
    step.opacityControlPoints = {{0.5f, 0, 0.2f}, {0.5f, 0, 0.8f}};
    EXPECT_FLOAT_EQ(step.mapOpacity(0.4f), 0.2f);
    EXPECT_FLOAT_EQ(step.mapOpacity(0.5f), 0.8f);
    EXPECT_FLOAT_EQ(step.mapOpacity(0.6f), 0.8f);
    // NaN fails every ordering test, so a search through the points that relies on comparisons
    // must still end in a finite value.
    EXPECT_FALSE(std::isnan(step.mapOpacity(NAN)));

    float table[4 * 8];
    none.makeColorLookupTable(table, 8);
    for (float f : table) EXPECT_FALSE(std::isnan(f));
    float single[4] = {-1, -1, -1, -1};
    // With one entry, spacing by i / (n - 1) would divide by zero. The opacity 0.1 shows that the
    // sample lies no further than the first opacity point.
    twoHueFunction().makeColorLookupTable(single, 1);
    EXPECT_FALSE(std::isnan(single[0]));
    EXPECT_FLOAT_EQ(single[3], 0.1f);
    twoHueFunction().makeColorLookupTable(single, 0);  // nothing
}

TEST(TransferFunction, LookupTableCoversTheDataRange) {
    mTransferFunction tf = twoHueFunction();
    // Recomputes one entry from mapColor, the HSV conversion and mapOpacity, and compares it with
    // four floats in the order red, green, blue, opacity. The function is captured by reference,
    // so the lambda sees the range set just before each call.
    auto expectEntry = [&](const float* table, int i, float x) {
        float h, s, v, r, g, b;
        tf.mapColor(x, &h, &s, &v);
        mcolor_hsv2rgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(table[4 * i], r, 1e-5) << i;
        EXPECT_NEAR(table[4 * i + 1], g, 1e-5) << i;
        EXPECT_NEAR(table[4 * i + 2], b, 1e-5) << i;
        EXPECT_NEAR(table[4 * i + 3], tf.mapOpacity(x), 1e-5) << i;
    };
    float table[256 * 4];
    // Entry i lies i / 255 of the way through the data range, so the expected colours are the same
    // for every range, also a negative one or one far from zero. Both ends are included: entry 0
    // is position 0 and entry 255 is position 1.
    const struct { float min, max; } ranges[] = {{0, 1}, {10, 20}, {-40, -10}, {5000, 5800}};
    for (const auto& range : ranges) {
        tf.dataMin = range.min;
        tf.dataMax = range.max;
        tf.makeColorLookupTable(table, 256);
        for (int i : {0, 1, 100, 128, 254, 255}) expectEntry(table, i, i / 255.0f);
    }
    tf.dataMin = tf.dataMax = 7;  // no range: every entry samples 0
    tf.makeColorLookupTable(table, 256);
    expectEntry(table, 200, 0);
}

TEST(TransferFunction, EqualityIgnoresIdAndName) {
    mTransferFunction a = twoHueFunction(), b = twoHueFunction();
    b.id = 9;
    b.setName("Other");
    // The reserved field takes no part in the comparison either.
    b.colorControlPoints[0].reserved = 42;
    EXPECT_TRUE(a == b);
    // Numbers are compared with a tolerance: 5e-7 passes as equal, the further 1e-3 does not.
    b.dataMax += 5e-7f;
    EXPECT_FALSE(a != b);
    b.dataMax += 1e-3f;
    EXPECT_TRUE(a != b);
    // Copying back removes the earlier change, so each difference is tested alone.
    b = a;
    b.opacityControlPoints[1].opacity = 0.71f;
    EXPECT_TRUE(a != b);
    b = a;
    b.colorControlPoints.pop_back();
    EXPECT_TRUE(a != b);
}

TEST(TransferFunction, TextFormRoundTrip) {
    mTransferFunction tf;
    tf.id = 1;
    tf.setName("Reversed");
    tf.opacityControlPoints = {{0, 0, 0}, {1, 0, 0.5f}};
    tf.colorControlPoints = {{0.5f, 0, 0.666667f, 1, 1}};
    tf.dataMin = -12.5f;
    tf.dataMax = 30;
    tf.opacityScale = 2;
    std::stringstream ss;
    ss << tf;
    // This fixes the layout: id and name, the opacity count and points, the colour count and
    // points, the data range, then the opacity scale. The reader depends on that order because
    // only the counts separate the parts. The blank after a colour point belongs to the expected
    // text.
    EXPECT_EQ(ss.str(), "1 Reversed\n2\n0 0\n1 0.5\n1\n0.5 0.666667 1 1 \n-12.5 30\n2\n");

    mTransferFunction back = twoHueFunction();  // points are replaced, not appended
    ss >> back;
    EXPECT_TRUE(back == tf);
    EXPECT_EQ(back.id, 1);
    EXPECT_STREQ(back.name, "Reversed");

    // Names the text form cannot carry are written as one word.
    mTransferFunction unnamed = twoHueFunction();
    unnamed.setName("");
    std::stringstream s2;
    // Two functions in one stream show why an empty name needs a placeholder. If nothing were
    // written, the reader would take the opacity count as the name, and every later value, the
    // second function included, would shift.
    s2 << unnamed << unnamed;
    mTransferFunction first, second;
    s2 >> first >> second;
    EXPECT_STREQ(first.name, "");
    EXPECT_TRUE(second == unnamed);
    unnamed.setName("two words");
    std::stringstream s3;
    s3 << unnamed;
    s3 >> first;
    EXPECT_STREQ(first.name, "two_words");
    // Equality holds although the blank became an underscore, because names are not compared.
    EXPECT_TRUE(first == unnamed);
}

TEST(TransferFunction, TextFormWithBadCountsDoesNotRunAway) {
    // The count promises a billion points and two follow. The reader has to stop when the input
    // ends and keep those two, so it cannot reserve memory by the count alone.
    std::stringstream ss("0 Bad\n1000000000\n0 0\n1 1\n");
    mTransferFunction tf;
    ss >> tf;
    EXPECT_EQ(tf.opacityControlPoints.size(), 2u);
    EXPECT_TRUE(tf.colorControlPoints.empty());
    std::stringstream negative("0 Bad\n-5\n-3\n");
    // The object still holds two points from the first read, so a negative count must clear the
    // list, not just skip the loop.
    negative >> tf;
    EXPECT_TRUE(tf.opacityControlPoints.empty());
}

TEST(TransferFunctionFile, StockFilesLoad) {
    ASSERT_EQ(load_transfer_functions(), 0);
    // The order matters: array index, stored id and enum value are one and the same number, so a
    // new stock function needs its name here at the matching place.
    const char* names[] = {"Rainbow", "ReversedRainbow", "White"};
    for (int i = 0; i < TRANSFERFUNCTION_COUNT; i++) {
        const mTransferFunction& tf = stockTransferFunctions[i];
        EXPECT_EQ(tf.id, i);
        EXPECT_STREQ(tf.name, names[i]);
        EXPECT_GE(tf.colorControlPoints.size(), 2u);
        EXPECT_GE(tf.opacityControlPoints.size(), 2u);
        // Neighbouring positions may be equal, which makes a step, but may not decrease.
        for (size_t k = 1; k < tf.colorControlPoints.size(); k++)
            EXPECT_LE(tf.colorControlPoints[k - 1].x, tf.colorControlPoints[k].x);
    }
    float h, s, v;
    stockTransferFunctions[TRANSFERFUNCTION_DEFAULT].mapColor(0, &h, &s, &v);
    EXPECT_NEAR(h, 2 / 3.0, 1e-3);  // blue at the low end
    stockTransferFunctions[TRANSFERFUNCTION_WHITE].mapColor(0.5f, &h, &s, &v);
    EXPECT_FLOAT_EQ(s, 0);
    EXPECT_FLOAT_EQ(v, 1);

    mTransferFunction tf;
    EXPECT_EQ(load_transfer_function(TRANSFERFUNCTION_REVERSED, &tf), 0);
    EXPECT_TRUE(tf == stockTransferFunctions[TRANSFERFUNCTION_REVERSED]);
    // The cast makes an enum value beyond the stock functions, which must be refused before it
    // serves as an index.
    EXPECT_EQ(load_transfer_function(static_cast<enumTRANSFERFUNCTION>(3), &tf), -1);
}

TEST(TransferFunctionFile, RgbColoursBecomeHsvAndPointsAreSorted) {
    QTemporaryDir dir;
    std::string path = writeFile(dir, "rgb.tf",
                                 "TransferFunction 7 BlueRed\nOpacityMap 2\n1 1\n0 0.25\n"
                                 "ColorMap 3 RGB\n0 1 0 0\n1 0 0 1\n0.5 0 0 0\n");
    mTransferFunction tf;
    tf.dataMin = 3;
    ASSERT_EQ(read_transfer_function_file(path.c_str(), &tf), 0);
    EXPECT_EQ(tf.id, 7);
    EXPECT_STREQ(tf.name, "BlueRed");
    // The reader touches only what the file describes, so the data range set by the caller
    // survives.
    EXPECT_EQ(tf.dataMin, 3.0f);  // not in the file
    ASSERT_EQ(tf.opacityControlPoints.size(), 2u);
    EXPECT_EQ(tf.opacityControlPoints[0].x, 0.0f);
    EXPECT_EQ(tf.opacityControlPoints[0].opacity, 0.25f);
    ASSERT_EQ(tf.colorControlPoints.size(), 3u);
    // The file lists red at 0, blue at 1 and black at 0.5; after sorting, black sits in the
    // middle. The opacity points were given in reverse order as well.
    const mColorControlPoint& red = tf.colorControlPoints[0];
    const mColorControlPoint& black = tf.colorControlPoints[1];
    const mColorControlPoint& blue = tf.colorControlPoints[2];
    EXPECT_FLOAT_EQ(red.hue, 0);
    EXPECT_FLOAT_EQ(red.saturation, 1);
    EXPECT_FLOAT_EQ(red.value, 1);
    EXPECT_FLOAT_EQ(blue.hue, 2 / 3.0f);
    EXPECT_EQ(black.x, 0.5f);
    EXPECT_GE(black.hue, 0.0f);  // no hue of -1 left to interpolate
    EXPECT_EQ(black.value, 0.0f);
}

TEST(TransferFunctionFile, BadFilesGiveAClearError) {
    QTemporaryDir dir;
    // An empty message marks a file that must load without any output. A count larger than the
    // data is an error here, unlike in the text form. In "0 0,5" the number ends at the comma, and
    // the rest is found where "ColorMap" is due, so that keyword is named in the message. A zero
    // colour count needs no colour space, and CRLF line ends are accepted.
    const struct {
        const char* content;
        int result;
        const char* message;
    } cases[] = {
        {"Transfer 0 X\nOpacityMap 0\nColorMap 0 HSV\n", -1, "no \"TransferFunction\" header"},
        {"", -1, "no \"TransferFunction\" header"},
        {"TransferFunction 0 AVeryLongNameThatDoesNotFitThirtyOneCharacters\n", -1,
         "bad id or name"},
        {"TransferFunction x Name\n", -1, "bad id or name"},
        {"TransferFunction 0 X\nOpacity 2\n", -1, "no \"OpacityMap\""},
        {"TransferFunction 0 X\nOpacityMap 1000000000\n0 0\n1 1\n", -1, "bad opacity point"},
        {"TransferFunction 0 X\nOpacityMap 1\n0 0,5\n", -1, "no \"ColorMap\""},
        {"TransferFunction 0 X\nOpacityMap 1\n0 0\nColorMap 2 HSV\n0 0 1 1\n1 0 1\n", -1,
         "bad colour point"},
        {"TransferFunction 0 X\nOpacityMap 1\n0 0\nColorMap 0\n", 0, ""},
        {"TransferFunction 0 X\r\nOpacityMap 1\r\n0 0\r\nColorMap 1 HSV\r\n0 0.5 1 1\r\n", 0, ""},
    };
    int k = 0;
    for (const auto& c : cases) {
        std::string path =
            writeFile(dir, ("case" + std::to_string(k++) + ".tf").c_str(), c.content);
        mTransferFunction tf;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_transfer_function_file(path.c_str(), &tf), c.result) << c.content;
        std::string err = testing::internal::GetCapturedStderr();
        if (*c.message)
            EXPECT_EQ(err,
                      std::string("read_transfer_function(): ") + c.message + " in " + path + "\n");
        else EXPECT_EQ(err, "");
    }

    // A wrong first word leaves the object as it was.
    mTransferFunction tf = twoHueFunction();
    const mTransferFunction before = tf;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_transfer_function_file(writeFile(dir, "bad.tf", "Palette 0 X\n").c_str(), &tf),
              -1);
    EXPECT_EQ(read_transfer_function_file(dir.filePath("absent.tf").toLocal8Bit().constData(), &tf),
              -1);
    EXPECT_EQ(read_transfer_function("no-such-function.tf", &tf), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tf == before);
    // Equality ignores id and name, so both need their own check to show that the object was left
    // untouched.
    EXPECT_EQ(tf.id, before.id);
    EXPECT_STREQ(tf.name, before.name);
    EXPECT_NE(err.find("Fail to open file"), std::string::npos);
    EXPECT_NE(err.find("Failed to locate a file (no-such-function.tf) in the loaded bundle\n"),
              std::string::npos);
}

// Under a decimal-comma locale (process-wide, in a child process) the .tf
// reader and the text form still use the point.
TEST(TransferFunctionFile, DecimalCommaLocaleDoesNotChangeFiles) {
    const DecimalCommaLocale decimalComma;
    const std::string locale = decimalComma.name();
    // An empty name means the locale could not be provided, and the test has nothing to check on
    // such a machine.
    if (locale.empty()) GTEST_SKIP() << "no de_DE locale can be made here";
    QTemporaryDir dir;
    std::string tfPath = writeFile(dir, "point.tf",
                                   "TransferFunction 4 Point\nOpacityMap 2\n0 0.25\n1 0.75\n"
                                   "ColorMap 2 HSV\n0 0.5 1 1\n1 0.125 1 1\n");
    std::string outPath = dir.filePath("session.txt").toStdString();
    // The fast style forks without starting the program again, so the child goes on with the paths
    // and the locale name prepared above.
    testing::FLAGS_gtest_death_test_style = "fast";
    // Each exit code from 2 to 6 names the step that failed. The child first proves that C and C++
    // output really use a comma; otherwise the rest would pass without testing anything. Its
    // output stream sits in its own block so that the file is closed before it is read. The values
    // 0.25 and 0.125 are exact in binary, which allows direct comparison. Calling exit does not
    // destroy local objects, so the child leaves the parent's temporary directory in place.
    EXPECT_EXIT(
        {
            std::locale::global(std::locale(locale.c_str()));
            char probe[16];
            snprintf(probe, sizeof probe, "%.1f", 0.5);
            std::ostringstream cxxProbe;
            cxxProbe << 0.5;
            if (std::string(probe) != "0,5" || cxxProbe.str() != "0,5")
                exit(2);  // the locale did not take effect
            mTransferFunction tf;
            if (read_transfer_function_file(tfPath.c_str(), &tf) != 0) exit(3);
            if (tf.opacityControlPoints.size() != 2 ||
                tf.opacityControlPoints[0].opacity != 0.25f ||
                tf.colorControlPoints[1].hue != 0.125f)
                exit(4);
            tf.dataMin = 1.5f;
            {
                std::ofstream out(outPath);
                out << tf;
            }
            std::ifstream check(outPath);
            std::string text((std::istreambuf_iterator<char>(check)),
                             std::istreambuf_iterator<char>());
            if (text.find(',') != std::string::npos || text.find("1.5 1\n") == std::string::npos)
                exit(5);
            std::ifstream in(outPath);
            mTransferFunction back;
            in >> back;
            if (!(back == tf)) exit(6);
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}
