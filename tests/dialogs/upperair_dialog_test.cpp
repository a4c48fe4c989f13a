// The upper-air observation options dialog on the real type-2 sample, and what both
// observation dialogs mend: sub-dialogs see the form's choices, a first entry outside the
// element table, a failed analysis.
#include <QMessageBox>

#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/objectiveAnalysisDialog.h"
#include "dialogs/layers2d/surfaceOptionDialog.h"
#include "dialogs/layers2d/upperairOptionDialog.h"
#include "observation_dialog_fixture.h"

namespace {

// Drives the two observation options dialogs through their widgets and checks what arrives in the
// layer being edited. Settings are made by object name, a button of the box is pressed, and the
// test then reads the layer's parameters and its list of analysed kinds. The dialogs work on
// fixture copies of the global analysis defaults and on layers built from parsed samples, so those
// must exist before a dialog is opened. The first tests use the upper-air dialog alone; the later
// ones run the same check on both dialogs in turn.
class UpperairDialogTest : public ObservationDialogFixture {
  protected:
    void SetUp() override {
        ObservationDialogFixture::SetUp();
        ASSERT_EQ(read_datatype2(upperair_sample().c_str(), observations), 0);
        oaDefaults = _upperair_oa_param;
        iaDefaults = startup_ia(4.0);
        layer.reset(new CountingUpperair(upperair_sample().c_str(), observations));
    }
    // The dialog was given a raw pointer to the layer, so the layer is released only after the
    // base fixture has been torn down.
    void TearDown() override {
        ObservationDialogFixture::TearDown();
        layer.reset();
    }
    // The list is cleared before the dialog is built, so an analysis started by the constructor
    // would be counted too.
    void open() {
        layer->analysed.clear();
        dialog.reset(new upperairOptionDialog(layer.get(), &oaDefaults, &iaDefaults, nullptr));
        dialog->show();
    }
    micaps_data2 observations;
    obj_analysis_param oaDefaults;
    isoline_analysis_param iaDefaults;
    std::unique_ptr<CountingUpperair> layer;
};

TEST_F(UpperairDialogTest, DefaultsOpenAndWindClearsBitThree) {
    open();
    EXPECT_EQ(dialog->windowTitle(), "Upperair Plot Options");
    for (const char* on : {"checkBox_showHeight", "checkBox_showTemperature",
                           "checkBox_showDewpoint", "checkBox_showWind"})
        EXPECT_TRUE(checked(on)) << on;
    EXPECT_FALSE(checked("checkBox_showStationId"));
    EXPECT_FALSE(checked("checkBox_showStation"));
    EXPECT_EQ(child<QComboBox>("comboBox_oaElement")->currentText(), "Height");
    EXPECT_EQ(child<QComboBox>("comboBox_oaElement")->count(), 4);
    EXPECT_FALSE(checked("checkBox_showContour"));
    // The row index is compared with the algorithm number directly: the combo's order has to
    // follow those numbers.
    EXPECT_EQ(combo("comboBox_oaAlgorithm"), _upperair_oa_param.algorithm);
    EXPECT_EQ(text("lineEdit_lineWidth"), "2");
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/upperair_dialog.png"));
    click("checkBox_showWind");
    press(QDialogButtonBox::Ok);
    // The three boxes still ticked leave bits 0 to 2, 1 + 2 + 4 = 7; wind would add 8.
    EXPECT_EQ(layer->param.show_flags, 7u);
}

// One element goes by three numbers here: row 3 of the combo, kind 8 for the analysis and the
// stored entry, and bit 4 (0x10) of the contour selector.
TEST_F(UpperairDialogTest, IsotachsAnalyseKindEightWithoutTraceLines) {
    open();
    SeamRecorder seams;
    testing::internal::CaptureStdout();
    choose("comboBox_oaElement", 3);
    click("checkBox_showContour");
    click("pushButton_lineColor");
    // The handler has to be in place before the click, because the click returns only once the
    // modal dialog has closed.
    when_modal([](QDialog* d) { d->reject(); });
    click("pushButton_moreOaOptions");
    when_modal([](QDialog* d) { d->reject(); });
    click("pushButton_moreContourOptions");
    // Ends the capture before Apply, so only the selections and clicks above are held to printing
    // nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->param.contour_selector, 0x10u);
    // Exactly one entry: neither the ticked box nor the rejected sub-dialogs ran an analysis, and
    // Apply ran one.
    EXPECT_EQ(layer->analysed, std::vector<int>({8}));
    EXPECT_TRUE(same_objective_analysis(layer->last_oa, _upperair_oa_param));
    EXPECT_NE(layer->get_contour_param(8), nullptr);
    // A picked station colour lands in its own field.
    seams.answer = QColor(0, 0, 255);
    click("pushButton_stationColor");
    press(QDialogButtonBox::Ok);
    // The blue is stored without its alpha byte, 0x000000ff, while the neighbouring id_color keeps
    // its own value with alpha ff.
    EXPECT_EQ(layer->param.dot_color, 0xffu);
    EXPECT_EQ(layer->param.id_color, 0xffc0c0c0u);
}

// Both dialogs, each on its own sample.
class ObservationMendedTest : public ObservationDialogFixture {
  protected:
    // Only the data and defaults are prepared here; for_both builds the layers anew for each pass.
    void SetUp() override {
        ObservationDialogFixture::SetUp();
        ASSERT_EQ(read_datatype1(surface_sample().c_str(), surface_data), 0);
        ASSERT_EQ(read_datatype2(upperair_sample().c_str(), upper_data), 0);
        surface_oa = _surface_oa_param;
        upper_oa = _upperair_oa_param;
        surface_ia = startup_ia(5.0);
        upper_ia = startup_ia(4.0);
    }
    void TearDown() override {
        ObservationDialogFixture::TearDown();
        surface.reset();
        upper.reset();
    }
    // Runs the check on each dialog; entries (when given) are set on the fresh layer first.
    void for_both(const std::vector<mContourData>& entries,
                  const std::function<void(mGraphicLayerContour&)>& check) {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(which == 0 ? "surface" : "upper air");
            // The previous dialog still points at the previous pass's layer, so it goes before the
            // layers are replaced.
            dialog.reset();
            surface.reset(new CountingSurface(surface_sample().c_str(), surface_data));
            upper.reset(new CountingUpperair(upperair_sample().c_str(), upper_data));
            // The cast gives both branches a common base type; the result is a reference to the
            // layer itself, so no copy is sliced off.
            mGraphicLayerContour& layer =
                which == 0 ? static_cast<mGraphicLayerContour&>(*surface) : *upper;
            // Entries go in before the dialog is constructed, so that it opens on them; an empty
            // list leaves the layer as built.
            if (!entries.empty()) layer.set_contour_entries(entries);
            if (which == 0)
                dialog.reset(
                    new surfaceOptionDialog(surface.get(), &surface_oa, &surface_ia, nullptr));
            else dialog.reset(new upperairOptionDialog(upper.get(), &upper_oa, &upper_ia, nullptr));
            dialog->show();
            check(layer);
        }
    }
    micaps_data1 surface_data;
    micaps_data2 upper_data;
    obj_analysis_param surface_oa, upper_oa;
    isoline_analysis_param surface_ia, upper_ia;
    std::unique_ptr<CountingSurface> surface;
    std::unique_ptr<CountingUpperair> upper;
};

