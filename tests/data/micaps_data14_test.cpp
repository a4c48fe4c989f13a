/*
 * Checks the reader and writer of type-14 charts against real sample files, a chart built in
 * memory and short texts with chosen damage. sample_chart() fills each of the chart's lists that
 * are tested here, and the round trip compares what comes back with it, in part through the raw
 * text of the file. Other tests cover sections that the reader drops or converts and the
 * line-style codes. The last two look at the folder around a saved chart, where the writer's
 * temporary files appear, so they depend on file names and modification times.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <dirent.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "data/micaps_data14.h"

namespace {

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/" + name;
}

std::string temp_path() {
    // mkstemp leaves an empty file and an open descriptor. The descriptor is closed here, and the
    // caller writes to the path and removes it.
    char name[] = "/tmp/micaps14_XXXXXX";
    close(mkstemp(name));
    return name;
}

// Runs the reader on a text given in the test. The file is removed before the result is returned,
// so a check that fails later leaves nothing behind.
int read_text(const std::string& text, micaps_data14& chart) {
    std::string path = temp_path();
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    int r = read_datatype14(path.c_str(), chart);
    remove(path.c_str());
    return r;
}

tag_isoline_node node(double x, double y) {
    tag_isoline_node n;
    n.x = x;
    n.y = y;
    return n;
}

micaps_data14 sample_chart() {
    micaps_data14 c;
    snprintf(c.description, sizeof c.description, "chart of two words");
    c.year = 2014;
    c.month = 11;
    c.day = 5;
    c.hour = 8;
    c.forecast_period = 24;
    tag_isolinex line;
    line.line_width = 2;
    // Six nodes, from (100, 30) to (105, 32.5) in steps of 1 and 0.5.
    for (int i = 0; i < 6; ++i) line.nodes.push_back(node(100 + i, 30 + 0.5 * i));
    tag_isoline_label label;
    label.x = 101;
    label.y = 30.5;
    snprintf(label.text, sizeof label.text, "5880");
    line.labels = {label, label};
    line.value = 5880;
    c.lines.push_back(line);
    // A copy of the line with its flag set and no labels. It goes into closed_contours and must
    // come back in that list, not among the lines.
    tag_isolinex closed = line;
    closed.closed = 1;
    closed.labels.clear();
    closed.value = 0;
    c.closed_contours.push_back(closed);
    tag_linesymbol front;
    front.type = 2;
    front.line_width = 3;
    front.nodes = {node(110, 40), node(112, 41), node(114, 40)};
    snprintf(label.text, sizeof label.text, "A");
    front.labels = {label};
    c.line_symbols.push_back(front);
    tag_pointsymbol high;
    high.type = 60;
    high.x = 115;
    high.y = 45;
    high.value = 1035;
    snprintf(high.text, sizeof high.text, "H 1035");
    c.point_symbols.push_back(high);
    // Type 104 gets a marker line in the file that the reader must not count as a symbol. The
    // symbol added after it shows that reading continues at the right place, so the order of the
    // three matters.
    tag_pointsymbol storm = high;
    storm.type = 104;
    storm.text[0] = '\0';
    c.point_symbols.push_back(storm);
    tag_pointsymbol last = high;
    last.type = 61;
    c.point_symbols.push_back(last);
    tag_textsymbol note;
    note.type = 48;
    note.x = 120;
    note.y = 35;
    // The length says 11 although the text has 15 characters. The round trip expects the full text
    // back, so this number must not shorten it.
    note.text_length = 11;
    snprintf(note.text, sizeof note.text, "heavy rain here");
    snprintf(note.font, sizeof note.font, "\xcb\xce\xcc\xe5");
    note.text_size = 16;
    note.color = 0xff102030;
    c.notes.push_back(note);
    tag_linesymbolex prop;
    prop.type = 0;
    prop.line_width = 4;
    // With the top byte set, the colour is above the largest signed 32-bit number, so it has to be
    // written and read as unsigned to come back unchanged.
    prop.color = 0xff0000ff;
    // Style 5 is stored as code 3, and code 3 is read as style 5, so the value survives only if
    // both conversions are applied.
    prop.line_style = 5;
    prop.value = 3;
    prop.nodes = {node(90, 20), node(95, 25)};
    c.property_lines.push_back(prop);
    return c;
}

void expect_nodes_equal(const std::vector<tag_isoline_node>& a,
                        const std::vector<tag_isoline_node>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Coordinates are written with three decimals, as in "115.000", so they can come back with
        // a small rounding difference.
        EXPECT_NEAR(a[i].x, b[i].x, 1e-3);
        EXPECT_NEAR(a[i].y, b[i].y, 1e-3);
    }
}

}  // namespace

TEST(MicapsChart, RealSamplesRead) {
    // The numbers are the list sizes expected from each file, in the order of the fields.
    struct Case {
        const char* file;
        size_t lines, line_symbols, symbols, closed, notes, props;
    } cases[] = {
        {"14110508.000", 37, 2, 22, 0, 2, 0},
        {"rr041508.024", 0, 4, 18, 7, 3, 2},
        {"wt020508.024", 0, 0, 0, 4, 0, 0},
    };
    for (auto& c : cases) {
        micaps_data14 chart;
        testing::internal::CaptureStderr();
        ASSERT_EQ(read_datatype14(fixture(c.file).c_str(), chart), 0) << c.file;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(chart.lines.size(), c.lines) << c.file;
        EXPECT_EQ(chart.line_symbols.size(), c.line_symbols) << c.file;
        EXPECT_EQ(chart.point_symbols.size(), c.symbols) << c.file;
        EXPECT_EQ(chart.closed_contours.size(), c.closed) << c.file;
        EXPECT_EQ(chart.notes.size(), c.notes) << c.file;
        EXPECT_EQ(chart.property_lines.size(), c.props) << c.file;
        // A section with an unknown name is reported on stderr but doesn't fail the read: the four
        // closed contours of this file are still there.
        if (std::string(c.file) == "wt020508.024") {
            EXPECT_NE(err.find("Unknown symbol name: FORECASTER_INFORMATION\n"), std::string::npos);
        }
    }
    micaps_data14 chart;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_datatype14(fixture("14110508.000").c_str(), chart), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(chart.year, 2014);
    // The line's value is the number in its first label, or 0 when it has no label.
    EXPECT_EQ(chart.lines[0].value,
              atof(chart.lines[0].labels.empty() ? "0" : chart.lines[0].labels[0].text));
    EXPECT_STREQ(chart.notes[1].text, "Analyser:Yinsh");
}

TEST(MicapsChart, WriteThenReadGivesTheSameChart) {
    micaps_data14 out = sample_chart();
    std::string path = temp_path();
    ASSERT_EQ(write_datatype14(path.c_str(), out), 0);
    micaps_data14 in;
    ASSERT_EQ(read_datatype14(path.c_str(), in), 0);
    // The text is kept before the file is removed, because the next checks look at the written
    // lines themselves and not at the chart read from them.
    std::ifstream written(path);
    const std::string text((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
    remove(path.c_str());
    // A symbol without a text holds "0.000" there, as the format's own files hold a number.
    EXPECT_NE(text.find("104   115.000    45.000 1035 0.000\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("%00\n"), std::string::npos) << text;
    EXPECT_STREQ(in.description, out.description);
    EXPECT_EQ(in.forecast_period, 24);
    ASSERT_EQ(in.lines.size(), 1u);
    expect_nodes_equal(in.lines[0].nodes, out.lines[0].nodes);
    EXPECT_EQ(in.lines[0].value, 5880);
    ASSERT_EQ(in.lines[0].labels.size(), 2u);
    EXPECT_STREQ(in.lines[0].labels[1].text, "5880");
    EXPECT_EQ(in.lines[0].line_width, 2);
    ASSERT_EQ(in.closed_contours.size(), 1u);
    EXPECT_EQ(in.closed_contours[0].closed, 1);
    ASSERT_EQ(in.line_symbols.size(), 1u);
    EXPECT_EQ(in.line_symbols[0].type, 2);
    ASSERT_EQ(in.line_symbols[0].labels.size(), 1u);  // labels of line symbols are kept
    ASSERT_EQ(in.point_symbols.size(), 3u);           // the type-104 marker line is no symbol
    EXPECT_STREQ(in.point_symbols[0].text, "H 1035");
    // The empty text doesn't come back empty: the reader returns the "0.000" that the writer put
    // in its place.
    EXPECT_STREQ(in.point_symbols[1].text, "0.000");
    EXPECT_EQ(in.point_symbols[2].type, 61);
    ASSERT_EQ(in.notes.size(), 1u);
    EXPECT_STREQ(in.notes[0].text, "heavy rain here");
    EXPECT_STREQ(in.notes[0].font, out.notes[0].font);
    EXPECT_EQ(in.notes[0].color, 0xff102030u);
    ASSERT_EQ(in.property_lines.size(), 1u);
    EXPECT_EQ(in.property_lines[0].line_style, 5);
    EXPECT_EQ(in.property_lines[0].color, 0xff0000ffu);
    expect_nodes_equal(in.property_lines[0].nodes, out.property_lines[0].nodes);
}

TEST(MicapsChart, LineStyleCodes) {
    // The index is the code in the file and the entry the style in memory. Codes 5 and 6 fall back
    // to style 0.
    const int from_file[] = {0, 1, 4, 5, 3, 0, 0};
    for (int f = 0; f <= 6; ++f) EXPECT_EQ(linestyle_from_file(f), from_file[f]) << f;
    // The reverse direction of the table: style 5 gives code 3 and style 3 gives code 4. A style
    // without a code, such as 7, is written as 0.
    EXPECT_EQ(linestyle_to_file(5), 3);
    EXPECT_EQ(linestyle_to_file(3), 4);
    EXPECT_EQ(linestyle_to_file(7), 0);
}

TEST(MicapsChart, RegionsAreDroppedAndFillAreasBecomeLineSymbols) {
    micaps_data14 chart;
    // The region's entry has to be read to its end before it is dropped, or the FILLAREA keyword
    // wouldn't be found. For the fill area, "5 4" gives the type and the number of points,
    // followed by four triples of coordinates. The row of 16 numbers after them must be passed
    // over too.
    ASSERT_EQ(read_text("diamond 14 regions\n2014 11 5 8 0\n"
                        "WEATHER_REGION: 1\n3 2\n110 30 0 111 31 0\n"
                        "FILLAREA: 1\n5 4\n110 30 0 111 31 0 112 30 0 110 30 0\n"
                        "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
                        "NOTES_SYMBOL: 0\n",
                        chart),
              0);
    ASSERT_EQ(chart.line_symbols.size(), 1u);
    EXPECT_EQ(chart.line_symbols[0].type, 5);
    EXPECT_EQ(chart.line_symbols[0].line_width, 1);
    EXPECT_EQ(chart.line_symbols[0].nodes.size(), 4u);
    EXPECT_TRUE(chart.line_symbols[0].labels.empty());
}

TEST(MicapsChart, CorruptChartsFail) {
    // Each text breaks one rule. "short entry" announces three points, which need nine numbers,
    // and holds five. A chart that ends before its first section is refused as well, even though
    // its date line is complete.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"count beyond the file", "diamond 14 x\n2014 1 1 0 0\nLINES: 99999999\n1 2\n"},
        {"negative count", "diamond 14 x\n2014 1 1 0 0\nSYMBOLS: -4\n"},
        {"short entry", "diamond 14 x\n2014 1 1 0 0\nLINES: 1\n1 3\n110 30 0 111 31\n"},
        {"garbage in a point", "diamond 14 x\n2014 1 1 0 0\nLINES: 1\n1 1\n110 abc 0\nNoLabel 0\n"},
        {"cut before the sections", "diamond 14 x\n2014 1 1 0 0\n"},
        {"cut in the first keyword", "diamond 14 x\n2014 1 1 0 0\nLIN"},
    };
    for (auto& c : cases) {
        micaps_data14 chart;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(c.text, chart), -1) << c.name;
        // Errors after the header name the reader in their message. A wrong header, tested below,
        // gives a fixed line without that name.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("read_datatype14()"),
                  std::string::npos)
            << c.name;
        EXPECT_TRUE(chart.lines.empty()) << c.name;
    }
    micaps_data14 chart;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_text("diamond 4 x\n", chart), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid file header.\n");
}

// A chart is written beside its target and renamed over it: a save that cannot finish leaves
// the previous file whole and no temporary file behind.
TEST(MicapsChart, FailedWriteKeepsThePreviousFile) {
    micaps_data14 chart;
    const std::string dir = testing::TempDir() + "chart_saves/";
    // The result isn't looked at, so a folder left by an earlier run is used again.
    mkdir(dir.c_str(), 0755);
    const std::string target = dir + "chart.000";
    // An empty chart must still be written in a form that the reader accepts, since a file with
    // nothing after its date line is refused.
    ASSERT_EQ(write_datatype14(target.c_str(), chart), 0);
    micaps_data14 back;
    ASSERT_EQ(read_datatype14(target.c_str(), back), 0);

    testing::internal::CaptureStderr();
    // The writer doesn't create missing folders; the save fails instead.
    EXPECT_NE(write_datatype14((dir + "missing/chart.000").c_str(), chart), 0);
    // A folder in the target's place: the rename fails, the folder and its file stay.
    const std::string blocked = dir + "blocked.000";
    mkdir(blocked.c_str(), 0755);
    // The file inside lets the test see that the folder's content survives the failed save.
    ASSERT_EQ(write_datatype14((blocked + "/inside").c_str(), chart), 0);
    EXPECT_NE(write_datatype14(blocked.c_str(), chart), 0);
    testing::internal::GetCapturedStderr();
    micaps_data14 inside;
    EXPECT_EQ(read_datatype14((blocked + "/inside").c_str(), inside), 0);
    int entries = 0;
    // Names that start with a dot are skipped, which leaves out "." and "..". A leftover such as
    // "chart.000.XXXXXX" would be counted.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 2);  // chart.000 and blocked.000: no temporary left
}

// A save killed before its rename leaves "chart.000.XXXXXX": the next save of that chart clears
// the stale ones (older than a minute), and leaves a fresh one and other names alone.
TEST(MicapsChart, NextSaveClearsStaleTemporaries) {
    const std::string dir = testing::TempDir() + "chart_stale/";
    mkdir(dir.c_str(), 0755);
    const std::string target = dir + "c.024";
    // Creates a file that looks age seconds old. The times are set after fclose, because the
    // buffered text reaches the file on closing and would make it new again.
    auto make = [&](const std::string& name, time_t age) {
        std::string p = dir + name;
        FILE* f = fopen(p.c_str(), "w");
        fputs("diamond 14 half", f);
        fclose(f);
        struct utimbuf t = {time(nullptr) - age, time(nullptr) - age};
        utime(p.c_str(), &t);
        return p;
    };
    // Each of the last three names differs from the stale one in a single respect: fresh has age 0
    // instead of an hour, other has a suffix longer than six characters, and neighbour belongs to
    // the chart d.024.
    const std::string stale = make("c.024.a1B2c3", 3600), fresh = make("c.024.Zz9yX8", 0),
                      other = make("c.024.notmkstemp", 3600),
                      neighbour = make("d.024.a1B2c3", 3600);
    micaps_data14 chart;
    ASSERT_EQ(write_datatype14(target.c_str(), chart), 0);
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
    for (const std::string& kept : {fresh, other, neighbour})
        EXPECT_EQ(access(kept.c_str(), F_OK), 0) << kept;
}
