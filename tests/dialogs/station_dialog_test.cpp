// The station-value options dialog on the real type-3 rain sample, through a layer that counts
// and can fail its two calls. The station defaults analyse nothing on this sample (its own
// levels, 10, 25 and 50 mm, lie above its wettest station): the tests analyse it with levels
// 1 to 9 mm, as a forecaster sets them, and one test starts from the opener's real state.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>

#include "analysis/do_objective_analysis.h"
#include "data/micaps_station_files.h"
#include "dialog_app.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/objectiveAnalysisDialog.h"
#include "dialogs/layers2d/stationOptionDialog.h"
#include "layers/layer_fixture.h"
#include "layers/station/mGraphicLayerStation.h"

namespace {

// At 0.5 degrees this box makes 141 columns by 81 rows, ends included. It serves both as the
// dialog's defaults and as the settings of the entry that make_layer() analyses.
const obj_analysis_param kStationOa = {70, 140, 15, 55, 0.5, 5, 0, false};

// The station defaults of the running program, with levels from begin to end by step.
isoline_analysis_param station_ia(double begin = 0, double step = 10, double end = 0) {
    isoline_analysis_param ia;
    ia.by_range = true;
    // With the default arguments this is begin 0, step 10, end 0, the state in which the sample
    // yields no contours.
    ia.level_begin = begin;
    ia.level_step = step;
    ia.level_end = end;
    ia.spline_isolines = true;
    ia.spline_shading = true;
    return ia;
}

// From 1 to 9 in steps of 2: the levels 1, 3, 5, 7 and 9, low enough for this sample to cross.
isoline_analysis_param rain_ia() { return station_ia(1, 2, 9); }

std::string sample() { return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type3/15012108.000"; }

// Stands in for the real layer through its two virtual calls, so the tests can tell an analysis
// from a mere change of display.
class CountingStation : public mGraphicLayerStation {
  public:
    using mGraphicLayerStation::mGraphicLayerStation;
    bool ComputeIsoline(int kind, obj_analysis_param oa, isoline_analysis_param ia) override {
        // Counted before the outcome is known, so failed attempts count as well.
        ++computes;
        last_oa = oa;
        last_ia = ia;
        // GoogleTest allows one stdout capture at a time, so it is opened and closed tightly
        // around the call, with no return in between.
        testing::internal::CaptureStdout();
        // When fail is set the real analysis is not run at all, which leaves the layer's entries
        // as they were.
        const bool made = !fail && mGraphicLayerStation::ComputeIsoline(kind, oa, ia);
        testing::internal::GetCapturedStdout();
        return made;
    }
    void set_contour_param(int kind, const tagGraphicContourParam& p) override {
        ++sets;
        mGraphicLayerStation::set_contour_param(kind, p);
    }
    int computes = 0, sets = 0;
    bool fail = false;
    obj_analysis_param last_oa{};
    isoline_analysis_param last_ia;
};

// Runs act on the next modal dialog that comes up.
void when_modal(const std::function<void(QDialog*)>& act) {
    // Must be called before the click that opens the dialog: that click does not return until the
    // dialog closes, and the zero timer fires in the dialog's own event loop. For the same reason
    // act has to close the dialog. It is captured by value because the caller's function object
    // may be gone by then.
    QTimer::singleShot(0, [act] {
        // If no modal dialog is up when the timer fires, nothing happens and nothing is reported;
        // a test that depends on act has to record that it ran.
        QDialog* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal) act(modal);
    });
}

class StationDialogTest : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        start_dialog_app();
        // Zero is the reader's success value; a sample that cannot be read ends the test here.
        ASSERT_EQ(read_datatype3(sample().c_str(), values), 0);
        oaDefaults = kStationOa;
        iaDefaults = rain_ia();
        // The hook is shared by the whole program and captures this fixture, so TearDown must
        // clear it before the fixture is gone.
        dialog_shell().repaint = [this] { ++repaints; };
    }
    void TearDown() override {
        // The dialog goes first because it was given a pointer to the layer.
        dialog.reset();
        layer.reset();
        dialog_shell().repaint = nullptr;
        LayerFixture::TearDown();
    }
    // The layer with a kind-1 entry of levels 1 to 9 mm when analyse is true.
    void make_layer(bool analyse = true) {
        layer.reset(new CountingStation(sample().c_str(), values));
        if (analyse) {
            ASSERT_TRUE(layer->ComputeIsoline(1, kStationOa, rain_ia()));
        }
        // Forgets the calls of the analysis above, so the tests count what the dialog causes.
        layer->computes = layer->sets = 0;
    }
    stationOptionDialog* open() {
        // May be called again within a test; the earlier dialog is then deleted. The defaults are
        // passed by address, so a test that wants others sets them before calling open().
        dialog.reset(new stationOptionDialog(layer.get(), &oaDefaults, &iaDefaults, nullptr));
        dialog->show();
        return dialog.get();
    }
    template <class T>
    T* child(const char* name) {
        T* w = dialog->findChild<T*>(name);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool checked(const char* name) { return child<QAbstractButton>(name)->isChecked(); }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    void set_text(const char* name, const char* text) { child<QLineEdit>(name)->setText(text); }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }

    micaps_data3 values;
    obj_analysis_param oaDefaults;
    isoline_analysis_param iaDefaults;
    std::unique_ptr<CountingStation> layer;
    std::unique_ptr<stationOptionDialog> dialog;
    SeamRecorder seams;
    int repaints = 0;
};

