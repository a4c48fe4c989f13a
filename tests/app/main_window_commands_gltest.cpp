// The main window's commands under Xvfb: drops, chart saving, the exit prompt, undo, the
// dimension, time and animation commands, full screen, help pages and the frame rate. Every
// dialog, box and launch is answered by a script.
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/frameRate.h"
#include "app/hostsFile.h"
#include "app/optionDialogs.h"
#include "app/GraphlayerDialog.h"
#include "app/settingsFile.h"
#include "app/windowSeams.h"
#include "app/mgui2/commandManager.h"
#include "app/mgui2/mCommand.h"
#include "app/mgui2/mguiNavigateView.h"
#include "data/micaps_data14.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "support/chart_elements.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

namespace {

// What the scripted boxes were asked and what they answer.
struct Script {
    QStringList save_answers;  // one per save dialog; none left: cancelled
    int save_dialogs = 0;
    QStringList messages;
    QStringList questions;
    // The answer is No unless a test says otherwise, so a prompt that was not expected keeps the
    // window open.
    bool yes = false;
    std::vector<std::pair<std::string, std::string>> launched;
    int region = 0;
};

// Points to the answers of the running test. The seam functions capture nothing and reach the
// script through this pointer, so it must be set for as long as they are installed.
Script* script = nullptr;

// Puts scripted answers in place of the file dialogs, the message and question boxes, the program
// launch and the region lookup, so that no test waits for a person.
void install_script() {
    tagWindowSeams& s = window_seams();
    // No test here expects an open dialog. One that appears is recorded as a failure and treated
    // as cancelled, and the test runs on instead of hanging in it.
    s.open_file_name = [](QWidget*, const QString&, const QString&, const QString&) {
        ADD_FAILURE() << "an open dialog was shown";
        return QString();
    };
    s.save_file_name = [](QWidget*, const QString&, const QString&, const QString&,
                          const QString&) {
        // Counted before the answer is chosen, so a cancelled dialog counts as well.
        ++script->save_dialogs;
        return script->save_answers.isEmpty() ? QString() : script->save_answers.takeFirst();
    };
    s.message = [](QWidget*, const QString&, const QString& text) { script->messages << text; };
    s.ask_yes_no = [](QWidget*, const QString& title, const QString& text, bool, bool) {
        // Title and text are joined with a colon, which is the form the tests compare against.
        script->questions << title + ": " + text;
        return script->yes;
    };
    s.launch = [](const QByteArray& app, const QByteArray& document) {
        script->launched.push_back({app.toStdString(), document.toStdString()});
        return true;
    };
    s.region = [] { return script->region; };
}

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

// A copy of a sample in a folder of the test's own (created with its parents).
QString copy_of(const char* sample, const QString& folder) {
    QDir().mkpath(folder);
    const QString target =
        folder + "/" + QFileInfo(QString::fromStdString(fixture(sample))).fileName();
    // QFile::copy does not overwrite, so a copy left from an earlier run has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QString::fromStdString(fixture(sample)), target))
        << target.toStdString();
    return target;
}

QByteArray checksum(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, which cannot equal a real digest of 32 bytes.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString scratch(const char* name) { return QString::fromStdString(testing::TempDir()) + name; }

// A drag entering the window and dropped there, as a person's drag does (Qt refuses a drop
// that no drag entered).
void drop(MainWindow* window, const QList<QUrl>& urls) {
    // The events keep just a pointer to this data, so it has to live until both have been
    // delivered.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

// Sends the bare event instead of calling close(). QWidget::close() would hide the window once the
// event is accepted; this way the suite's one window stays up for the tests that follow. A
// QCloseEvent starts out accepted, so the result is false only if the window ignored it.
bool close_accepted(MainWindow* window) {
    QCloseEvent event;
    QApplication::sendEvent(window, &event);
    return event.isAccepted();
}

// One window serves the whole suite, while the script and the layer list start fresh for each
// test. State kept in other globals, such as the view dimension or the undo list, carries over
// from test to test, so the tests that change it set it back where it matters.
class MainWindowCommandsTest : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        script = &answers;
        install_script();
        gl_man.remove_all_layers();
    }
    void TearDown() override {
        gl_man.remove_all_layers();
        // The scripted seams read through the pointer, so they are taken out before it is cleared.
        reset_window_seams();
        script = nullptr;
    }
    // gtest builds a new fixture object for each test, so counts and lists begin empty.
    Script answers;
};

}  // namespace

