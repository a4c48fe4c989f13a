// Crash restore in the running window under Xvfb, across processes of this test program: a
// first window opens a grid, draws into a new chart and into a chart opened from a copy of a
// type-14 sample, and is killed with SIGKILL; a second window started beside it keeps off its
// session file; a window started after the kill is asked, answers Yes through the message-box
// hook, and gets both charts back with their last edits. Its normal exit leaves no session file.
#include "support/gltest_context.h"
#include "mgral/mgral.h"
#include "support/window_test_kit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest/QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/GLWidget.h"
#include "app/GraphlayerDialog.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/performanceManager.h"
#include "app/windowSeams.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "dialogs/tools/SynopticscaleToolbox.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "sounding/SoundingWindow.h"
#include "sounding/mGraphicLayerTlogp.h"

namespace {

namespace fs = std::filesystem;

const std::string kGrid = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";
const std::string kChart = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/14110508.000";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- the windows, each run in a process of its own: this test again, given a role

// The home shared by the processes of one run.
std::string shared_home() {
    const char* home = std::getenv("TALVIX_SESSION_HOME");
    return home ? home : "";
}

MainWindow* start_window() {
    setenv("HOME", shared_home().c_str(), 1);
    start_app();
    MainWindow* window = open_main_window(1000, 700);
    switch_view(window, "2D Plane");
    return window;
}

// The layer manager's row texts, one a line, sub-layers indented.
std::string row_texts(MainWindow* window) {
    window->layerList()->updateGraphicsLayers();
    const QStandardItemModel* rows = window->layerList()->model();
    std::string out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QStandardItem* row = rows->item(i);
        out += row->text().toStdString() + "\n";
        for (int j = 0; j < row->rowCount(); ++j)
            out += "  " + row->child(j)->text().toStdString() + "\n";
    }
    return out;
}

size_t elements(mGraphicLayer* layer) {
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(layer);
    return chart ? chart->children.size() : 0;
}

// A line of four clicks and a right click with the line tool.
void draw_line(GLWidget* canvas, int dy) {
    for (QPoint p : {QPoint(300, 250), QPoint(420, 220), QPoint(540, 290), QPoint(660, 260)}) {
        p.ry() += dy;
        QTest::mouseMove(canvas, p);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, p);
    }
    QTest::mouseMove(canvas, QPoint(700, 300 + dy));
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, QPoint(700, 300 + dy));
    QApplication::processEvents();
}

void draw_then_wait_for_the_kill() {
    ASSERT_FALSE(shared_home().empty());
    window_seams().ask_yes_no = [](QWidget*, const QString& title, const QString&, bool, bool) {
        ADD_FAILURE() << "asked: " << title.toStdString();
        return false;
    };
    MainWindow* window = start_window();
    ASSERT_TRUE(perf_man.owns_file());
    ASSERT_TRUE(window->openFile(QString::fromStdString(kGrid)));
    window->action("&New")->trigger();
    window->action("Synoptic-scale Toolbox")->trigger();
    auto* box = window->findChild<SynopticscaleToolbox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->toolButton(141), Qt::LeftButton);
    ASSERT_EQ(rubberband.drawState(), 141);
    draw_line(window->canvas(), 0);
    ASSERT_EQ(elements(gl_man.get_drawing_graphics()), 1u);
    const std::string copy = shared_home() + "/chart copy.000";
    ASSERT_TRUE(window->openFile(QString::fromStdString(copy)));
    ASSERT_EQ(gl_man.layer_count(), 3);
    const size_t opened = elements(gl_man.get_drawing_graphics());
    draw_line(window->canvas(), 80);
    ASSERT_EQ(elements(gl_man.get_drawing_graphics()), opened + 1);
    std::ofstream(shared_home() + "/expected") << opened + 1 << "\n";
    std::ofstream(shared_home() + "/rows") << row_texts(window);
    std::ofstream(shared_home() + "/ready") << "1\n";
    QTest::qWait(600000);  // until killed
}

void second_instance_keeps_off() {
    window_seams().ask_yes_no = [](QWidget*, const QString& title, const QString&, bool, bool) {
        ADD_FAILURE() << "asked: " << title.toStdString();
        return false;
    };
    MainWindow* window = start_window();
    QTest::qWait(300);  // a prompt would be queued after the first frame
    EXPECT_FALSE(perf_man.owns_file());
    EXPECT_TRUE(window->openFile(QString::fromStdString(kGrid)));
    window->doAppLogging();
    delete window;
}

