// The Preferences dialog offscreen: what it shows, what OK writes back and Cancel keeps, the
// directory chooser, the meridian flag and the frame-rate timer, and the settings file after OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/preferenceDialog.h"
#include "app/settingsFile.h"
#include "dialogs/dialogSeams.h"
#include "graphics/mGraphicComponent.h"
#include "util/BenchmarkTimer.h"

namespace {

// QApplication keeps references to argc and argv, so they have to live as long as it does and
// cannot be locals of the setup.
int g_argc = 1;
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

// A snapshot of the settings the dialog edits, which live in several globals. It is filled by
// position, so a new field needs the same place in current() and in each braced list, and has to
// be added to set() and same().
struct Preferences {
    bool dynamic, upright, titles, fps;
    int preview, period;
    std::string directory;
};

// The directory is copied into a string, so a snapshot keeps its text when the global array is
// overwritten later.
Preferences current() {
    return {mGraphicComponent::apply_dynamic_content,
            viewer3d.meridian_upright,
            gAppPreferences.draw_layer_titles,
            gAppPreferences.show_fps,
            gDrawIsolinePreview,
            gAppPreferences.AnimationPeriod,
            gAppPreferences.data_directory};
}

// Writes the globals directly, past the dialog, so none of its callbacks run.
void set(const Preferences& p) {
    mGraphicComponent::apply_dynamic_content = p.dynamic;
    viewer3d.meridian_upright = p.upright;
    gAppPreferences.draw_layer_titles = p.titles;
    gAppPreferences.show_fps = p.fps;
    gDrawIsolinePreview = p.preview;
    gAppPreferences.AnimationPeriod = p.period;
    // snprintf cuts a directory that is too long to the array's size and still terminates it.
    std::snprintf(gAppPreferences.data_directory, sizeof gAppPreferences.data_directory, "%s",
                  p.directory.c_str());
}

bool same(const Preferences& a, const Preferences& b) {
    return a.dynamic == b.dynamic && a.upright == b.upright && a.titles == b.titles &&
           a.fps == b.fps && a.preview == b.preview && a.period == b.period &&
           a.directory == b.directory;
}

// Every test starts from the same known settings, and the user's globals are put back afterwards.
// The directory chooser, the view turn and the warning are replaced by recorders, so nothing waits
// for a user and the tests can count the calls.
class PreferenceDialog : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Made only if the process has none yet, as Qt allows a single application object. It is
        // left alive for later suites.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    }
    void SetUp() override {
        // Has to come before set(), or TearDown would restore the test values instead of the
        // earlier ones.
        kept = current();
        set({false, false, false, false, 1, 4, "/data/micaps"});
        preferenceDialog::directory_chooser() = [this](QWidget*, const QString& caption,
                                                       const QString& start) {
            chooser_calls.push_back(caption + "|" + start);
            return chooser_answer;
        };
        // Only counts the calls; the view itself is not turned.
        preferenceDialog::make_meridian_upright() = [this](QWidget*) { ++upright_calls; };
        dialog_seams().warning = [this](const QString& text) { warnings.push_back(text); };
    }
    void TearDown() override {
        set(kept);
        // The replaced callbacks capture this fixture, so they have to be gone before it is
        // destroyed.
        preferenceDialog::directory_chooser() = nullptr;
        preferenceDialog::make_meridian_upright() = nullptr;
        reset_dialog_seams();
    }
    Preferences kept;
    QString chooser_answer;
    std::vector<QString> chooser_calls, warnings;
    int upright_calls = 0;
};