// The first half looks at the drag alone, which is taken for file links and refused for plain text
// even if the text is a file name. The second half drops lists of links and compares the layers
// with them.
TEST_F(MainWindowCommandsTest, DroppedFilesOpenInOrderAndWebLinksAreSkipped) {
    QMimeData uris;
    uris.setUrls({QUrl::fromLocalFile("/tmp/x")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &uris, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QMimeData text;
    text.setText("17033108.240");
    QDragEnterEvent plain(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &plain);
    EXPECT_FALSE(plain.isAccepted());

    const std::string files[] = {fixture("type4/17033108.240"), fixture("type11/17041020.000"),
                                 fixture("type4/23041808.024")};
    QList<QUrl> urls;
    for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
    // The web link stands between the first and the second file, so skipping it must neither end
    // the loop nor disturb the order: the layers must still match files[0], files[1] and files[2].
    urls.insert(1, QUrl("http://www.example.org/17033108.240"));
    drop(window, urls);
    ASSERT_EQ(gl_man.layer_count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gl_man.get_layer_filename(i), files[i]) << i;
    EXPECT_EQ(gl_man.get_layer_type(1), 11);

    // A drop of nothing but web links leaves the three layers as they were.
    drop(window, {QUrl("http://www.example.org/17041020.000"), QUrl("ftp://example.org/a.000")});
    EXPECT_EQ(gl_man.layer_count(), 3);

    // A sample in a folder with a Chinese name.
    const QString chinese = copy_of("type11/17041720.048", scratch("天气 资料"));
    drop(window, {QUrl::fromLocalFile(chinese)});
    ASSERT_EQ(gl_man.layer_count(), 4) << window->statusMessage().toStdString();
    // The layer holds the name as bytes in the file system's encoding, so the Chinese path is
    // encoded before it is compared.
    EXPECT_EQ(gl_man.get_layer_filename(3), QFile::encodeName(chinese).toStdString());
    // Opening files from several folders must leave the process in the directory it was started
    // in.
    EXPECT_EQ(QDir::currentPath().toStdString(), std::string(szAppWorkingDir));
}

// Follows editFilename through three states: set by opening, used by Save without a question, and
// changed by Save As only when a name was given.
TEST_F(MainWindowCommandsTest, SaveWritesBackSaveAsAlwaysAsks) {
    const QString chart = copy_of("type14/14110508.000", scratch("charts"));
    ASSERT_TRUE(window->fileOpen(chart));
    ASSERT_NE(gl_man.get_drawing_graphics(), nullptr);
    EXPECT_EQ(QFile::decodeName(editFilename), chart);
    EXPECT_TRUE(window->autosaveTimer()->isActive());
    QFile::remove(chart);  // Save writes it again, without a dialog
    window->action("&Save")->trigger();
    EXPECT_EQ(answers.save_dialogs, 0);
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join("|").toStdString();
    micaps_data14 back;
    // A result of 0 means that the file was read as a chart, which shows more than its mere
    // existence would.
    ASSERT_EQ(read_datatype14(QFile::encodeName(chart).constData(), back), 0);

    const QString other = scratch("charts/copy.000");
    answers.save_answers << other;
    // The one scripted name is used up here, so the next Save As gets an empty name, which counts
    // as cancelled.
    window->action("&Save As")->trigger();
    EXPECT_EQ(answers.save_dialogs, 1);
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(QFile::decodeName(editFilename), other);  // the chart is named by its new file
    window->action("&Save As")->trigger();              // cancelled: nothing happens
    EXPECT_EQ(answers.save_dialogs, 2);
    EXPECT_EQ(QFile::decodeName(editFilename), other);
}

// Every element a save writes comes back from the file: lines and isolines with their points,
// widths, colours and styles, fronts, symbols, winds, texts and the isolines' label positions.
TEST_F(MainWindowCommandsTest, SavedChartsReadBackElementByElement) {
    // Each chart is opened from a copy, saved under a second name, read from there and compared
    // with the chart still in memory.
    for (const char* name : {"14110508.000", "rr041508.024", "wt020508.024"}) {
        SCOPED_TRACE(name);
        // Clears the chart of the round before, so that the drawing layer found below is the one
        // just opened.
        gl_man.remove_all_layers();
        testing::internal::CaptureStderr();  // the charts' unknown codes are named
        ASSERT_TRUE(window->fileOpen(
            copy_of((std::string("type14/") + name).c_str(), scratch("saved_charts"))));
        auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.get_drawing_graphics());
        ASSERT_NE(chart, nullptr);
        // The prefix keeps the written file apart from the copy that was opened; otherwise the
        // comparison could be made with the source.
        const QString target = scratch("saved_charts/again_") + name;
        answers.save_answers << target;
        window->action("&Save As")->trigger();
        micaps_data14 back;
        ASSERT_EQ(read_datatype14(QFile::encodeName(target).constData(), back), 0);
        // Built straight from the data read back and not added to gl_man, so the opened chart
        // remains the drawing layer.
        mGraphicSynopticChart again(QFile::encodeName(target).constData(), back);
        testing::internal::GetCapturedStderr();
        again.set_contour_param(
            -1, chart->contours.front().param);  // the isolines' colour is the chart's
        // Makes sure there is something to compare, since two empty charts would be equal too.
        EXPECT_GT(chart->children.size(), 3u);
        EXPECT_EQ(chart_elements(again), chart_elements(*chart));
    }
}

// After opening chart A and then New, Save asks for a name and leaves A as it was.
TEST_F(MainWindowCommandsTest, NewChartThenSaveAsksAndKeepsTheOpenedFile) {
    const QString first = copy_of("type14/14110508.000", scratch("new_then_save"));
    ASSERT_TRUE(window->fileOpen(first));
    // Taken before New and Save, so that any write to the opened file shows as a different digest.
    const QByteArray before = checksum(first);
    window->action("&New")->trigger();
    // New adds a layer above the opened chart and does not replace it; the new one at index 1
    // becomes the drawing layer.
    ASSERT_EQ(gl_man.layer_count(), 2);
    EXPECT_EQ(gl_man.get_layer_type(1), 14);
    EXPECT_EQ(gl_man.get_drawing_graphics(), gl_man.graphics_layers[1].layer);
    // The name of the opened file must be gone, or Save would write the new chart over it without
    // asking.
    EXPECT_STREQ(editFilename, "");
    EXPECT_FALSE(window->action("Undo")->isEnabled());  // no undo passes a new chart
    const QString named = scratch("new_then_save/new.000");
    answers.save_answers << named;
    window->action("&Save")->trigger();
    EXPECT_EQ(answers.save_dialogs, 1);
    EXPECT_EQ(checksum(first), before);
    EXPECT_TRUE(QFile::exists(named));
    micaps_data14 back;
    EXPECT_EQ(read_datatype14(QFile::encodeName(named).constData(), back), 0);
}

// A save can fail in two ways here: there is no chart to save, or the file cannot be written. In
// the second case the chart must go on counting as unsaved, which the exit prompt then shows.
TEST_F(MainWindowCommandsTest, FailedSaveSaysSoAndTheChartStaysUnsaved) {
    window->action("&Save")->trigger();  // no chart at all
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages[0], QString("Please select a synoptic chart to edit"));
    EXPECT_EQ(answers.save_dialogs, 0);

    window->fileNew();
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.get_drawing_graphics());
    ASSERT_NE(chart, nullptr);
    // The folder is not created, so opening the file for writing fails.
    const QString missing = scratch("no such folder/chart.000");
    answers.save_answers << missing;
    testing::internal::CaptureStderr();
    window->action("&Save")->trigger();
    testing::internal::GetCapturedStderr();
    // The message from the first Save is still in the list, so the new one is at index 1.
    ASSERT_EQ(answers.messages.size(), 2);
    EXPECT_TRUE(answers.messages[1].contains("could not be saved"))
        << answers.messages[1].toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(chart->layer_name, "");  // not named by a file it is not in
    EXPECT_STREQ(editFilename, "");
    // So the exit prompt still asks, and No keeps the window.
    answers.yes = false;
    EXPECT_FALSE(close_accepted(window));
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(
        answers.questions[0],
        QString(
            "Save your work: Some edited synoptic charts are not saved, are you sure to quit?"));
    EXPECT_TRUE(window->isVisible());
    // The same unsaved chart again with the answer Yes: the close is now accepted.
    answers.yes = true;
    EXPECT_TRUE(close_accepted(window));
}