void restore_after_the_kill() {
    std::vector<std::string> asked;
    window_seams().ask_yes_no = [&](QWidget*, const QString& title, const QString&, bool, bool) {
        asked.push_back(title.toStdString());
        return true;
    };
    MainWindow* window = start_window();
    for (int i = 0; i < 300 && asked.empty(); ++i) QTest::qWait(100);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Restore last session");
    ASSERT_EQ(gl_man.layer_count(), 3);
    EXPECT_EQ(gl_man.get_layer_type(0), 4);
    EXPECT_EQ(gl_man.get_layer_filename(0), kGrid);
    auto* drawn = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[1].layer);
    auto* edited = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[2].layer);
    ASSERT_TRUE(drawn && edited);
    EXPECT_TRUE(drawn->layer_name.empty()) << "never saved: read from its autosave";
    EXPECT_EQ(drawn->children.size(), 1u);
    EXPECT_TRUE(drawn->is_unsaved());
    EXPECT_EQ(edited->layer_name, shared_home() + "/chart copy.000");
    EXPECT_EQ(edited->children.size(), size_t(std::stoul(slurp(shared_home() + "/expected"))));
    EXPECT_TRUE(edited->is_unsaved());
    EXPECT_TRUE(window->autosaveTimer()->isActive());
    EXPECT_EQ(row_texts(window), slurp(shared_home() + "/rows")) << "the rows read as before";
    gltest_save_png(window->canvas()->grabFrameBuffer(), "session_restored");
    window->close();  // asked about the unsaved charts: Yes
    EXPECT_EQ(asked.size(), 2u);
    delete window;
}

// Three grids logged, then killed: the parent damages the second one's block.
void log_three_grids_and_die() {
    MainWindow* window = start_window();
    ASSERT_TRUE(perf_man.owns_file());
    for (const char* name : {"a.000", "b.000", "c.000"}) {
        const std::string copy = shared_home() + "/" + name;
        ASSERT_TRUE(window->openFile(QString::fromStdString(copy)));
    }
    window->doAppLogging();
    std::ofstream(shared_home() + "/ready") << "1\n";
    kill(getpid(), SIGKILL);
}

void restore_a_damaged_session() {
    const std::string session = shared_home() + "/tvperf.log";
    const std::string damaged = slurp(session);
    window_seams().ask_yes_no = [](QWidget*, const QString&, const QString&, bool, bool) {
        return true;
    };
    std::vector<std::string> told;
    window_seams().message = [&](QWidget*, const QString&, const QString& text) {
        told.push_back(text.toStdString());
        EXPECT_EQ(slurp(session), damaged) << "the session file was written before the user knew";
    };
    MainWindow* window = start_window();
    for (int i = 0; i < 300 && told.empty(); ++i) QTest::qWait(100);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0],
              "1 of 3 layers could not be restored: b.000 (its settings in the session file "
              "cannot be read)");
    EXPECT_EQ(window->statusMessage().toStdString(), told[0]);
    ASSERT_EQ(gl_man.layer_count(), 2);
    EXPECT_EQ(gl_man.get_layer_filename(0), shared_home() + "/a.000");
    EXPECT_EQ(gl_man.get_layer_filename(1), shared_home() + "/c.000");
    delete window;
}

// A grid and a new chart with one line drawn, logged, then killed: the parent damages the
// chart's block.
void draw_a_chart_and_die() {
    MainWindow* window = start_window();
    ASSERT_TRUE(perf_man.owns_file());
    ASSERT_TRUE(window->openFile(QString::fromStdString(shared_home() + "/a.000")));
    window->action("&New")->trigger();
    window->action("Synoptic-scale Toolbox")->trigger();
    auto* box = window->findChild<SynopticscaleToolbox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->toolButton(141), Qt::LeftButton);
    draw_line(window->canvas(), 0);
    ASSERT_EQ(elements(gl_man.get_drawing_graphics()), 1u);
    window->doAppLogging();
    std::ofstream(shared_home() + "/ready") << "1\n";
    kill(getpid(), SIGKILL);
}

void restore_a_damaged_chart() {
    window_seams().ask_yes_no = [](QWidget*, const QString&, const QString&, bool, bool) {
        return true;
    };
    std::vector<std::string> told;
    window_seams().message = [&](QWidget*, const QString&, const QString& text) {
        told.push_back(text.toStdString());
    };
    MainWindow* window = start_window();
    for (int i = 0; i < 300 && told.empty(); ++i) QTest::qWait(100);
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(gl_man.layer_count(), 1);
    const std::string head =
        "1 of 2 layers could not be restored: an unnamed layer (its settings in the session "
        "file cannot be read; its drawing is kept in " +
        shared_home() + "/m14_";
    EXPECT_EQ(told[0].rfind(head, 0), 0u) << told[0];
    const size_t from = told[0].find(shared_home() + "/m14_");
    const size_t to = told[0].find(", which File > Open reads)");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << told[0];
    const std::string autosave = told[0].substr(from, to - from);
    ASSERT_TRUE(fs::exists(autosave)) << autosave;
    ASSERT_TRUE(window->openFile(QString::fromStdString(autosave)));
    ASSERT_EQ(gl_man.layer_count(), 2);
    EXPECT_EQ(elements(gl_man.graphics_layers[1].layer), 1u);
    delete window;
}