TEST_F(PreferenceDialog, OpensShowingTheSettingsInItsForm) {
    preferenceDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_EQ(dialog.size(), QSize(326, 306));
    EXPECT_EQ(dialog.comboBox_animationPeriod->currentIndex(), 3);  // period 4: the fourth item
    EXPECT_EQ(dialog.comboBox_animationPeriod->currentText(), "4");
    EXPECT_TRUE(dialog.checkBox_smoothLinestrip->isChecked());  // preview flag 1
    EXPECT_FALSE(dialog.checkBox_meridianUpright->isChecked());
    EXPECT_FALSE(dialog.checkBox_showBenchmark->isChecked());
    EXPECT_EQ(dialog.lineEdit_dataDir->text(), "/data/micaps");
    // Geometry is x, y, width, height within the parent. The lowest widget, the button box, ends
    // at 270 + 32 = 302, inside the dialog's height of 306.
    struct Widget {
        const char* name;
        QRect geometry;
    } widgets[] = {{"checkBox_applyDynamicContent", {10, 20, 301, 23}},
                   {"checkBox_meridianUpright", {10, 54, 291, 16}},
                   {"checkBox_smoothLinestrip", {10, 80, 310, 23}},
                   {"checkBox_showLayerTitle", {10, 110, 300, 23}},
                   {"checkBox_showBenchmark", {10, 140, 291, 20}},
                   {"label_2", {10, 172, 151, 18}},
                   {"comboBox_animationPeriod", {170, 170, 101, 27}},
                   {"label", {10, 202, 161, 18}},
                   {"lineEdit_dataDir", {10, 232, 261, 26}},
                   {"pushButton_dataDir", {280, 230, 32, 32}},
                   {"buttonBox", {10, 270, 301, 32}}};
    for (const Widget& w : widgets) {
        QWidget* found = dialog.findChild<QWidget*>(w.name);
        // Stops before a missing widget is dereferenced, and names it.
        ASSERT_NE(found, nullptr) << w.name;
        EXPECT_EQ(found->geometry(), w.geometry) << w.name;
    }
}

TEST_F(PreferenceDialog, CancelChangesNothingEvenAfterADirectoryWasChosen) {
    const Preferences before = current();
    preferenceDialog dialog;
    // Set before the click, because the replaced chooser returns its answer at once.
    chooser_answer = "/chosen/dir";
    QTest::mouseClick(dialog.pushButton_dataDir, Qt::LeftButton);
    ASSERT_EQ(chooser_calls.size(), 1u);
    EXPECT_EQ(chooser_calls[0], "Choose Data Directory|/data/micaps");  // starts at the stored one
    EXPECT_EQ(dialog.lineEdit_dataDir->text(), "/chosen/dir");
    // With the chosen directory, these edits give Cancel three changes to drop: the titles flag,
    // the period (4 to 1) and the path.
    dialog.checkBox_showLayerTitle->setChecked(true);
    dialog.comboBox_animationPeriod->setCurrentIndex(0);
    dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(same(current(), before));
}

TEST_F(PreferenceDialog, CancellingTheChooserKeepsTheText) {
    preferenceDialog dialog;
    dialog.lineEdit_dataDir->setText("/typed/by/hand");
    // A null string is what Qt's directory chooser returns when it is dismissed.
    chooser_answer = QString();
    QTest::mouseClick(dialog.pushButton_dataDir, Qt::LeftButton);
    EXPECT_EQ(chooser_calls.size(), 1u);
    EXPECT_EQ(dialog.lineEdit_dataDir->text(), "/typed/by/hand");
}