TEST_F(MainWindowCommandsTest, ClosingAsksOnlyForUnsavedCharts) {
    EXPECT_TRUE(close_accepted(window));  // no chart
    ASSERT_TRUE(window->fileOpen(copy_of("type14/14110508.000", scratch("close"))));
    EXPECT_TRUE(close_accepted(window));  // opened and not edited
    EXPECT_TRUE(answers.questions.isEmpty());
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.get_drawing_graphics());
    ASSERT_NE(chart, nullptr);
    // Marks the chart as edited without a real edit, which is enough to bring up the question.
    chart->mark_changed();
    // The script answers No by default, so the close is refused after one question.
    EXPECT_FALSE(close_accepted(window));
    EXPECT_EQ(answers.questions.size(), 1);
}

namespace {

// A command without any effect: it fills the undo list, so that the tests see the list and the
// buttons work without a chart being drawn on.
class NoOpEdit : public mCommand {
  public:
    NoOpEdit() : mCommand(true) {}
    void Execute() override {}
    void UnExecute() override {}
};

}  // namespace

// With one entry in the list the two buttons are opposites: undo moves the entry to the redo side
// and redo moves it back.
TEST_F(MainWindowCommandsTest, UndoAndRedoFollowTheUndoList) {
    QAction* undo = window->action("Undo");
    QAction* redo = window->action("Redo");
    cmnd_man.addCommand(new NoOpEdit);
    // The command was added to the list directly and not through the window, so the buttons are
    // refreshed by hand.
    window->enableToolbarButtons();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->isEnabled(), cmnd_man.canUndo());
    // New empties the list in both directions, which also leaves nothing behind for later tests.
    window->action("&New")->trigger();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