// Neither value is applied to the layer first, so the sub-dialogs can only have them from the
// form. One is closed by rejecting and the other by accepting, and the form must keep its values
// either way.
TEST_F(ObservationMendedTest, SubDialogsShowTheFormsChoicesAndLeaveThemStanding) {
    for_both({}, [this](mGraphicLayerContour&) {
        set_text("lineEdit_lineWidth", "5");
        choose("comboBox_oaAlgorithm", 2);  // Barnes
        QString width_there;
        when_modal([&](QDialog* d) {
            if (QLineEdit* w = d->findChild<QLineEdit*>("lineEdit_lineWidth"))
                width_there = w->text();
            d->reject();
        });
        click("pushButton_moreContourOptions");
        EXPECT_EQ(width_there, "5");
        EXPECT_EQ(text("lineEdit_lineWidth"), "5");
        EXPECT_EQ(combo("comboBox_oaAlgorithm"), 2);

        // No row has index -1, so the comparison below fails if the handler never finds the combo.
        int algorithm_there = -1;
        when_modal([&](QDialog* d) {
            if (QComboBox* c = d->findChild<QComboBox*>("comboBox_oaAlgorithm"))
                algorithm_there = c->currentIndex();
            d->accept();  // OK without changes
        });
        click("pushButton_moreOaOptions");
        EXPECT_EQ(algorithm_there, 2);
        EXPECT_EQ(combo("comboBox_oaAlgorithm"), 2);
        EXPECT_EQ(text("lineEdit_lineWidth"), "5");
        // Closed sub-dialogs must not stay behind as children of the form, where each further
        // click would add another.
        EXPECT_TRUE(dialog->findChildren<contourDialog*>().isEmpty());
        EXPECT_TRUE(dialog->findChildren<objectiveAnalysisDialog*>().isEmpty());
    });
}

TEST_F(ObservationMendedTest, AFirstEntryOfAnUnknownKindOpensOnTheFirstRow) {
    mContourData odd;
    // No row of the element combo stands for 99, so the dialog has to fall back to row 0.
    odd.contour_kind = 99;
    odd.converter_kind = 1;
    odd.contour = nullptr;
    odd.param = tagGraphicContourParam{-1, 0xff00ff00u, 0, 3, 0, 0, true, false, false, true};
    // The entry counts as shown, yet the contour box must be off: the flag belongs to kind 99 and
    // not to the row the form falls back to.
    odd.shown = 1;
    for_both({odd}, [this](mGraphicLayerContour&) {
        EXPECT_EQ(combo("comboBox_oaElement"), 0);
        EXPECT_FALSE(checked("checkBox_showContour"));
        EXPECT_EQ(text("lineEdit_lineWidth"), "2");  // the first row has no entry: defaults
    });
}

TEST_F(ObservationMendedTest, AFailedAnalysisIsReportedOnce) {
    for_both({}, [this](mGraphicLayerContour& layer) {
        // Both layers exist in each pass, so both are set to fail and the one behind the open
        // dialog is sure to be among them.
        if (surface) surface->fail = true;
        if (upper) upper->fail = true;
        SeamRecorder seams;
        choose("comboBox_oaElement", 1);  // Temperature in both
        click("checkBox_showContour");
        press(QDialogButtonBox::Apply);
        EXPECT_EQ(seams.messages.size(), 1);
        // Row 1 is kind 2 for the layer; a failed analysis must leave no entry under it.
        EXPECT_EQ(layer.get_contour_param(2), nullptr);
        // The form shows what the layer holds: no entry, the first element.
        EXPECT_EQ(combo("comboBox_oaElement"), 0);
        // The failure put the form back on row 0, so the element and the box have to be set again
        // before the second attempt.
        choose("comboBox_oaElement", 1);
        click("checkBox_showContour");
        press(QDialogButtonBox::Ok);  // fails again: one more message, the dialog stays open
        EXPECT_EQ(seams.messages.size(), 2);
        EXPECT_TRUE(dialog->isVisible());
    });
}

}  // namespace
