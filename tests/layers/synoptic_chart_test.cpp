// The chart layer: real type-14 charts read into elements and written back,
// the code tables' edge cases, autosave and the chart's display settings.
// HOME is the test process's own temporary directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "support/chart_elements.h"
#include "util/mColorTables.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/" + name;
}

// HOME must be set when this is called, because a string cannot be made from a null pointer. The
// test that runs without HOME reads it before unsetting it.
std::string home() { return std::getenv("HOME"); }

// A copy of a fixture in a fresh directory of HOME, so writes never reach the original.
std::string copy_fixture(const char* name) {
    // The counter gives each copy a directory of its own, so the same fixture can be copied again
    // under its own file name.
    static int n = 0;
    fs::path dir = fs::path(home()) / ("charts" + std::to_string(++n));
    fs::create_directories(dir);
    fs::copy_file(fixture(name), dir / name);
    return (dir / name).string();
}

std::unique_ptr<mGraphicSynopticChart> open_chart(const std::string& path) {
    micaps_data14 record;
    // A failed read is reported without stopping, since a function that returns a value cannot use
    // a fatal assertion. The chart is then built from whatever the record holds.
    EXPECT_EQ(read_datatype14(path.c_str(), record), 0) << path;
    return std::make_unique<mGraphicSynopticChart>(path.c_str(), record);
}

std::map<std::string, int> kinds(const mGraphicSynopticChart& chart) {
    std::map<std::string, int> out;
    for (const mGraphicComponent* c : chart.children) ++out[c->name()];
    return out;
}

std::vector<std::string> autosave_files() {
    std::vector<std::string> out;
    // Only names that begin with m14_ and lie directly in HOME are listed. The search does not go
    // down into the directories of the copied fixtures.
    for (const auto& e : fs::directory_iterator(home()))
        if (e.path().filename().string().rfind("m14_", 0) == 0) out.push_back(e.path().string());
    return out;
}