// First chooses the current dimension again, which must keep the view and the picture, and then
// walks through all three and checks the marks.
TEST_F(MainWindowCommandsTest, DimensionsAreExclusiveAndTheSameOneChangesNothing) {
    QAction* cube = window->action("3D Cube");
    cube->trigger();
    EXPECT_EQ(gViewDimension, 1);
    // Values away from a plain view, so that a reset caused by the second trigger would show in
    // the numbers and in the picture.
    viewer3d.scale = 0.8f;
    viewer3d.translation[0] = 0.1f;
    window->updateWindow();
    const QImage before = window->canvas()->grabFrameBuffer();
    cube->trigger();  // already in the cube
    EXPECT_EQ(gViewDimension, 1);
    EXPECT_TRUE(cube->isChecked());
    EXPECT_FLOAT_EQ(viewer3d.scale, 0.8f);
    EXPECT_FLOAT_EQ(viewer3d.translation[0], 0.1f);
    window->updateWindow();
    // Not one pixel may differ between the frames before and after the repeated choice.
    EXPECT_EQ(changed_pixels(before, window->canvas()->grabFrameBuffer(), before.rect()), 0);
    // The cube is current at this point, so starting with the sphere makes every step a real
    // change.
    struct Step {
        const char* action;
        int dimension;
    } steps[] = {{"3D Sphere", 2}, {"2D Plane", 0}, {"3D Cube", 1}};
    for (const Step& s : steps) {
        window->action(s.action)->trigger();
        EXPECT_EQ(gViewDimension, s.dimension);
        // Counting the marks finds both faults at once: 0 if the new action is not marked, 2 if
        // the old one kept its mark.
        int checked = 0;
        for (const char* a : {"2D Plane", "3D Cube", "3D Sphere"})
            checked += window->action(a)->isChecked();
        EXPECT_EQ(checked, 1) << s.action;
        EXPECT_TRUE(window->action(s.action)->isChecked());
    }
    // The dimension is global, so the flat map is put back for the tests that follow.
    window->action("2D Plane")->trigger();
}