const char* const kSoundings =
    "diamond 5 soundings\n16 07 21 08 1\n"
    "54511 116.47 39.80 31 30\n"
    "1000 11 25 20 180 4 850 150 18 12 200 8 700 310 9 2 240 12 500 584 -6 -20 260 18 300 960 -30 "
    "-42 270 26\n";

// A soundings file, then a grid (the current layer), logged, then killed.
void open_soundings_and_a_grid_and_die() {
    MainWindow* window = start_window();
    ASSERT_TRUE(perf_man.owns_file());
    ASSERT_TRUE(window->openFile(QString::fromStdString(shared_home() + "/soundings.000")));
    ASSERT_NE(window->soundingWindow(), nullptr);
    ASSERT_TRUE(window->openFile(QString::fromStdString(shared_home() + "/a.000")));
    window->doAppLogging();
    std::ofstream(shared_home() + "/ready") << "1\n";
    kill(getpid(), SIGKILL);
}

mGraphicTlogp* restored_diagram() {
    auto* layer = dynamic_cast<mGraphicLayerTlogp*>(gl_man.graphics_layers[0].layer);
    return layer ? layer->diagram : nullptr;
}

// The soundings window a restored sounding shows, or null.
SoundingWindow* restore_soundings(MainWindow** window) {
    window_seams().ask_yes_no = [](QWidget*, const QString&, const QString&, bool, bool) {
        return true;
    };
    *window = start_window();
    for (int i = 0; i < 300 && gl_man.layer_count() < 2; ++i) QTest::qWait(100);
    EXPECT_EQ(gl_man.layer_count(), 2);
    EXPECT_EQ(gl_man.get_layer_type(0), 5);
    QApplication::processEvents();
    return (*window)->soundingWindow();
}

// The shown sounding comes back in its window, as it was before the kill.
void restore_a_shown_sounding() {
    MainWindow* window = nullptr;
    SoundingWindow* soundings = restore_soundings(&window);
    ASSERT_NE(soundings, nullptr);
    EXPECT_TRUE(soundings->isVisible());
    ASSERT_NE(restored_diagram(), nullptr);
    EXPECT_EQ(soundings->diagram(), restored_diagram());
    delete window;
}

// A hidden sounding stays out of sight; checking its row in the layer manager opens the window.
void restore_a_hidden_sounding() {
    MainWindow* window = nullptr;
    SoundingWindow* soundings = restore_soundings(&window);
    EXPECT_TRUE(!soundings || !soundings->isVisible());
    QStandardItem* row = window->layerList()->model()->item(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->checkState(), Qt::Unchecked);
    row->setCheckState(Qt::Checked);  // as a click on its box does
    EXPECT_TRUE(gl_man.graphics_layers[0].visible);
    soundings = window->soundingWindow();
    ASSERT_NE(soundings, nullptr);
    EXPECT_TRUE(soundings->isVisible());
    EXPECT_EQ(soundings->diagram(), restored_diagram());
    delete window;
}

// ---- the run

struct Child {
    pid_t pid = -1;
    std::string log;
};

