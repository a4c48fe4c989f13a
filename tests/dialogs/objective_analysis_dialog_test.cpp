// The objective-analysis dialog on a caller's record: edits taken when they finish, OK
// copying the working copy whole, Cancel and refused grids leaving the record alone.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "dialog_app.h"
#include "dialogs/layers2d/objectiveAnalysisDialog.h"

namespace {

// Longitudes 70 to 140, latitudes 15 to 55, step 0.5, algorithm 5, background 0, no smoothing, in
// the record's field order.
const obj_analysis_param kStationDefaults = {70, 140, 15, 55, 0.5, 5, 0, false};

// Exact comparison of doubles is right here because the values are copied, not computed. A field
// added to the record must be added here too, or the copy tests will not notice it.
bool same(const obj_analysis_param& a, const obj_analysis_param& b) {
    return a.lon_start == b.lon_start && a.lon_end == b.lon_end && a.lat_start == b.lat_start &&
           a.lat_end == b.lat_end && a.interval == b.interval && a.algorithm == b.algorithm &&
           a.background == b.background && a.smoothing == b.smoothing;
}

class ObjectiveAnalysisDialogTest : public ::testing::Test {
  protected:
    // Also called by hand inside a test, so it must give a fresh start when run again: the record
    // is restored before the new dialog reads it, and reset() deletes the old dialog.
    void SetUp() override {
        start_dialog_app();
        record = kStationDefaults;
        dialog.reset(new objectiveAnalysisDialog(&record, nullptr));
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Focus changes reach the edits in an active window; without this wait the Tab in type()
        // might not finish an edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }
    QComboBox* combo(const char* name) { return dialog->findChild<QComboBox*>(name); }
    // Types the text over the edit's own and leaves it with Tab (Return would close).
    void type(const char* name, const QString& text) {
        QLineEdit* e = edit(name);
        ASSERT_NE(e, nullptr) << name;
        // The edit needs the focus first, so that the Tab below has something to leave.
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    void press(QDialogButtonBox::StandardButton which) {
        // click() runs the button's slots before it returns, so callers can check the record and
        // the result on the next line.
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(which)->click();
    }

    // Declared before the dialog and therefore destroyed after it, because the dialog is given
    // this record's address.
    obj_analysis_param record;
    std::unique_ptr<objectiveAnalysisDialog> dialog;
    SeamRecorder seams;
};

TEST_F(ObjectiveAnalysisDialogTest, StationDefaultsShowInTheForm) {
    EXPECT_EQ(dialog->windowTitle(), QString("Objective Analysis Options"));
    EXPECT_EQ(dialog->size(), QSize(394, 254));
    // Parallel to shown below. The record has one interval, so 0.5 appears in both the longitude
    // and the latitude edit.
    const char* edits[] = {"lineEdit_lonStart", "lineEdit_lonInterval", "lineEdit_lonEnd",
                           "lineEdit_latStart", "lineEdit_latInterval", "lineEdit_latEnd"};
    const char* shown[] = {"70", "0.5", "140", "15", "0.5", "55"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(edit(edits[i])->text(), QString(shown[i])) << edits[i];
    EXPECT_EQ(combo("comboBox_oaAlgorithm")->currentText(), QString("Surface Fitting"));
    EXPECT_EQ(combo("comboBox_backgroundModel")->currentText(), QString("No Background"));
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("checkBox_smoothField")->isChecked());
    EXPECT_TRUE(same(dialog->working(), kStationDefaults));
}

TEST_F(ObjectiveAnalysisDialogTest, TypedTextsReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* text;
        double stored;
    } cases[] = {{"abc", 0}, {"12.5xyz", 12.5}, {"  -3e1", -30}, {"x1", 0}};
    // The longest numeric start of the text counts: "12.5xyz" gives 12.5, leading blanks are
    // skipped so "  -3e1" gives -30, and a text that starts with a letter gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type("lineEdit_lonStart", c.text);
        EXPECT_EQ(dialog->working().lon_start, c.stored);
    }
    EXPECT_EQ(record.lon_start, 70);  // nothing reaches the record before OK
    // The last case left the start at 0, and 0 to 140 is still a grid that OK accepts.
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(record.lon_start, 0);
}

TEST_F(ObjectiveAnalysisDialogTest, TheIntervalEditFinishedLastWins) {
    type("lineEdit_lonInterval", "2");
    type("lineEdit_latInterval", "0.25");
    EXPECT_EQ(edit("lineEdit_lonInterval")->text(), QString("2"));  // neither updates the other
    // OK takes the working copy and does not read the edits again: the longitude edit still shows
    // 2, but 0.25 was stored last.
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(record.interval, 0.25);
}

TEST_F(ObjectiveAnalysisDialogTest, OkCopiesEveryFieldCancelNone) {
    type("lineEdit_latEnd", "60");
    combo("comboBox_oaAlgorithm")->setCurrentText("Optimal Interpolation");
    combo("comboBox_backgroundModel")->setCurrentIndex(4);
    dialog->findChild<QCheckBox*>("checkBox_smoothField")->click();
    obj_analysis_param expected = kStationDefaults;
    expected.lat_end = 60;
    expected.algorithm = 4;
    expected.background = 4;
    expected.smoothing = true;
    // Checked before Cancel, to show that the edits did reach the working copy and that Cancel is
    // what keeps them from the record.
    EXPECT_TRUE(same(dialog->working(), expected));
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(same(record, kStationDefaults));
    EXPECT_TRUE(seams.messages.isEmpty());

    // A new dialog on the untouched record. It is not shown, which click() does not need.
    dialog.reset(new objectiveAnalysisDialog(&record, nullptr));
    dialog->findChild<QComboBox*>("comboBox_oaAlgorithm")->setCurrentIndex(4);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(record.algorithm, 4);
}

TEST_F(ObjectiveAnalysisDialogTest, AGridTheAnalysisCannotSizeIsRefused) {
    struct Case {
        const char* edit;
        const char* text;
    } cases[] = {{"lineEdit_lonStart", "150"},  // beyond 140
                 {"lineEdit_latEnd", "10"},     // below 15
                 {"lineEdit_lonInterval", "0"},
                 {"lineEdit_latInterval", "-1"},
                 {"lineEdit_latInterval", "x"}};  // reads as 0
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.text);
        // Starts each case from the defaults, so that one refused value cannot cause the next
        // refusal. SetUp leaves the recorder alone, hence the clear() that follows.
        SetUp();
        seams.messages.clear();
        type(c.edit, c.text);
        press(QDialogButtonBox::Ok);
        EXPECT_EQ(seams.messages, QStringList{"Invalid input values for geographic range"});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(same(record, kStationDefaults));
    }
    // Mended, the same dialog closes and writes.
    type("lineEdit_latInterval", "0.25");
    // The last case left an interval of 0 in this dialog; with 0.25 typed over it the grid is
    // valid again.
    press(QDialogButtonBox::Ok);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(record.interval, 0.25);
}

TEST(AnalysisGrid, ValidWhenItRunsWestToEastSouthToNorthWithAPositiveStep) {
    obj_analysis_param p = kStationDefaults;
    EXPECT_TRUE(valid_analysis_grid(p));
    p.lon_end = p.lon_start;  // one column is a grid
    EXPECT_TRUE(valid_analysis_grid(p));
    p = kStationDefaults;
    // NaN fails every ordered comparison, so a check that merely refuses "interval <= 0" would let
    // it through; the step has to be proven positive.
    p.interval = std::nan("");
    EXPECT_FALSE(valid_analysis_grid(p));
}

}  // namespace