// Auto is stored as 0 hours and the others as their own number. 12 Hours comes twice because
// choosing the marked action again must not clear its mark, and Auto comes last so that the
// interval ends at 0.
TEST_F(MainWindowCommandsTest, TimeStepsAreOneOfFour) {
    struct Step {
        const char* action;
        int hours;
    } steps[] = {{"6 Hours", 6}, {"24 Hours", 24}, {"12 Hours", 12}, {"12 Hours", 12}, {"Auto", 0}};
    for (const Step& s : steps) {
        window->action(s.action)->trigger();
        EXPECT_EQ(gAppPreferences.AnimationInterval, s.hours) << s.action;
        // The names of all marked actions are collected, so no mark or a second mark fails the
        // comparison and is printed.
        QStringList checked;
        for (const char* a : {"Auto", "6 Hours", "12 Hours", "24 Hours"})
            if (window->action(a)->isChecked()) checked << a;
        EXPECT_EQ(checked, QStringList{s.action});
    }
}

TEST_F(MainWindowCommandsTest, AnimationShowsStopWhileRunning) {
    QAction* animate = window->action("Animation");
    // QIcon has no comparison of its own, so both icons are drawn at 24 by 24 and their pixels
    // compared.
    auto same_icon = [](const QIcon& a, const char* resource) {
        return a.pixmap(24, 24).toImage() == QIcon(resource).pixmap(24, 24).toImage();
    };
    // A missing resource would give null pictures, and two null pictures compare equal, so the
    // icon must be shown to exist first.
    ASSERT_FALSE(QIcon(":images/stock-media-stop.png").pixmap(24, 24).isNull());
    // The preference is in seconds and the timer in milliseconds: 3 must give an interval of 3000.
    gAppPreferences.AnimationPeriod = 3;
    animate->trigger();
    EXPECT_TRUE(window->animationRunning());
    EXPECT_TRUE(window->animationTimer()->isActive());
    EXPECT_EQ(window->animationTimer()->interval(), 3000);
    EXPECT_EQ(animate->toolTip(), QString("Stop animation"));
    EXPECT_TRUE(same_icon(animate->icon(), ":images/stock-media-stop.png"));
    animate->trigger();
    EXPECT_FALSE(window->animationTimer()->isActive());
    EXPECT_EQ(animate->toolTip(), QString("Start animation"));
    EXPECT_TRUE(same_icon(animate->icon(), ":images/stock-media-play.png"));
    // The preference is global; later tests go on with a period of 2.
    gAppPreferences.AnimationPeriod = 2;
}

// Every tick returns to the working directory of the start (stepping may leave it).
TEST_F(MainWindowCommandsTest, AnimationTickReturnsToTheWorkingDirectory) {
    ASSERT_TRUE(window->fileOpen(QString::fromStdString(fixture("type4/17033108.240"))));
    // Leaves the start directory on purpose, as a step through files might.
    ASSERT_EQ(chdir(testing::TempDir().c_str()), 0);
    // The tick is called directly, so the test does not depend on the timer.
    window->doGraphicsAnimation();
    EXPECT_EQ(QDir::currentPath().toStdString(), std::string(szAppWorkingDir));
    EXPECT_EQ(gl_man.layer_count(), 1);
}