TEST_F(PreferenceDialog, OkWritesEveryValueBack) {
    preferenceDialog dialog;
    dialog.checkBox_applyDynamicContent->setChecked(true);
    dialog.checkBox_smoothLinestrip->setChecked(false);
    dialog.checkBox_showLayerTitle->setChecked(true);
    // The period is the index plus one, so index 1 is expected back as period 2 below.
    dialog.comboBox_animationPeriod->setCurrentIndex(1);
    dialog.lineEdit_dataDir->setText("/srv/nfs/micaps");
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // By position: dynamic, upright, titles, frame rate, preview, period, directory. Unticking the
    // smoothing box turned the preview flag from 1 to 0.
    EXPECT_TRUE(same(current(), {true, false, true, false, 0, 2, "/srv/nfs/micaps"}));
    EXPECT_EQ(upright_calls, 0);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PreferenceDialog, MeridianTurnedOnStraightensTheViewOnceAndOffOnlyClearsTheFlag) {
    {
        // Each block builds a new dialog, which reads the flag left by the one before. The turn is
        // due only when the flag goes from off to on.
        preferenceDialog dialog;
        dialog.checkBox_meridianUpright->setChecked(true);
        dialog.accept();
    }
    EXPECT_EQ(upright_calls, 1);
    EXPECT_TRUE(viewer3d.meridian_upright);
    {
        preferenceDialog dialog;  // on and left on: no second turn
        dialog.accept();
    }
    EXPECT_EQ(upright_calls, 1);
    {
        preferenceDialog dialog;
        dialog.checkBox_meridianUpright->setChecked(false);
        dialog.accept();
    }
    EXPECT_EQ(upright_calls, 1);
    EXPECT_FALSE(viewer3d.meridian_upright);
}

TEST_F(PreferenceDialog, TickingTheFrameRateBoxRestartsTheFrameTimer) {
    gBenchmarkTimer.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gBenchmarkTimer.Tick();
    const float before = gBenchmarkTimer.TotalTime();
    // Makes sure enough time has gathered for a restart to be seen in the comparison below.
    ASSERT_GT(before, 0.25f);
    preferenceDialog dialog;
    dialog.checkBox_showBenchmark->setChecked(true);
    dialog.accept();
    gBenchmarkTimer.Tick();
    // Without a restart the total could only grow. With 0.30 s before, it now has to be under 0.10
    // s, which leaves that much for building and accepting the dialog.
    EXPECT_LT(gBenchmarkTimer.TotalTime(), before - 0.2f);
    EXPECT_TRUE(gAppPreferences.show_fps);
}

TEST_F(PreferenceDialog, ADirectoryTooLongForTheRecordIsRefused) {
    preferenceDialog dialog;
    dialog.checkBox_showLayerTitle->setChecked(true);
    // 300 characters with the slash, over the limit of 259 that the warning has to name.
    dialog.lineEdit_dataDir->setText("/" + QString(299, 'd'));
    dialog.accept();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains("259")) << warnings[0].toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_STREQ(gAppPreferences.data_directory, "/data/micaps");
    EXPECT_FALSE(gAppPreferences.draw_layer_titles);  // nothing written back
    // The refused text is replaced by the stored directory, so the form again shows what is in
    // force.
    EXPECT_EQ(dialog.lineEdit_dataDir->text(), "/data/micaps");
}

TEST_F(PreferenceDialog, SettingsFileRoundTripsTheNewValues) {
    preferenceDialog dialog;
    dialog.checkBox_showLayerTitle->setChecked(true);
    dialog.checkBox_applyDynamicContent->setChecked(true);
    dialog.comboBox_animationPeriod->setCurrentIndex(4);
    dialog.lineEdit_dataDir->setText("/srv/round/trip");
    dialog.accept();
    // Taken after OK and before the globals are overwritten, as the reference for what the file
    // should bring back.
    const Preferences written = current();
    const std::string path = testing::TempDir() + "prefs_tvconfig16.ini";
    ASSERT_TRUE(save_app_data(path.c_str()));
    set({false, false, false, false, 0, 1, "/elsewhere"});
    // The globals were just set to other values, so a period of 5 (index 4) or the typed directory
    // can only come from the file.
    ASSERT_TRUE(load_app_data(path.c_str(), false));
    const Preferences read = current();
    EXPECT_EQ(read.period, 5);
    EXPECT_EQ(read.directory, "/srv/round/trip");
    EXPECT_TRUE(read.titles);
    EXPECT_TRUE(read.dynamic);
    // The preview flag was 1 when saved and 0 just before loading, so equality shows that it was
    // read back.
    EXPECT_EQ(read.preview, written.preview);
    EXPECT_EQ(read.upright, written.upright);
}

}  // namespace