std::vector<std::string> elements_of(const mGraphicSynopticChart& chart) {
    return chart_elements(chart);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

float kLon[3] = {110, 115, 120}, kLat[3] = {30, 32, 30};

TEST(SynopticChart, RealChartsReadIntoTheirElements) {
    struct Case {
        const char* file;
        std::map<std::string, int> kinds;
    } cases[] = {
        // 37 lines; two cold fronts; 19 centre letters and 2 notes (their SYMBOLS twins
        // made once); one symbol 37.
        {"14110508.000", {{"isoline", 37}, {"linestrip", 2}, {"text", 21}, {"symbol", 1}}},
        // 7 closed contours; 2 property lines (code 0) whose LINES_SYMBOL twins are made
        // once, beside 2 other line symbols; 6 symbols and 9 winds; 3 notes (their SYMBOLS
        // twins made once).
        {"rr041508.024",
         {{"closed_isoline", 7},
          {"isolinex", 2},
          {"linestrip", 2},
          {"symbol", 6},
          {"wind", 9},
          {"text", 3}}},
        // 4 closed contours; the unlisted section at its end makes nothing.
        {"wt020508.024", {{"closed_isoline", 4}}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        auto chart = open_chart(copy_fixture(c.file));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(kinds(*chart), c.kinds) << c.file;
        // Building the elements from a record must not count as an edit, or each chart would be
        // autosaved as soon as it was opened.
        EXPECT_FALSE(chart->needs_autosave());
        EXPECT_FALSE(chart->is_unsaved());
    }
}

TEST(SynopticChart, RealChartsWrittenAndReadAgainKeepTheirElements) {
    for (const char* name : {"14110508.000", "rr041508.024", "wt020508.024"}) {
        testing::internal::CaptureStderr();
        auto chart = open_chart(copy_fixture(name));
        // The chart is written to a second file and read from there, so the comparison covers both
        // the writing and the reading of the codes.
        std::string target = home() + "/again_" + name;
        ASSERT_TRUE(chart->synchronize_data(target.c_str())) << name;
        auto again = open_chart(target);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(again->name(), target);
        // Isolines take the colour of their chart's contour entry, which differs per chart.
        again->set_contour_param(-1, chart->contours.front().param);
        EXPECT_EQ(elements_of(*again), elements_of(*chart)) << name;
    }
}

// Six elements go in and four come back, because 229 and 250 cannot be written. The numbers in the
// two messages are the element codes less 201: 229 gives 28 and 250 gives 49.
TEST(SynopticChart, CodesOfTheFileEdgeCases) {
    mGraphicSynopticChart chart;
    chart.Add(new mGraphicWind(234, 100, 40, 90, 12));
    chart.Add(new mGraphicLinestrip(229, 3, kLon, kLat));  // cannot be written
    chart.Add(new mGraphicText(250, 100, 40, "label"));    // no entry at the top level
    chart.Add(new mGraphicIsoline(235, 3, kLon, kLat));    // written twice
    chart.Add(new mGraphicLinestrip(207, 3, kLon, kLat));  // a warm front
    chart.Add(new mGraphicLinestrip(220, 3, kLon, kLat));  // a cold front
    std::string target = home() + "/codes.000";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(chart.synchronize_data(target.c_str()));
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Fail to encode symbol identifier (28).\n"), std::string::npos);
    EXPECT_NE(messages.find("Invalid symbol identifier (49).\n"), std::string::npos);

    micaps_data14 record;
    ASSERT_EQ(read_datatype14(target.c_str(), record), 0);
    ASSERT_EQ(record.point_symbols.size(), 1u);
    // The direction is written in radians: the wind at 90 degrees is stored as half a turn,
    // 3.141593, and must come back as 90 below.
    EXPECT_STREQ(record.point_symbols[0].text, "3.141593");
    EXPECT_EQ(record.line_symbols.size(), 3u) << "235 and the two fronts, not 229";
    // Code 235 goes into the file twice, as a property line and as a line symbol. That is why
    // there are three line symbols for two fronts, and reading must make only one element of the
    // pair.
    EXPECT_EQ(record.property_lines.size(), 1u);

    auto again = open_chart(target);
    ASSERT_EQ(again->children.size(), 4u);
    // By section: the property line, the line symbols (its twin made once), the wind.
    auto* wind = dynamic_cast<mGraphicWind*>(again->children[3]);
    ASSERT_NE(wind, nullptr) << describe_chart_element(again->children[3]);
    EXPECT_NEAR(wind->direction, 90, 1e-3);
    EXPECT_EQ(wind->speed, 12);
    auto* iso = dynamic_cast<mGraphicIsoline*>(again->children[0]);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->code, 235);
    // Fronts do not keep the code they were created with: 207 comes back as 142 and 220 as 145.
    EXPECT_EQ(static_cast<mGraphicLinestrip*>(again->children[1])->code, 142);
    EXPECT_EQ(static_cast<mGraphicLinestrip*>(again->children[2])->code, 145);
}

TEST(SynopticChart, EmptyChartWritesEmptySectionsDatedNow) {
    mGraphicSynopticChart chart;
    EXPECT_EQ(chart.name(), "untitled");
    mGraphicComponent::use_chinese_charset = true;
    // The expected name is given as raw GBK bytes. The flag is static and is switched off again
    // right after the check.
    EXPECT_EQ(chart.name(), "\xD0\xC2\xBD\xA8\xBD\xBB\xBB\xA5\xCD\xBC\xB2\xE3");
    mGraphicComponent::use_chinese_charset = false;
    std::string target = home() + "/empty.000";
    ASSERT_TRUE(chart.synchronize_data(target.c_str()));
    micaps_data14 record;
    ASSERT_EQ(read_datatype14(target.c_str(), record), 0);
    EXPECT_EQ(std::string(record.description), target);
    EXPECT_TRUE(record.lines.empty() && record.closed_contours.empty() &&
                record.line_symbols.empty() && record.point_symbols.empty() &&
                record.notes.empty() && record.property_lines.empty());
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // Only the last two digits of the year are compared, so a year stored with two digits passes
    // as well as one with four.
    EXPECT_EQ(record.year % 100, (local.tm_year + 1900) % 100);
    EXPECT_EQ(record.month, local.tm_mon + 1);
    EXPECT_EQ(record.day, local.tm_mday);
    std::string text = read_file(target);
    // A section without entries is still written with its heading and a count of 0.
    for (const char* section : {"LINES: 0", "LINES_SYMBOL: 0", "SYMBOLS: 0", "CLOSED_CONTOURS: 0",
                                "NOTES_SYMBOL: 0", "WithProp_LINESYMBOLS: 0"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    EXPECT_EQ(chart.name(), target);
}

TEST(SynopticChart, AutosaveOnceWhileChangedAndStillUnsaved) {
    auto chart = open_chart(copy_fixture("14110508.000"));
    const std::string title = chart->name();
    // A null path asks for an autosave. It returns false when there is nothing new to write, and
    // no file may appear.
    EXPECT_FALSE(chart->synchronize_data(nullptr)) << "nothing changed";
    EXPECT_TRUE(autosave_files().empty());

    chart->Add(new mGraphicLinestrip(145, 3, kLon, kLat));
    EXPECT_TRUE(chart->is_unsaved());
    // An autosave clears the need for another one but leaves the chart unsaved; only writing to a
    // real path clears both.
    ASSERT_TRUE(chart->synchronize_data(nullptr));
    EXPECT_FALSE(chart->synchronize_data(nullptr)) << "once";
    // The whole list of autosave files in HOME is compared, so one left behind by another test
    // would make this fail. Tests whose charts are not destroyed remove their files themselves.
    ASSERT_EQ(autosave_files(), std::vector<std::string>{chart->autosave_path()});
    EXPECT_EQ(fs::path(chart->autosave_path()).parent_path(), fs::path(home()));
    EXPECT_TRUE(chart->is_unsaved()) << "an autosave is no save";
    EXPECT_EQ(chart->name(), title) << "the title stays";

    // An edit inside an element marks the chart too.
    static_cast<mGraphicLinestrip*>(chart->children.back())->OffsetPosition(1, 0, 0);
    // The element was moved directly, without going through the chart, so the chart is told here.
    // Without that the next autosave would find nothing to write.
    chart->mark_changed();
    EXPECT_TRUE(chart->needs_autosave());
    ASSERT_TRUE(chart->synchronize_data(nullptr));
    auto restored = open_chart(chart->autosave_path());
    restored->set_contour_param(-1, chart->contours.front().param);
    EXPECT_EQ(elements_of(*restored), elements_of(*chart));

    std::string saved = home() + "/saved.000";
    ASSERT_TRUE(chart->synchronize_data(saved.c_str()));
    EXPECT_FALSE(chart->is_unsaved());
    EXPECT_EQ(chart->name(), saved);
    // The path is copied out first because the chart that holds it is destroyed on the next line.
    std::string autosave = chart->autosave_path();
    chart.reset();
    EXPECT_FALSE(fs::exists(autosave)) << "removed with the chart";
}

TEST(SynopticChart, AutosaveNamesAreUnique) {
    mGraphicSynopticChart a, b;
    // A new, empty chart can be autosaved at once, unlike one just opened from a file, which has
    // nothing new to write.
    ASSERT_TRUE(a.synchronize_data(nullptr));
    ASSERT_TRUE(b.synchronize_data(nullptr));
    EXPECT_NE(a.autosave_path(), b.autosave_path());
    std::string name = fs::path(a.autosave_path()).filename().string();
    EXPECT_EQ(name.rfind("m14_", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    // The prefix takes four characters and the date with the hour ten, so the second underscore
    // stands at index 14.
    EXPECT_EQ(name[14], '_') << name;  // m14_ YYYYMMDDHH _

    // A name another program took already gives way to a new one.
    mGraphicSynopticChart c;
    // The path is already chosen before the first autosave, which allows the test to occupy it.
    std::string taken = c.autosave_path();
    // The stream is a temporary and closes at the end of the statement, so the foreign file is
    // complete before the chart tries the name.
    std::ofstream(taken) << "someone else's";
    ASSERT_TRUE(c.synchronize_data(nullptr));
    EXPECT_NE(c.autosave_path(), taken);
    EXPECT_EQ(read_file(taken), "someone else's");

    // Two programs started together.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child reports its path through the pipe and its result through the exit code. It
        // leaves with _exit, so neither the destructors nor the rest of the test program run in
        // it.
        if (pid == 0) {
            mGraphicSynopticChart chart;
            chart.synchronize_data(nullptr);
            std::string line = chart.autosave_path() + "\n";
            if (write(fds[1], line.data(), line.size()) < 0) _exit(2);
            std::string path = chart.autosave_path();
            _exit(fs::exists(path) ? 0 : 1);  // the chart is not destroyed: the file stays
        }
        children.push_back(pid);
    }
    // The parent closes its own writing end; otherwise the reading loop below would never see the
    // end of the data.
    close(fds[1]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string both;
    char buffer[512];
    // Each child writes one short line in a single call, so the two lines arrive whole, in either
    // order.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) both.append(buffer, n);
    close(fds[0]);
    std::istringstream lines(both);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // The children left their files behind on purpose, so the parent removes them.
    fs::remove(first);
    fs::remove(second);
}

TEST(SynopticChart, AutosaveWithoutHome) {
    std::string saved_home = home();
    unsetenv("HOME");
    testing::internal::CaptureStderr();
    // The path is declared outside the block because it is needed after the chart is gone, to
    // check that its file went with it.
    std::string path;
    {
        mGraphicSynopticChart chart;
        chart.Add(new mGraphicText(152, 100, 30, "note"));
        EXPECT_TRUE(chart.synchronize_data(nullptr));
        path = chart.autosave_path();
        EXPECT_TRUE(fs::exists(path));
    }
    std::string messages = testing::internal::GetCapturedStderr();
    // HOME is restored before the checks, since the other tests depend on it.
    setenv("HOME", saved_home.c_str(), 1);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(path.rfind("/", 0), 0u) << path;
}

TEST(SynopticChart, AutosaveSurvivesAKilledProgram) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        micaps_data14 record;
        if (read_datatype14(fixture("rr041508.024").c_str(), record) != 0) _exit(1);
        mGraphicSynopticChart chart("edited.024", record);
        chart.Add(new mGraphicLinestrip(142, 3, kLon, kLat));
        chart.Add(new mGraphicWind(234, 118, 33, 200, 8));
        if (!chart.synchronize_data(nullptr)) _exit(1);
        // The path is sent only after the autosave has succeeded, so once the parent has read the
        // line the file is complete and the child may be killed.
        std::string line = chart.autosave_path() + "\n";
        if (write(fds[1], line.data(), line.size()) < 0) _exit(1);
        pause();  // killed here, with the chart alive
        _exit(0);
    }
    // If the child ends early without writing, closing this end makes the read below return 0
    // instead of waiting for ever.
    close(fds[1]);
    std::string path;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') path += c;
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must have died from the signal: had it ended in the normal way, this would not
    // show that the file survives a kill.
    EXPECT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(fs::exists(path));

    micaps_data14 record;
    ASSERT_EQ(read_datatype14(fixture("rr041508.024").c_str(), record), 0);
    testing::internal::CaptureStderr();
    // The parent makes the same chart with the same two additions in its own memory, as the
    // measure for what is read back from the file.
    mGraphicSynopticChart expected("edited.024", record);
    expected.Add(new mGraphicLinestrip(142, 3, kLon, kLat));
    expected.Add(new mGraphicWind(234, 118, 33, 200, 8));
    auto restored = open_chart(path);
    testing::internal::GetCapturedStderr();
    restored->set_contour_param(-1, expected.contours.front().param);
    EXPECT_EQ(elements_of(*restored), elements_of(expected));
    fs::remove(path);
}

TEST(SynopticChart, ChartAndContourParametersReachTheirChildren) {
    mGraphicSynopticChart chart;
    auto* wind = new mGraphicWind(234, 100, 30, 0, 5);
    auto* symbol = new mGraphicWhetherSymbol(124, 100, 30);
    auto* note = new mGraphicText(152, 100, 30, "note");
    auto* letter = new mGraphicText(161, 100, 30, "G");
    auto* isoline = new mGraphicIsoline(156, 3, kLon, kLat);
    auto* closed = new mGraphicIsoline(150, 3, kLon, kLat);
    auto* front = new mGraphicIsoline(228, 3, kLon, kLat, 0xff123456, 3, 0);
    for (mGraphicComponent* c : std::initializer_list<mGraphicComponent*>{
             wind, symbol, note, letter, isoline, closed, front})
        chart.Add(c);
    tagSynopticChartParam p;
    p.wind_scale = 2;
    p.symbol_scale = 3;
    p.large_annotations = 1;
    p.wind_color = 0xff00ff00;
    p.annotation_color = 0xff0000ff;
    chart.set_chart_param(p);
    // The size is the scale times reference_size, not times the current size.
    EXPECT_FLOAT_EQ(wind->symbol_size, 2 * wind->reference_size);
    EXPECT_EQ(wind->colour, 0xff00ff00u);
    EXPECT_FLOAT_EQ(symbol->symbol_size, 3 * symbol->reference_size);
    EXPECT_EQ(note->size, 32u);
    EXPECT_EQ(note->colour, 0xff0000ffu);
    // A centre letter takes the large size of 32 like the note, but keeps its own colour and not
    // the annotation colour.
    EXPECT_EQ(letter->size, 32u) << "centre letters keep their own style";
    EXPECT_EQ(letter->colour, 0xff00ffffu);

    tagGraphicContourParam c = chart.contours.front().param;
    // An index of -1 selects the free colour in the next field. Further down, index 3 takes the
    // colour from MCOLOR_ISOLINE although the free colour is still set.
    c.color_index = -1;
    c.color = 0xff804020;
    c.line_width = 5;
    c.line_style = 0xF0F0;
    chart.set_contour_param(-1, c);
    for (mGraphicIsoline* iso : {isoline, closed}) {
        // The first child of an isoline is the line itself, which is where the width and the style
        // must arrive.
        auto* line = static_cast<mGraphicLinestrip*>(iso->children[0]);
        EXPECT_EQ(line->colour, 0xff804020u);
        EXPECT_EQ(line->line_width, 5);
        EXPECT_EQ(line->line_style, 0xF0F0);
    }
    EXPECT_EQ(front->color(), 0xff123456u) << "other lines keep their own";
    c.color_index = 3;
    chart.set_contour_param(-1, c);
    EXPECT_EQ(isoline->color(), MCOLOR_ISOLINE[3]);
}

TEST(SynopticChart, LongTextsAreCutBetweenCharacters) {
    mGraphicSynopticChart chart;
    // GBK pairs of "zhong" after one ASCII letter: every cut at an even length splits a pair.
    std::string gbk = "a";
    // The text is 201 bytes long: one letter and 100 pairs. Whole pairs therefore end at odd
    // lengths only.
    for (int i = 0; i < 100; ++i) gbk += "\xD6\xD0";
    auto* iso = new mGraphicIsoline(156, 3, kLon, kLat);
    iso->Add(new mGraphicText(158, 112, 31, gbk));
    chart.Add(iso);
    chart.Add(new mGraphicText(152, 100, 30, gbk + gbk));
    // The file name alone is over 200 characters, so the path does not fit into the description
    // and has to be cut there as well, to 127 bytes at most.
    std::string target = home() + "/long/" + std::string(200, 'p') + ".000";
    fs::create_directories(fs::path(target).parent_path());
    ASSERT_TRUE(chart.synchronize_data(target.c_str()));
    micaps_data14 record;
    ASSERT_EQ(read_datatype14(target.c_str(), record), 0);
    ASSERT_EQ(record.lines.size(), 1u);
    ASSERT_EQ(record.lines[0].labels.size(), 1u);
    // The length of 15 is the letter and 7 whole pairs, 127 below is the letter and 63 pairs, and
    // 131 is the letter and 65 pairs.
    EXPECT_EQ(std::string(record.lines[0].labels[0].text), gbk.substr(0, 15));
    ASSERT_EQ(record.notes.size(), 1u);
    EXPECT_EQ(std::string(record.notes[0].text), gbk.substr(0, 127));
    EXPECT_EQ(record.notes[0].text_length, 127);
    // The note is written a second time as a point symbol, whose text field has a different limit,
    // so the same text is cut at 131 there.
    ASSERT_EQ(record.point_symbols.size(), 1u);
    EXPECT_EQ(std::string(record.point_symbols[0].text), (gbk + gbk).substr(0, 131));
    EXPECT_LE(std::strlen(record.description), 127u);
}

TEST(SynopticChart, UnknownCodesAreSkippedWithAMessage) {
    micaps_data14 record;
    std::snprintf(record.description, sizeof record.description, "made");
    tag_linesymbol unknown_line;
    unknown_line.type = 77;
    unknown_line.nodes.resize(2);
    // The front is copied from the unknown line and keeps its two nodes; only the type differs, so
    // the type alone decides which of them becomes an element.
    tag_linesymbol front = unknown_line;
    front.type = 2;
    record.line_symbols = {unknown_line, front};
    tag_pointsymbol unknown_point;
    unknown_point.type = 999;
    record.point_symbols = {unknown_point};
    tag_textsymbol unknown_note;
    unknown_note.type = 5;
    tag_textsymbol ignored_note;
    // Type 61 is passed over without a message, in contrast to the unknown type 5.
    ignored_note.type = 61;
    record.notes = {unknown_note, ignored_note};
    testing::internal::CaptureStderr();
    mGraphicSynopticChart chart("made.000", record);
    std::string messages = testing::internal::GetCapturedStderr();
    // The whole text is compared, so the order counts too: the line symbols are reported first,
    // then the notes, then the point symbols.
    EXPECT_EQ(messages,
              "Unknown line symbol identifier (77).\n"
              "Unknown symbol identifier (5)\n"
              "Unknown symbol identifier (999)\n");
    ASSERT_EQ(chart.children.size(), 1u);
    EXPECT_EQ(static_cast<mGraphicLinestrip*>(chart.children[0])->code, 145);
}

}  // namespace