// Goes in and out of full screen twice: the first round leaves through the action, the second
// through Escape. The layer window is shown before the first round and hidden before the second,
// and each time it must come back as it was.
TEST_F(MainWindowCommandsTest, FullScreenTwiceAndEscapeBringTheBarsBack) {
    window->viewGraphslayerManager();
    ASSERT_NE(window->layerList(), nullptr);
    auto bars_visible = [&] {
        bool all = window->menuBar()->isVisible() && window->statusBar()->isVisible();
        for (QToolBar* bar : window->findChildren<QToolBar*>()) all = all && bar->isVisible();
        return all;
    };
    // Not simply the opposite of bars_visible: with some bars shown and others hidden both give
    // false, so a half-done change fails either check.
    auto bars_hidden = [&] {
        bool none = !window->menuBar()->isVisible() && !window->statusBar()->isVisible();
        for (QToolBar* bar : window->findChildren<QToolBar*>()) none = none && !bar->isVisible();
        return none;
    };
    QAction* full = window->action("Full Screen");
    EXPECT_TRUE(full->shortcuts().contains(QKeySequence(Qt::Key_F11)));
    for (int round = 0; round < 2; ++round) {
        const bool list_shown = round == 0;  // the second round starts with the layer window hidden
        if (!list_shown) window->layerList()->hide();
        full->trigger();
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_TRUE(full->isChecked());
        EXPECT_TRUE(bars_hidden());
        EXPECT_FALSE(window->layerList()->isVisible());
        if (round == 0) {
            full->trigger();
        } else {
            // A key event sent straight to the window, which does not depend on the keyboard
            // focus.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window, &escape);
        }
        EXPECT_FALSE(window->isFullScreen());
        EXPECT_FALSE(full->isChecked());
        EXPECT_TRUE(bars_visible());
        // True after the first round and false after the second: leaving full screen must not
        // bring up a layer window that was hidden beforehand.
        EXPECT_EQ(window->layerList()->isVisible(), list_shown);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape,
                     Qt::NoModifier);  // outside full screen: nothing
    QApplication::sendEvent(window, &escape);
    EXPECT_TRUE(bars_visible());
}

// With the menus and tool bars hidden the window itself holds every command, so F11 and
// Ctrl+Meta+F leave full screen again and the other shortcuts (undo here) still work.
TEST_F(MainWindowCommandsTest, FullScreenKeepsEveryShortcut) {
    // Qt does not fire a shortcut whose action sits on hidden widgets alone. An action added to
    // the window itself keeps its shortcut while the bars are hidden.
    for (QAction* a : window->findChildren<QAction*>())
        if (!a->shortcut().isEmpty()) {
            EXPECT_TRUE(window->actions().contains(a)) << a->text().toStdString();
        }
    // Shortcuts go to the active window, and under a bare X server no window manager may be there
    // to activate it, so it is made active by hand.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F11), QKeySequence("Ctrl+Meta+F")}) {
        SCOPED_TRACE(keys.toString().toStdString());
        // Entered through the action in both rounds; the keys under test are used for leaving.
        window->action("Full Screen")->trigger();
        ASSERT_TRUE(window->isFullScreen());
        ASSERT_FALSE(window->menuBar()->isVisible());
        // A fresh edit in each round gives Ctrl+Z something to undo, and an undo list without it
        // shows that the key arrived.
        cmnd_man.addCommand(new NoOpEdit);
        window->enableToolbarButtons();
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(cmnd_man.canUndo()) << "Ctrl+Z undid the edit";
        // Sent while the menu bar is hidden, so it can work only through the actions the window
        // holds itself.
        QTest::keySequence(window, keys);
        EXPECT_FALSE(window->isFullScreen());
        EXPECT_TRUE(window->menuBar()->isVisible());
    }
    window->action("&New")->trigger();  // nothing left to redo in the process's undo list
}

