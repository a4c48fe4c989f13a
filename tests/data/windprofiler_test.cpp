/*
 * Writes short wind profiler reports to temporary files and checks the header, the height records,
 * the return code and the messages that read_windprofileradar produces. The texts go through
 * write_file and are read into a WindProfileRadar declared for that case. A missing or unusable
 * column is expected as 9999 in its record, and the other columns of the row keep their values. A
 * report without heights still succeeds when its header and end mark are there, while an empty or
 * absent file gives -1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/windprofiler.h"

namespace {

// Binary mode keeps the \r\n line ends as given. The caller removes the file.
std::string write_file(const std::string& text) {
    char name[] = "/tmp/windprofiler_XXXXXX";
    int fd = mkstemp(name);
    FILE* f = fdopen(fd, "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return name;
}

const char* kHeader =
    "WNDROBS 01.20\r\n"
    "54511 116.47 39.80 31.3 LC 20140801120000\r\n"
    "ROBS\r\n";

}  // namespace

TEST(WindProfiler, ReadsHeaderAndColumns) {
    // The row after NNNN is well formed, so a count of 2 shows that the mark ended the reading and
    // not a bad row.
    std::string path = write_file(std::string(kHeader) +
                                  "00150 123.5 004.2 -00.30 100 080 1.25E-14\r\n"
                                  "00270 000.0 ///// 000.00 100 /// -\r\n"
                                  "NNNN\r\n"
                                  "00390 010.0 001.0 000.10 100 100 1.0\r\n");
    WindProfileRadar p;
    ASSERT_EQ(read_windprofileradar(path.c_str(), p), 0);
    remove(path.c_str());
    EXPECT_STREQ(p.header1, "WNDROBS");
    EXPECT_STREQ(p.header2, "01.20");
    EXPECT_EQ(p.station_id, 54511);
    EXPECT_FLOAT_EQ(p.lon, 116.47f);
    EXPECT_FLOAT_EQ(p.lat, 39.80f);
    EXPECT_FLOAT_EQ(p.altitude, 31.3f);
    EXPECT_STREQ(p.kind, "LC");
    EXPECT_STREQ(p.time, "20140801120000");
    EXPECT_STREQ(p.mode, "ROBS");
    ASSERT_EQ(p.heights.size(), 2u);  // reading stops at NNNN
    const WindProfileRecord& a = p.heights[0];
    // Leading zeros do not mean octal: 00150 is 150, not 104, and 080 below is a valid 80.
    EXPECT_EQ(a.height, 150);
    EXPECT_FLOAT_EQ(a.direction, 123.5f);
    EXPECT_FLOAT_EQ(a.speed, 4.2f);
    EXPECT_FLOAT_EQ(a.vertical, -0.3f);
    EXPECT_EQ(a.reliability_h, 100);
    EXPECT_EQ(a.reliability_v, 80);
    EXPECT_FLOAT_EQ(a.cn2, 1.25e-14f);
    // A north wind and a calm vertical speed are data; "/" is missing.
    const WindProfileRecord& b = p.heights[1];
    EXPECT_FLOAT_EQ(b.direction, 0.0f);
    EXPECT_FLOAT_EQ(b.speed, 9999.0f);
    EXPECT_FLOAT_EQ(b.vertical, 0.0f);
    EXPECT_EQ(b.reliability_v, 9999);
}

TEST(WindProfiler, EdgeFiles) {
    struct Case {
        const char* name;
        std::string text;
        size_t heights;
        int result;
    } cases[] = {
        {"no heights", std::string(kHeader) + "NNNN\n", 0, 0},
        {"no end marker", std::string(kHeader) + "00150 123.5 004.2 -00.30 100 080 1.0\n", 1, 0},
        {"short line", std::string(kHeader) + "00150 12\n", 1, 0},
        // Cut before any height: nothing is left to show.
        {"empty file", "", 0, -1},
    };
    for (auto& c : cases) {
        std::string path = write_file(c.text);
        WindProfileRadar p;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_windprofileradar(path.c_str(), p), c.result) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        // The warning is due only when heights were read but no end mark followed. A file that
        // failed, or that ended properly, must not give it.
        EXPECT_EQ(said.find("before its end mark NNNN") != std::string::npos,
                  c.result == 0 && c.heights > 0)
            << c.name << ": " << said;
        EXPECT_EQ(p.heights.size(), c.heights) << c.name;
        remove(path.c_str());
    }
    WindProfileRadar p;
    std::string path = write_file(std::string(kHeader) + "00150 12\n");
    read_windprofileradar(path.c_str(), p);
    remove(path.c_str());
    // A row cut short still counts as a height: the columns present are kept and the rest are
    // 9999.
    EXPECT_FLOAT_EQ(p.heights[0].direction, 12.0f);
    EXPECT_FLOAT_EQ(p.heights[0].speed, 9999.0f);
}

TEST(WindProfiler, IntegerColumnsBeyondIntAreMissing) {
    // Converting inf, nan or a number beyond int to an integer is undefined in C++, so the range
    // has to be checked before the cast. 9e9 exceeds 2147483647, while the 080 next to it must
    // still be read.
    std::string path = write_file(std::string(kHeader) +
                                  "inf   123.5 004.2 -00.30 nan inf 1.0\n"
                                  "-1e12 123.5 004.2 -00.30 9e9 080 1.0\n");
    WindProfileRadar p;
    ASSERT_EQ(read_windprofileradar(path.c_str(), p), 0);
    remove(path.c_str());
    ASSERT_EQ(p.heights.size(), 2u);
    for (const WindProfileRecord& r : p.heights) {
        EXPECT_EQ(r.height, 9999);
        EXPECT_EQ(r.reliability_h, 9999);
        EXPECT_FLOAT_EQ(r.direction, 123.5f);
    }
    EXPECT_EQ(p.heights[0].reliability_v, 9999);
    EXPECT_EQ(p.heights[1].reliability_v, 80);
}

TEST(WindProfiler, OverlongHeaderTokensAreBounded) {
    std::string path = write_file(
        "AVERYLONGHEADERTOKEN ANOTHERLONGONE\n1 2 3 4 ABCDEFG "
        "2014080112000012345\nLONGMODE\nNNNN\n");
    WindProfileRadar p;
    ASSERT_EQ(read_windprofileradar(path.c_str(), p), 0);
    remove(path.c_str());
    // Text fields have a fixed room: 7 characters here, then 2 for the kind, 14 for the time and 4
    // for the mode. The excess of a token is dropped and must not spill into the next field.
    EXPECT_STREQ(p.header1, "AVERYLO");
    EXPECT_STREQ(p.kind, "AB");
    EXPECT_STREQ(p.time, "20140801120000");
    EXPECT_STREQ(p.mode, "LONG");
}

TEST(WindProfiler, MissingFileFails) {
    WindProfileRadar p;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_windprofileradar("/nonexistent/profile.txt", p), -1);
    // The whole text is compared, including the path and the line end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fail to open file /nonexistent/profile.txt.\n");
}