TEST_F(StationDialogTest, ANewLayerShowsItsDefaults) {
    make_layer();
    // One entry shows that the analysis with the rain levels made contours; the later checks rely
    // on that.
    ASSERT_EQ(layer->contours.size(), 1u);
    open();
    EXPECT_EQ(dialog->windowTitle(), QString("Station Plot Options"));
    QTabWidget* tabs = child<QTabWidget>("tabWidget_optionCategary");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QString("Element Display"));
    EXPECT_EQ(tabs->tabText(1), QString("Contour"));
    EXPECT_TRUE(checked("checkBox_showHeight"));
    EXPECT_FALSE(checked("checkBox_showStationId"));
    EXPECT_TRUE(checked("checkBox_showStation"));
    EXPECT_TRUE(checked("checkBox_showContour"));
    EXPECT_TRUE(checked("radioButton_heightMultiColor"));
    EXPECT_FALSE(checked("radioButton_heightSingleColor"));
    // Starts disabled because the values are drawn in several colours; the click on the
    // single-colour button further down enables it.
    EXPECT_FALSE(child<QPushButton>("pushButton_heightColor")->isEnabled());
    EXPECT_FALSE(checked("checkBox_heightThreshold"));
    EXPECT_TRUE(checked("radioButton_thresholdLargerthan"));
    EXPECT_FALSE(child<QLineEdit>("lineEdit_heightThreshold")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("lineEdit_heightThreshold")->text(), QString("0"));
    EXPECT_EQ(child<QLineEdit>("lineEdit_decimalCount")->text(), QString("1"));
    EXPECT_EQ(child<QComboBox>("comboBox_oaAlgorithm")->currentText(), QString("Surface Fitting"));
    EXPECT_EQ(child<QComboBox>("comboBox_backgroundModel")->currentText(),
              QString("No Background"));
    EXPECT_EQ(child<QLineEdit>("lineEdit_lineWidth")->text(), QString("2"));
    // Single colour enables the colour button; threshold on enables its three controls.
    click("radioButton_heightSingleColor");
    EXPECT_TRUE(child<QPushButton>("pushButton_heightColor")->isEnabled());
    click("checkBox_heightThreshold");
    EXPECT_TRUE(child<QLineEdit>("lineEdit_heightThreshold")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>("radioButton_thresholdLess")->isEnabled());
}