// Covers three cases: help pages chosen by region, web pages without and with a configured host,
// and a launch that fails.
TEST_F(MainWindowCommandsTest, HelpPagesAndTheWebHost) {
    // Region 156 must lead to tvuserguide_cn.html and 826 to tvuserguide.html. The region is set
    // before each trigger because it is asked for when the command runs.
    answers.region = 156;
    window->action("&Help Contents")->trigger();
    answers.region = 826;
    window->action("&Help Contents")->trigger();
    ASSERT_EQ(answers.launched.size(), 2u);
    EXPECT_EQ(answers.launched[0].first, "Safari");
    for (int i = 0; i < 2; ++i) {
        const std::string& page = answers.launched[i].second;
        // Keeps what follows the last "/", so the check does not depend on where the pages are
        // installed.
        EXPECT_EQ(page.substr(page.rfind('/') + 1),
                  i == 0 ? "tvuserguide_cn.html" : "tvuserguide.html");
        // The page handed to the browser has to be there on disk.
        EXPECT_TRUE(QFile::exists(QFile::decodeName(page.c_str()))) << page;
    }
    answers.launched.clear();
    // No web host: the home and download pages open nothing.
    testing::internal::CaptureStdout();
    window->action("&Talvora Home Page")->trigger();
    window->action("&View Update")->trigger();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(answers.launched.empty());
    EXPECT_NE(said.find("No web host"), std::string::npos) << said;
    EXPECT_TRUE(window->statusMessage().contains("web_host"))
        << window->statusMessage().toStdString();
    // The file is written while the window is running, so the host must be looked up when the
    // command is used and not just at the start.
    std::ofstream(hosts_file_path()) << "web_host = www.example.org\n";
    window->action("&Talvora Home Page")->trigger();
    window->action("&View Update")->trigger();
    // Removed at once so that later commands find no host again.
    std::remove(hosts_file_path().c_str());
    ASSERT_EQ(answers.launched.size(), 2u);
    // The address is put together from the host in the file and a path that belongs to the
    // command.
    EXPECT_EQ(answers.launched[0].second, "http://www.example.org/software/talvix.html");
    EXPECT_EQ(answers.launched[1].second, "http://www.example.org/downloads.html");

    // Nothing could be started (no browser, no xdg-open): the window says so.
    window_seams().launch = [](const QByteArray&, const QByteArray&) { return false; };
    std::ofstream(hosts_file_path()) << "web_host = www.example.org\n";
    window->action("&Talvora Home Page")->trigger();
    std::remove(hosts_file_path().c_str());
    // The status line must name both the missing starter and the address, so that a person can
    // open the page by hand.
    EXPECT_TRUE(window->statusMessage().contains("xdg-open"))
        << window->statusMessage().toStdString();
    EXPECT_TRUE(window->statusMessage().contains("http://www.example.org/software/talvix.html"));
}

// The whole output is compared, so an extra line or a changed order fails as well.
TEST_F(MainWindowCommandsTest, TimersWriteTheirTraceLines) {
    testing::internal::CaptureStdout();
    window->doAppLogging();
    window->fileAutoSave();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MainWindow::doAppLogging() is called.\nMainWindow::fileAutoSave() is called.\n");
    EXPECT_FALSE(window->particleTimer()->isActive());  // no layer shows particles
}