Child start(const std::string& test, const std::string& home) {
    Child c;
    c.log = home + "/" + test + ".log";
    c.pid = fork();
    if (c.pid == 0) {
        const int fd = open(c.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        setenv("TALVIX_SESSION_HOME", home.c_str(), 1);
        setenv("TALVIX_SESSION_ROLE", test.c_str(), 1);
        execl("/proc/self/exe", "session_child",
              "--gtest_filter=SessionWindows.KilledSessionIsRestoredOnYes",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

int finish(const Child& c) {
    int status = 0;
    waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(SessionWindows, KilledSessionIsRestoredOnYes) {
    if (const char* role = std::getenv("TALVIX_SESSION_ROLE")) {
        const std::string r = role;
        if (r == "DrawThenWaitForTheKill") draw_then_wait_for_the_kill();
        else if (r == "SecondInstanceKeepsOff") second_instance_keeps_off();
        else if (r == "RestoreAfterTheKill") restore_after_the_kill();
        else if (r == "LogThreeGridsAndDie") log_three_grids_and_die();
        else if (r == "RestoreADamagedSession") restore_a_damaged_session();
        else if (r == "DrawAChartAndDie") draw_a_chart_and_die();
        else if (r == "RestoreADamagedChart") restore_a_damaged_chart();
        else if (r == "OpenSoundingsAndAGridAndDie") open_soundings_and_a_grid_and_die();
        else if (r == "RestoreAShownSounding") restore_a_shown_sounding();
        else if (r == "RestoreAHiddenSounding") restore_a_hidden_sounding();
        else FAIL() << "unknown role " << r;
        return;
    }
    const std::string home = testing::TempDir() + "session_home";
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy_file(kChart, home + "/chart copy.000");
    const std::string session = home + "/tvperf.log";

    Child first = start("DrawThenWaitForTheKill", home);
    for (int i = 0; i < 1200 && !fs::exists(home + "/ready"); ++i) {
        int status = 0;
        if (waitpid(first.pid, &status, WNOHANG) == first.pid)
            FAIL() << "the first window ended:\n" << slurp(first.log);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(home + "/ready")) << slurp(first.log);
    const std::string logged = slurp(session);
    EXPECT_NE(logged.find("GraphicsLayerCount 3\n"), std::string::npos) << logged;

    Child second = start("SecondInstanceKeepsOff", home);
    EXPECT_EQ(finish(second), 0) << slurp(second.log);
    EXPECT_NE(slurp(second.log).find("another talvix keeps the session file"), std::string::npos);
    EXPECT_EQ(slurp(session), logged) << "the second window wrote or removed the first one's file";

    kill(first.pid, SIGKILL);
    EXPECT_EQ(finish(first), -SIGKILL);
    ASSERT_TRUE(fs::exists(session));

    Child restore = start("RestoreAfterTheKill", home);
    EXPECT_EQ(finish(restore), 0) << slurp(restore.log);
    EXPECT_FALSE(fs::exists(session)) << "a normal exit leaves no session file";
    for (const auto& entry : fs::directory_iterator(home))
        EXPECT_NE(entry.path().filename().string().rfind("m14_", 0), 0u)
            << entry.path() << " left behind";
}

}  // namespace

namespace {

// The contour list of the session entry beginning `header` made unreadable, then a window of
// `role` started on the session.
void damage_entry_then_restore(const std::string& home, const std::string& header,
                               const char* role) {
    const std::string session = home + "/tvperf.log";
    std::string text = slurp(session);
    const size_t entry = text.find(header);
    const size_t block = text.find("ContourCount", entry);
    ASSERT_TRUE(entry != std::string::npos && block != std::string::npos) << text;
    text.replace(block, std::string("ContourCount").size(), "ContourCount x");
    std::ofstream(session, std::ios::binary) << text;
    Child restore = start(role, home);
    EXPECT_EQ(finish(restore), 0) << slurp(restore.log);
}

// A session whose second entry cannot be read: the other two come back, and the window says
// which one was left out and why before the session file is written again.
TEST(SessionWindows, DamagedEntryIsNamedAndCostsOnlyItself) {
    const std::string home = testing::TempDir() + "damaged_session_home";
    fs::remove_all(home);
    fs::create_directories(home);
    for (const char* name : {"a.000", "b.000", "c.000"}) fs::copy_file(kGrid, home + "/" + name);
    Child first = start("LogThreeGridsAndDie", home);
    EXPECT_EQ(finish(first), -SIGKILL) << slurp(first.log);
    damage_entry_then_restore(home, "No.1 ", "RestoreADamagedSession");
}

// A new chart whose entry in the session cannot be read: the window names the autosave that
// holds its drawing, and File > Open reads it.
TEST(SessionWindows, DamagedChartEntryOffersItsAutosave) {
    const std::string home = testing::TempDir() + "damaged_chart_home";
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy_file(kGrid, home + "/a.000");
    Child first = start("DrawAChartAndDie", home);
    EXPECT_EQ(finish(first), -SIGKILL) << slurp(first.log);
    damage_entry_then_restore(home, "No.1 14 ", "RestoreADamagedChart");
}

}  // namespace

namespace {

// A sounding before a grid: after the restore its window shows it as before the kill; restored
// hidden, it opens when its row in the layer manager is checked.
TEST(SessionWindows, RestoredSoundingsShowInTheirWindow) {
    const std::string home = testing::TempDir() + "soundings_session_home";
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy_file(kGrid, home + "/a.000");
    std::ofstream(home + "/soundings.000") << kSoundings;
    Child first = start("OpenSoundingsAndAGridAndDie", home);
    EXPECT_EQ(finish(first), -SIGKILL) << slurp(first.log);
    const std::string session = home + "/tvperf.log";
    const std::string logged = slurp(session);
    ASSERT_EQ(logged.find("No.0 5 0 1\n"), logged.find("No.0 ")) << logged;

    Child shown = start("RestoreAShownSounding", home);
    EXPECT_EQ(finish(shown), 0) << slurp(shown.log);
    std::string hidden = logged;
    hidden.replace(hidden.find("No.0 5 0 1\n"), 10, "No.0 5 0 0");
    std::ofstream(session, std::ios::binary) << hidden;
    Child restore = start("RestoreAHiddenSounding", home);
    EXPECT_EQ(finish(restore), 0) << slurp(restore.log);
}

}  // namespace