TEST_F(StationDialogTest, OnlyAnalysisSettingsRunAnAnalysis) {
    make_layer();
    open();
    // The steps run in order on one open dialog and their changes add up. The second "nothing"
    // would catch an Apply that forgets to mark its settings as applied.
    struct Step {
        const char* what;
        std::function<void()> change;
        int computes;
    } steps[] = {
        {"nothing", [] {}, 0},
        {"nothing again", [] {}, 0},
        {"width", [this] { set_text("lineEdit_lineWidth", "4"); }, 0},
        {"style and grid values",
         [this] {
             child<QComboBox>("comboBox_lineStyle")->setCurrentIndex(1);
             click("checkBox_showGridValue");
         },
         0},
        {"scheme", [this] { child<QComboBox>("comboBox_oaAlgorithm")->setCurrentIndex(1); }, 1},
        {"smoothing", [this] { click("checkBox_smoothField"); }, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Cleared for every step, so the counts below belong to a single Apply.
        layer->computes = layer->sets = 0;
        s.change();
        press(QDialogButtonBox::Apply);
        EXPECT_EQ(layer->computes, s.computes);
        // An Apply that analyses is seen to set the contour parameters twice; one that changes
        // display settings, or nothing, sets them once.
        EXPECT_EQ(layer->sets, s.computes ? 2 : 1);
    }
    // One repaint for each of the six steps, including the two that changed nothing.
    EXPECT_EQ(repaints, 6);
    EXPECT_TRUE(dialog->isVisible());
    const mContourData& entry = layer->contours[0];
    EXPECT_EQ(entry.param.line_width, 4);
    EXPECT_EQ(entry.param.line_style, 1);
    EXPECT_TRUE(entry.param.show_grid_value);
    // The scheme went from 5 to 1 and was stored with the entry, so the smoothing step after it
    // analysed with scheme 1.
    EXPECT_EQ(entry.oa.algorithm, 1);
    EXPECT_TRUE(entry.oa.smoothing);
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(StationDialogTest, ShadingPicksRainbowAndAnalyses) {
    make_layer();
    open();
    click("checkBox_shadeIsoline");
    press(QDialogButtonBox::Apply);
    // Shading is part of the isoline settings and needs a new analysis, unlike width or style.
    // Ticking the box also moves the scheme from 0 to 1.
    EXPECT_EQ(layer->computes, 1);
    EXPECT_EQ(layer->last_ia.shade, 1);
    EXPECT_EQ(layer->contours[0].param.shade_scheme, 1);
    EXPECT_EQ(layer->contours[0].ia.shade, 1);
    click("checkBox_shadeIsoline");
    press(QDialogButtonBox::Apply);
    // Switching the shading off is a change of analysis as well, hence the second run.
    EXPECT_EQ(layer->computes, 2);
    EXPECT_EQ(layer->contours[0].param.shade_scheme, 0);
}

TEST_F(StationDialogTest, UncheckingShowContourKeepsTheEntry) {
    make_layer();
    open();
    click("checkBox_showContour");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The flags were 13, that is 1 + 4 + 8. The contour bit is 8, so 5 remains, while the entry
    // itself stays for when the box is ticked again.
    EXPECT_EQ(layer->param.show_flags, 5u);
    EXPECT_EQ(layer->contours.size(), 1u);
    EXPECT_EQ(layer->computes, 0);
}

TEST_F(StationDialogTest, PlotSettingsReachTheLayer) {
    make_layer();
    layer->param.show_flags |= 16;  // a bit no control shows is cleared
    open();
    // The recorder's prepared answer to the colour question; it has to be set before the colour
    // button is clicked.
    seams.answer = QColor(255, 0, 0);
    click("radioButton_heightSingleColor");
    click("pushButton_heightColor");
    click("checkBox_showStationId");
    click("checkBox_heightThreshold");
    click("radioButton_thresholdLess");
    // The unit behind the number is ignored, so 2.5 is stored.
    set_text("lineEdit_heightThreshold", "2.5mm");
    press(QDialogButtonBox::Ok);
    const tagGraphicLayerStationParam& p = layer->param;
    // 1 + 2 + 4 + 8: the station number adds 2 to the usual 13, and the 16 set above is gone
    // because the flags are rebuilt from the check boxes.
    EXPECT_EQ(p.show_flags, 15u);
    EXPECT_FALSE(p.multi_color);
    // Red fills the third byte: 255 * 65536 = 16711680, with the top byte left at zero.
    EXPECT_EQ(p.value_color, 16711680u);  // alpha 0
    EXPECT_TRUE(p.threshold_filter);
    EXPECT_FALSE(p.threshold_mode);
    EXPECT_EQ(p.threshold, 2.5);
    // Decimal counts: a negative one would reach the label format.
    struct Case {
        const char* text;
        int stored;
    } cases[] = {{"-3", 0}, {"3", 3}, {"x", 0}};
    // OK closes the dialog, so each case opens a new one on the same layer. The 3 in the middle
    // matters: the "x" after it must really store 0, not leave the old value standing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open();
        set_text("lineEdit_decimalCount", c.text);
        press(QDialogButtonBox::Ok);
        EXPECT_EQ(layer->param.decimals, c.stored);
    }
}

// The grid set behind "More options..." reaches the next analysis: 0.25 degrees over the
// station box, ends included.
TEST_F(StationDialogTest, TheGridIntervalOfMoreOptionsSizesTheAnalysis) {
    make_layer();
    open();
    // Set inside the callback, since a callback that did not run would otherwise go unnoticed.
    bool seen = false;
    when_modal([&](QDialog* modal) {
        seen = qobject_cast<objectiveAnalysisDialog*>(modal) != nullptr;
        QLineEdit* interval = modal->findChild<QLineEdit*>("lineEdit_lonInterval");
        // The edit can take the focus, and lose it again through the Tab, when its window is the
        // active one; the new interval is taken when the edit finishes.
        QApplication::setActiveWindow(modal);
        interval->setFocus();
        interval->selectAll();
        QTest::keyClicks(interval, "0.25");
        QTest::keyClick(interval, Qt::Key_Tab);
        modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    click("pushButton_moreOaOptions");
    EXPECT_TRUE(seen);
    // The sub-dialog is a child of this one and must be deleted after use, or they would pile up
    // until the parent closes.
    EXPECT_TRUE(dialog->findChildren<objectiveAnalysisDialog*>().isEmpty());
    EXPECT_EQ(layer->computes, 0);  // nothing before Apply
    press(QDialogButtonBox::Apply);
    ASSERT_EQ(layer->computes, 1);
    EXPECT_EQ(layer->last_oa.interval, 0.25);
    EXPECT_EQ(layer->contours[0].oa.interval, 0.25);

    isoline_analysis_param ia = layer->last_ia;
    micaps_data4 grid;
    tag_isoline_layer traced;
    testing::internal::CaptureStdout();
    // Runs the analysis directly with the settings the layer received, so that the size of the
    // resulting grid can be measured.
    const bool made =
        do_objective_analysis(sample().c_str(), values, 2000, 1, layer->last_oa, ia, grid, traced);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(made);
    // 70 degrees / 0.25 + 1 = 281 columns, and below 40 / 0.25 + 1 = 161 rows. The default step of
    // 0.5 would give 141 by 81.
    EXPECT_EQ(grid.nx, 281);
    EXPECT_EQ(grid.ny, 161);
    EXPECT_DOUBLE_EQ(grid.lon_start, 70);
    EXPECT_DOUBLE_EQ(grid.lon_end, 140);
    EXPECT_DOUBLE_EQ(grid.lat_start, 15);
    EXPECT_DOUBLE_EQ(grid.lat_end, 55);
}

TEST_F(StationDialogTest, ContourOptionsDialogsAreNotLeftBehind) {
    make_layer();
    open();
    for (int i = 0; i < 5; ++i) {
        // Queued anew in every round because a timer serves a single dialog.
        when_modal([](QDialog* modal) { modal->reject(); });
        click("pushButton_moreContourOptions");
    }
    // Rejected dialogs have to be deleted as well; five rounds would leave five children here.
    EXPECT_TRUE(dialog->findChildren<contourDialog*>().isEmpty());
    // What the sub-dialog's OK writes shows in the form and is applied with it.
    when_modal([](QDialog* modal) {
        modal->findChild<QLineEdit*>("lineEdit_lineWidth")->setText("3");
        modal->findChild<QComboBox*>("comboBox_shadeScheme")->setCurrentIndex(2);
        modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    click("pushButton_moreContourOptions");
    EXPECT_EQ(child<QLineEdit>("lineEdit_lineWidth")->text(), QString("3"));
    // Picking scheme 2 in the sub-dialog implies shading, so the main form's box follows.
    EXPECT_TRUE(checked("checkBox_shadeIsoline"));
    EXPECT_EQ(layer->computes, 0);
    press(QDialogButtonBox::Apply);
    // The width alone would need no analysis; the shading that was switched on does. Scheme 2 must
    // survive it and not fall back to the 1 that ticking the box picks.
    EXPECT_EQ(layer->computes, 1);
    EXPECT_EQ(layer->contours[0].param.shade_scheme, 2);
}

TEST_F(StationDialogTest, TheKindOneEntryTakesTheSettingsNotTheFirst) {
    make_layer();
    mContourData other = layer->contours[0];
    // The copy would otherwise point to the same contour as the entry it was made from.
    other.contour = nullptr;
    other.contour_kind = 7;
    other.param.line_width = 9;
    other.oa.algorithm = 2;
    // Put in front, which moves the kind-1 entry to index 1; code that simply took the first entry
    // would show algorithm 2 and overwrite width 9.
    layer->contours.insert(layer->contours.begin(), other);
    open();
    EXPECT_EQ(child<QComboBox>("comboBox_oaAlgorithm")->currentIndex(), 5);  // the kind-1 entry's
    set_text("lineEdit_lineWidth", "5");
    press(QDialogButtonBox::Ok);
    ASSERT_EQ(layer->contours.size(), 2u);
    EXPECT_EQ(layer->contours[0].contour_kind, 7);
    EXPECT_EQ(layer->contours[0].param.line_width, 9);
    EXPECT_EQ(layer->contours[0].oa.algorithm, 2);
    EXPECT_EQ(layer->contours[1].param.line_width, 5);
    // A new width is a display setting, so the entry is changed in place.
    EXPECT_EQ(layer->computes, 0);
}

TEST_F(StationDialogTest, ALayerWithoutEntriesGetsOneOnOk) {
    make_layer(false);
    // A value easy to recognise in the class-wide counter: opening the dialog may look at the next
    // colour but must not use it up.
    mGraphicLayerContour::_contour_color_index = 3;
    open();
    EXPECT_FALSE(checked("checkBox_showContour"));             // although bit 3 is set
    EXPECT_EQ(mGraphicLayerContour::_contour_color_index, 3);  // read, not taken
    press(QDialogButtonBox::Apply);
    // With the contour box unticked there is nothing to analyse, and Apply must not create an
    // entry.
    EXPECT_EQ(layer->computes, 0);
    EXPECT_TRUE(layer->contours.empty());
    click("checkBox_showContour");
    press(QDialogButtonBox::Ok);
    // The ticked box and the missing entry are enough to call for an analysis, although no
    // analysis setting was touched.
    EXPECT_EQ(layer->computes, 1);
    ASSERT_EQ(layer->contours.size(), 1u);
    const mContourData& e = layer->contours[0];
    EXPECT_EQ(e.contour_kind, 1);
    EXPECT_TRUE(e.param.shade_vector);
    EXPECT_EQ(e.param.line_width, 2);
    EXPECT_EQ(e.param.line_style, 0);
    EXPECT_TRUE(e.param.show_colorbar);
    EXPECT_TRUE(same_objective_analysis(e.oa, kStationOa));
    // The Apply before had cleared the contour bit; ticking the box brings 8 back, and 5 + 8 = 13.
    EXPECT_EQ(layer->param.show_flags, 13u);
}

// As the opener leaves the sample: its analysis with the station defaults made no entry.
TEST_F(StationDialogTest, TheOpenersFailedAnalysisIsReportedWhenTriedAgain) {
    make_layer(false);
    iaDefaults = station_ia();
    // Fails because the levels lie above every station, not through the fail switch, so the dialog
    // meets a real failure.
    ASSERT_FALSE(layer->ComputeIsoline(1, oaDefaults, iaDefaults));
    open();
    click("checkBox_showContour");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(layer->contours.empty());
    // OK does not close the dialog after a failed analysis, so the settings can be changed and
    // tried again.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(layer->param.show_flags, 13u);  // the plot settings are written all the same
}

TEST_F(StationDialogTest, AFailedAnalysisIsReportedOnce) {
    make_layer();
    // A copy, not a reference: it must keep the old settings to compare with after the failed
    // attempt.
    const obj_analysis_param held = layer->contours[0].oa;
    open();
    layer->fail = true;
    child<QComboBox>("comboBox_oaAlgorithm")->setCurrentIndex(2);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    // The entry goes on describing the contours it still holds; the refused scheme 2 must not be
    // written to it.
    EXPECT_TRUE(same_objective_analysis(layer->contours[0].oa, held));
    // The next try analyses again and succeeds.
    layer->fail = false;
    // No control changed since the failure. A dialog that had marked the failed settings as
    // applied would skip the analysis here and close with the old contours.
    press(QDialogButtonBox::Ok);
    // One failed and one successful run.
    EXPECT_EQ(layer->computes, 2);
    EXPECT_EQ(layer->contours[0].oa.algorithm, 2);
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
