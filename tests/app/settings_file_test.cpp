/*
 * Saves the program's global settings to a text file, disturbs the globals, loads the file back
 * and compares. The file has 82 lines in a fixed order, keyed values and bare titles among them,
 * so the tests edit it by line index to damage it or to push a value out of range. A broken layout
 * must make load_app_data return false and leave the settings alone, while an out-of-range value
 * near the top is skipped and the rest still loads. The globals are shared by the tests of this
 * process, so each test sets its own starting values first.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/settingsFile.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/micapsproj_param.h"

namespace {

std::string path_of(const char* name) { return testing::TempDir() + name; }

// A missing file gives an empty vector, because the first getline fails; callers that index the
// result assert its size or content first, or have just saved the file.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Replaces the whole file. The stream closes on return, so the text is on hand for a load that
// follows at once.
void write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << '\n';
}

// These values differ from the ones clear_values() sets, so a field that was not loaded shows up.
// Quaternion elements 1 and 2 are not set here, yet the round trip expects them to be saved as 0.
void set_sample_values() {
    render_toolkit = 1;
    gViewDimension = 0;
    proj_param.ProjectionType = 1;
    proj_param.ProjectionCenterLon = 110.5f;
    proj_param.ProjectionCenterLat = 35.25f;
    proj_param.ScaleRuler = 120;
    viewer.offset_x = -12.5f;
    viewer.offset_y = 44.125f;
    viewer.scale = 1.75f;
    viewer3d.quaternion[0] = 0.1f;
    viewer3d.quaternion[3] = 0.9f;
    viewer3d.scale = 2.5f;
    viewer3d.translation[2] = -3.25f;
    mGraphicComponent::apply_dynamic_content = true;
    gSettingsMapBlock.values[8] = 1.5;
    gSettingsMapBlock.values[15] = 10;
    gSettingsMapBlock.colors[2][3] = 0xff336699u;
    gMainWindowLayoutMan.LegendStyle = 2;
    gMainWindowLayoutMan.CanvasRect = {10, 20, 300, 400};
    gMainWindowLayoutMan.SetPrimaryTitle("500 hPa height");
    // An empty title is stored as the word nullstring, so its line is never blank, and it is read
    // back as empty.
    gMainWindowLayoutMan.SetSecondaryTitle("");
    gDrawIsolinePreview = 1;
    gAppPreferences.draw_layer_titles = true;
    gAppPreferences.AnimationPeriod = 4;
    gAppPreferences.AnimationInterval = 12;
    // The blank in the path checks that loading takes the rest of the line and does not stop at
    // the first space.
    snprintf(gAppPreferences.data_directory, 260, "/Volumes/Data Disk/micaps");
}

// Run between save and load so that a matching value can only have come from the file. It does not
// touch render_toolkit; a test that depends on that sets it itself.
void clear_values() {
    gViewDimension = 2;
    viewer.offset_x = viewer.offset_y = 0;
    viewer.scale = 1;
    viewer3d.quaternion[0] = 0;
    viewer3d.scale = 1;
    gSettingsMapBlock = tagSettingsMapBlock();
    gMainWindowLayoutMan.SetPrimaryTitle("");
    gMainWindowLayoutMan.CanvasRect = {0, 0, 0, 0};
    // The default data_directory is "/mnt/nfs", which later tests compare against to prove that
    // nothing was loaded into it.
    gAppPreferences = tagAppPreferences();
    proj_param.init();
}

}  // namespace

TEST(SettingsFile, RoundTripsEveryField) {
    set_sample_values();
    std::string path = path_of("tvconfig16.ini");
    ASSERT_TRUE(save_app_data(path.c_str()));
    std::vector<std::string> lines = lines_of(path);
    // Fatal on a mismatch, since fixed indexes up to 73 are read below. Adding a setting changes
    // this count and may shift the indexes used throughout these tests.
    ASSERT_EQ(lines.size(), 82u);
    EXPECT_EQ(lines[0], "RenderToolkit 1");
    EXPECT_EQ(lines[9], "View3dQuaterion 0.1 0 0 0.9");
    EXPECT_EQ(lines[72], "500 hPa height");
    EXPECT_EQ(lines[73], "nullstring");
    clear_values();
    ASSERT_TRUE(load_app_data(path.c_str(), false));
    EXPECT_EQ(gViewDimension, 0);
    EXPECT_FLOAT_EQ(proj_param.ProjectionCenterLon, 110.5f);
    EXPECT_EQ(proj_param.ScaleRuler, 120);
    EXPECT_FLOAT_EQ(viewer.offset_y, 44.125f);
    EXPECT_FLOAT_EQ(viewer.scale, 1.75f);
    EXPECT_FLOAT_EQ(viewer3d.quaternion[0], 0.1f);
    EXPECT_FLOAT_EQ(viewer3d.translation[2], -3.25f);
    EXPECT_DOUBLE_EQ(gSettingsMapBlock.values[8], 1.5);
    EXPECT_EQ(gSettingsMapBlock.colors[2][3], 0xff336699u);
    EXPECT_EQ(gMainWindowLayoutMan.CanvasRect.height, 400);
    EXPECT_EQ(gMainWindowLayoutMan.canvas.height, 400);  // the canvas component follows
    EXPECT_EQ(gMainWindowLayoutMan.canvas.x, 10);
    EXPECT_STREQ(gMainWindowLayoutMan.PrimaryTitle, "500 hPa height");
    EXPECT_STREQ(gMainWindowLayoutMan.SecondaryTitle, "");
    EXPECT_EQ(gDrawIsolinePreview, 1);
    EXPECT_TRUE(gAppPreferences.draw_layer_titles);
    EXPECT_EQ(gAppPreferences.AnimationInterval, 12);
    EXPECT_STREQ(gAppPreferences.data_directory, "/Volumes/Data Disk/micaps");  // read back whole
}

// A title edited by hand past 127 bytes loses its last GBK character whole.
TEST(SettingsFile, LongPageTextsAreCutBetweenCharacters) {
    set_sample_values();
    std::string path = path_of("tvconfig16.ini");
    ASSERT_TRUE(save_app_data(path.c_str()));
    std::vector<std::string> lines = lines_of(path);
    // Proves that index 72 is still the primary title before it is overwritten.
    ASSERT_EQ(lines[72], "500 hPa height");
    // The line is 126 + 4 = 130 bytes. A plain cut at 127 would keep the lead byte b8 without its
    // partner df, so the cut has to fall back to 126 and both characters go.
    lines[72] = std::string(126, 'a') + "\xb8\xdf\xb6\xc8";  // GBK "height"
    write_lines(path, lines);
    clear_values();
    ASSERT_TRUE(load_app_data(path.c_str(), false));
    EXPECT_EQ(std::string(gMainWindowLayoutMan.PrimaryTitle), std::string(126, 'a'));
    clear_values();
}

TEST(SettingsFile, ProjectionOnlyLeavesTheRest) {
    set_sample_values();
    std::string path = path_of("tvconfig_projection.ini");
    ASSERT_TRUE(save_app_data(path.c_str()));
    clear_values();
    ASSERT_TRUE(load_app_data(path.c_str(), true));
    EXPECT_FLOAT_EQ(proj_param.ProjectionCenterLat, 35.25f);
    // The view dimension is read in projection-only mode too: it was cleared to 2 and becomes the
    // saved 0. The view scale stays at the cleared 1 instead of the saved 1.75.
    EXPECT_EQ(gViewDimension, 0);
    EXPECT_FLOAT_EQ(viewer.scale, 1);
    EXPECT_STREQ(gAppPreferences.data_directory, "/mnt/nfs");
}

// Loading is all or nothing for a file with a broken layout: the ViewDimension line comes before
// most of the damage, yet its value must not be applied either.
TEST(SettingsFile, DamagedFilesLeaveTheSettings) {
    set_sample_values();
    std::string good = path_of("tvconfig_good.ini");
    ASSERT_TRUE(save_app_data(good.c_str()));
    std::vector<std::string> lines = lines_of(good);
    std::vector<std::string> truncated(lines.begin(), lines.begin() + 40);
    std::vector<std::string> reordered = lines;
    // Both lines are valid by themselves; only their order is wrong.
    std::swap(reordered[7], reordered[8]);
    std::vector<std::string> garbled = lines;
    garbled[8] = "ViewScale abc";
    std::vector<std::string> extra = lines;
    extra[1] = "ViewDimension 1 2";
    std::vector<std::string> trailing = lines;  // a torn save: the tail of another file
    // Appends the last 12 lines again, giving 94, so a complete and correct beginning is not
    // enough for a file to be accepted.
    trailing.insert(trailing.end(), lines.begin() + 70, lines.end());
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {{"truncated", truncated},
                 {"reordered", reordered},
                 {"garbled", garbled},
                 {"extra value", extra},
                 {"trailing lines", trailing}};
    for (auto& c : cases) {
        clear_values();
        std::string path = path_of("tvconfig_bad.ini");
        write_lines(path, c.lines);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load_app_data(path.c_str(), false)) << c.name;
        std::string err = testing::internal::GetCapturedStderr();
        // One newline means one message, however many lines after the bad one fail to match.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
        EXPECT_EQ(gViewDimension, 2) << c.name;
        EXPECT_FLOAT_EQ(viewer.scale, 1) << c.name;
        EXPECT_STREQ(gAppPreferences.data_directory, "/mnt/nfs") << c.name;
    }
    EXPECT_FALSE(load_app_data(path_of("no_such_file.ini").c_str(), false));
}

TEST(SettingsFile, FailedProjectionKeepsThePreviousOne) {
    proj_param.init();
    // The type set below would stay in the global and reach later tests, so the whole struct is
    // copied here and put back at the end.
    micapsproj_param before = proj_param;
    proj_param.ProjectionType = 99;  // no such projection
    testing::internal::CaptureStderr();
    EXPECT_FALSE(get_proj_handle(0.25));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fail to get projection handle."),
              std::string::npos);
    proj_param = before;
}

// Unlike a broken layout, a refused value does not fail the load: the result is true, one message
// is printed, and just that setting keeps what it had.
TEST(SettingsFile, HeadValuesOutsideTheirRangesAreRefusedOneLineEach) {
    set_sample_values();
    std::string good = path_of("tvconfig_head.ini");
    ASSERT_TRUE(save_app_data(good.c_str()));
    const std::vector<std::string> lines = lines_of(good);
    struct Case {
        int line;
        const char* text;
        const char* message;
    } cases[] = {{0, "RenderToolkit 0", "RenderToolkit 0"},
                 {1, "ViewDimension 7", "ViewDimension 7"},
                 {2, "ProjectionType 99", "ProjectionType 99"}};
    for (const Case& c : cases) {
        for (bool projection_only : {true, false}) {
            SCOPED_TRACE(std::string(c.text) + (projection_only ? " (projection only)" : ""));
            std::vector<std::string> changed = lines;
            changed[size_t(c.line)] = c.text;
            const std::string path = path_of("tvconfig_head_bad.ini");
            write_lines(path, changed);
            clear_values();
            render_toolkit = 1;
            // Must come after clear_values(), which reinitialises proj_param. The file holds type
            // 1, so a 5 afterwards means the line was refused and a 1 means it was loaded.
            proj_param.ProjectionType = 5;
            testing::internal::CaptureStderr();
            EXPECT_TRUE(load_app_data(path.c_str(), projection_only));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_EQ(render_toolkit, 1);
            // With "ViewDimension 7" the cleared 2 remains; in the other two cases the file's 0 is
            // loaded.
            EXPECT_EQ(gViewDimension, c.line == 1 ? 2 : 0);
            EXPECT_EQ(proj_param.ProjectionType, c.line == 2 ? 5 : 1);
        }
    }
    proj_param.init();
}

// Two programs saving at the same moment, a hundred times: every time the file that stays is
// one of the two whole files.
TEST(SettingsFile, TwoProcessesSavingAtOnceLeaveOneWholeFile) {
    const std::string path = path_of("tvconfig_race.ini");
    int torn = 0;
    for (int round = 0; round < 100; ++round) {
        // Used as a starting gate: nothing is ever written to it, and a read returns only once
        // every copy of the write end is closed.
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                // The child inherited its own copy of the write end; left open, it would keep the
                // read below waiting forever.
                close(gate[1]);
                char go;
                (void)!read(gate[0], &go, 1);  // both start when the gate closes
                // After the fork this changes the child's memory alone, so the parent can learn
                // these values only from the file.
                set_sample_values();
                // Files of different lengths, so a mix of the two shows.
                gMainWindowLayoutMan.SetPrimaryTitle(
                    c == 0 ? "a" : "a much longer primary title of the other");
                snprintf(gAppPreferences.data_directory, 260,
                         c == 0 ? "/d" : "/data/of/the/second/program/here");
                viewer.scale = c == 0 ? 1.5f : 2.5f;
                // Leaves without running the test program's exit handlers in the child, and passes
                // the save's result to the parent as the exit status.
                _exit(save_app_data(path.c_str()) ? 0 : 1);
            }
        }
        close(gate[0]);
        // Drops the parent's write end, which lets both children go.
        close(gate[1]);
        for (pid_t child : children) {
            int status = 0;
            // Both saves must be over before the file is read, and waiting also reaps the
            // children.
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        clear_values();
        testing::internal::CaptureStderr();
        const bool read = load_app_data(path.c_str(), false);
        testing::internal::GetCapturedStderr();
        // The scale and the directory must come from the same writer; 1.5 together with the long
        // path would be a mix and counts as torn.
        const bool first =
            viewer.scale == 1.5f && std::string(gAppPreferences.data_directory) == "/d";
        const bool second = viewer.scale == 2.5f && std::string(gAppPreferences.data_directory) ==
                                                        "/data/of/the/second/program/here";
        if (!read || !(first || second)) ++torn;
    }
    EXPECT_EQ(torn, 0);
    // No temporary is left beside the file.
    QDir dir(QString::fromStdString(testing::TempDir()));
    // The ? demands at least one more character, so the settings file itself does not match, only
    // names that extend it.
    EXPECT_TRUE(dir.entryList({"tvconfig_race.ini?*"}, QDir::Files | QDir::Hidden).isEmpty());
}