// The frame rate at the top right, with the benchmark timer drawing frames; the picture of
// the canvas through Save As Image with a scripted name.
TEST_F(MainWindowCommandsTest, FrameRateAtTheTopRightAndTheCanvasPicture) {
    const std::string out = gltest_output_dir();
    ASSERT_TRUE(window->fileOpen(QString::fromStdString(fixture("type4/17033108.240"))));
    // The preference is set here, not through the modal dialog.
    const auto dialog = option_dialogs().preferences;
    // With the dialog hook empty, optionPreferences applies the preferences as they stand in
    // gAppPreferences.
    option_dialogs().preferences = nullptr;
    struct View {
        const char* action;
        const char* name;
    } views[] = {{"2D Plane", "fps_flat.png"}, {"3D Sphere", "fps_globe.png"}};
    for (const View& v : views) {
        window->action(v.action)->trigger();
        // The plain frame comes first and with the rate switched off, since the second round
        // starts with it still on from the first.
        gAppPreferences.show_fps = false;
        window->optionPreferences();
        window->updateWindow();
        const QImage plain = window->canvas()->grabFrameBuffer();
        gAppPreferences.show_fps = true;
        testing::internal::CaptureStdout();
        window->optionPreferences();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(window->benchmarkTimer()->isActive());
        QElapsedTimer clock;
        // Events are handled for 2.5 seconds so that the benchmark timer can draw frames; the rate
        // is worked out from those and would stay at 0 without them.
        clock.start();
        while (clock.elapsed() < 2500) QApplication::processEvents();
        EXPECT_GT(gFPS, 0.0f) << v.action;
        window->updateWindow();
        const QImage shown = window->canvas()->grabFrameBuffer();
        shown.save(QString::fromStdString(out + "/" + v.name));
        const int w = shown.width();
        // On a canvas 800 wide this box covers columns 715 to 794 and rows 5 to 44, and more than
        // 30 of its 3200 pixels must have changed.
        EXPECT_GT(changed_pixels(plain, shown, QRect(w - 85, 5, 80, 40)), 30) << v.name;
        // Nothing else of the frame is touched by the text.
        EXPECT_LT(changed_pixels(plain, shown, QRect(0, 60, w - 100, shown.height() - 60)), 50)
            << v.name;
    }
    // Switching the rate off must also stop the timer, or frames would be drawn without pause in
    // the tests that follow.
    gAppPreferences.show_fps = false;
    window->optionPreferences();
    EXPECT_FALSE(window->benchmarkTimer()->isActive());
    option_dialogs().preferences = dialog;

    window->action("2D Plane")->trigger();
    const QString picture = QString::fromStdString(out + "/save_as_image.png");
    // A picture from an earlier run would otherwise pass for the one written now.
    QFile::remove(picture);
    answers.save_answers << picture;
    window->action("&Save As Image")->trigger();
    EXPECT_EQ(answers.save_dialogs, 1);
    const QImage written(picture);
    ASSERT_FALSE(written.isNull());
    // The picture has the size of the canvas and not that of the window with its bars.
    EXPECT_EQ(written.size(), window->canvas()->size());
    EXPECT_TRUE(answers.messages.isEmpty());
    // The folder is missing, so the save fails and must be reported in exactly one message.
    answers.save_answers << scratch("no such folder/x.png");
    window->action("&Save As Image")->trigger();
    EXPECT_EQ(answers.messages.size(), 1);
}

namespace {

// A window started over a settings file that holds a flat map and a 12-hour step.
class MainWindowStartTest : public MainWindowSuite {
  protected:
    // The order matters: the wanted values are set and written to the settings file, then the
    // globals are given other values, and then the window is made. The marks can match the file
    // only if the window read it.
    static void SetUpTestSuite() {
        start_app();
        gViewDimension = 0;
        gAppPreferences.AnimationInterval = 12;
        gMainWindowLayoutMan.LayoutView = 1;
        ASSERT_TRUE(save_app_data(settings_file_path()));
        // Each value differs from the saved one: 2 against 0, 0 against 12 and 0 against 1.
        gViewDimension = 2;
        gAppPreferences.AnimationInterval = 0;
        gMainWindowLayoutMan.LayoutView = 0;
        window = new MainWindow;
        show_main_window(window, 1000, 700);
        window->canvas()->grabFrameBuffer();
    }
    static void TearDownTestSuite() {
        // The layout choice is global and would otherwise carry over into whatever runs next in
        // the process.
        gMainWindowLayoutMan.LayoutView = 0;
        close_window();
    }
};

}  // namespace

// For each of the three settings the mark of the saved value must be set, and the mark of the
// value held just before the start must be clear.
TEST_F(MainWindowStartTest, MarksFollowTheSettingsReadAtStart) {
    EXPECT_EQ(gViewDimension, 0);
    EXPECT_TRUE(window->action("2D Plane")->isChecked());
    EXPECT_FALSE(window->action("3D Sphere")->isChecked());
    EXPECT_TRUE(window->action("12 Hours")->isChecked());
    EXPECT_FALSE(window->action("Auto")->isChecked());
    EXPECT_TRUE(window->action("Image Export View")->isChecked());
    EXPECT_FALSE(window->action("Browse View")->isChecked());
}
