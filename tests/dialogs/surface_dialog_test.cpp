// The surface observation options dialog on the real type-1 sample.
#include <cstdio>

#include "analysis/do_objective_analysis.h"
#include "dialogs/colorButton.h"
#include "dialogs/layers2d/objectiveAnalysisDialog.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/surfaceOptionDialog.h"
#include "observation_dialog_fixture.h"

namespace {

// The position in this array is the bit number in show_flags, from bit 0 for wind to bit 16 for
// the station. shown_mask() relies on it, so the order must follow the layer's bits and not the
// form's layout.
const char* const kPlotBoxes[17] = {"checkBox_showWind",
                                    "checkBox_showCloudHighForm",
                                    "checkBox_showTemperature",
                                    "checkBox_showCloudMidForm",
                                    "checkBox_showSeaLevelPressure",
                                    "checkBox_showWPP",
                                    "checkBox_showTotalCloudAmount",
                                    "checkBox_showPressureVar3H",
                                    "checkBox_showVisibility",
                                    "checkBox_showCloudLowForm",
                                    "checkBox_showWPP1",
                                    "checkBox_showWPP2",
                                    "checkBox_showDewpoint",
                                    "checkBox_showCloudLowAmount",
                                    "checkBox_showPrecipitation6H",
                                    "checkBox_showCloudLowHeight",
                                    "checkBox_showStation"};

// The tests share one layer per fixture but may open several dialogs on it. Results are read from
// the layer, and what the form shows is read from the widgets.
class SurfaceDialogTest : public ObservationDialogFixture {
  protected:
    void SetUp() override {
        ObservationDialogFixture::SetUp();
        ASSERT_EQ(read_datatype1(surface_sample().c_str(), observations), 0);
        // Copies of the start-up values: the dialog gets pointers to these members, so what a test
        // does to them does not reach the global.
        oaDefaults = _surface_oa_param;
        iaDefaults = startup_ia(5.0);
        layer.reset(new CountingSurface(surface_sample().c_str(), observations));
    }
    // The layer is freed last, since the dialog was built on its raw pointer and the base fixture
    // holds that dialog.
    void TearDown() override {
        ObservationDialogFixture::TearDown();
        layer.reset();
    }
    // The records are cleared at each opening, so analyses that a test runs beforehand to create
    // an entry are not counted against the dialog.
    surfaceOptionDialog* open() {
        layer->analysed.clear();
        layer->sets = 0;
        dialog.reset(new surfaceOptionDialog(layer.get(), &oaDefaults, &iaDefaults, nullptr));
        dialog->show();
        // The fixture keeps the dialog under a more general type. The cast is sound because the
        // line above has just created exactly this class.
        return static_cast<surfaceOptionDialog*>(dialog.get());
    }
    // The element mask the form shows.
    unsigned int shown_mask() {
        // Rebuilds the word from the check boxes alone, so it can differ from
        // layer->param.show_flags until the form is applied.
        unsigned int mask = 0;
        for (int b = 0; b < 17; ++b)
            if (checked(kPlotBoxes[b])) mask |= 1u << b;
        return mask;
    }
    // An existing temperature entry, analysed with the defaults.
    void analyse_temperature() { ASSERT_TRUE(layer->ComputeIsoline(2, oaDefaults, iaDefaults)); }

    micaps_data1 observations;
    obj_analysis_param oaDefaults;
    isoline_analysis_param iaDefaults;
    std::unique_ptr<CountingSurface> layer;
};

TEST_F(SurfaceDialogTest, ANewLayerOpensWithTheStartupDefaults) {
    open();
    // 117 is 1 + 4 + 16 + 32 + 64, that is bits 0, 2, 4, 5 and 6 of kPlotBoxes.
    EXPECT_EQ(shown_mask(), 117u);  // Wind, Temperature, Pressure, WPP, C Total amount
    EXPECT_TRUE(checked("checkBox_showWind") && checked("checkBox_showTemperature") &&
                checked("checkBox_showSeaLevelPressure") && checked("checkBox_showWPP") &&
                checked("checkBox_showTotalCloudAmount"));
    EXPECT_FALSE(checked("checkBox_selectAll"));
    EXPECT_FALSE(checked("checkBox_clearAll"));
    EXPECT_FALSE(checked("checkBox_showByLevel"));
    EXPECT_EQ(child<QComboBox>("comboBox_oaElement")->currentText(), "Pressure");
    EXPECT_FALSE(checked("checkBox_showContour"));
    EXPECT_EQ(combo("comboBox_oaAlgorithm"), 3);
    EXPECT_EQ(combo("comboBox_backgroundModel"), 1);
    EXPECT_TRUE(checked("checkBox_smoothField"));
    EXPECT_EQ(text("lineEdit_lineWidth"), "2");
    EXPECT_EQ(child<QComboBox>("comboBox_lineStyle")->currentText(), "Solid");
    EXPECT_FALSE(checked("checkBox_shadeIsoline"));
    EXPECT_FALSE(checked("checkBox_showGridValue"));
    EXPECT_EQ(dialog->windowTitle(), "Surface Plot Options");
    QTabWidget* tabs = child<QTabWidget>("tabWidget_optionCategary");
    EXPECT_EQ(tabs->tabText(0), "Element Selection");
    EXPECT_EQ(tabs->tabText(1), "Show by Level");
    EXPECT_EQ(tabs->tabText(2), "Contour");
    // The pictures are for viewing and nothing is asserted about them. The tab is switched before
    // the second one because grab() draws only the page that shows.
    dialog->grab().save(QString::fromStdString(dialog_output_dir() + "/surface_dialog.png"));
    tabs->setCurrentIndex(2);
    dialog->grab().save(
        QString::fromStdString(dialog_output_dir() + "/surface_dialog_contour.png"));
}

TEST_F(SurfaceDialogTest, SelectAllAndClearAllOnlyActWhenChecked) {
    // The full mask 0x1ffff is all 17 bits. Zero comes last on purpose: the clicks after the loop
    // start from the empty form it leaves open.
    for (unsigned int mask : {0x1ffffu, 0u}) {
        // Written before open(), since a dialog takes its boxes from the layer when it is created.
        layer->param.show_flags = mask;
        open();
        EXPECT_EQ(checked("checkBox_selectAll"), mask != 0);
        EXPECT_EQ(checked("checkBox_clearAll"), mask == 0);
    }
    click("checkBox_selectAll");
    EXPECT_EQ(shown_mask(), 0x1ffffu);
    EXPECT_FALSE(checked("checkBox_clearAll"));
    click("checkBox_selectAll");  // unchecked: the elements stay
    EXPECT_EQ(shown_mask(), 0x1ffffu);
    click("checkBox_clearAll");
    EXPECT_EQ(shown_mask(), 0u);
    EXPECT_FALSE(checked("checkBox_selectAll"));
    // With everything cleared, this box alone is set, so the stored word must be exactly its bit,
    // 65536.
    click("checkBox_showStation");
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(layer->param.show_flags, 1u << 16);
}

TEST_F(SurfaceDialogTest, APickOnOneCloudButtonColoursEveryCloudElement) {
    // The starting colour is read from the layer, so the test holds whatever the default cloud
    // colour is.
    const unsigned int before = layer->param.cloud_color;
    open();
    SeamRecorder seams;
    seams.answer = QColor(255, 0, 0);
    click("pushButton_clfColor");
    EXPECT_EQ(seams.picks, 1);
    EXPECT_EQ(seams.initial.rgb() & 0xffffff, before & 0xffffff);
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_clfColor")).rgb() & 0xffffff, 0xff0000u);
    // Until Apply, only the button that was clicked changes its face. The other cloud buttons keep
    // the old colour although all of them stand for the one cloud_color.
    EXPECT_EQ(button_color(child<QPushButton>("pushButton_chfColor")).rgb() & 0xffffff,
              before & 0xffffff);
    press(QDialogButtonBox::Apply);
    // 16711680 is 0xff0000 with a zero alpha byte, as picked colours are stored. The wind colour
    // keeps its 0xff alpha, which shows that Apply writes back only colours that were picked.
    EXPECT_EQ(layer->param.cloud_color, 16711680u);
    EXPECT_EQ(layer->param.wind_color, 0xff984807u);  // the others untouched
    seams.answer = QColor();                          // cancelled
    click("pushButton_windColor");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->param.wind_color, 0xff984807u);
}

// Only display settings changed: one set_contour_param, no analysis. The width is read as atoi.
TEST_F(SurfaceDialogTest, ALineWidthAloneRedrawsWithoutAnalysis) {
    // The entry must exist before open(): it makes the form start on Temperature instead of
    // Pressure, and there is then a contour whose width can be stored.
    analyse_temperature();
    // atoi stops at the first character that does not fit: "3.7" gives 3, "x" gives 0, and " 4 px"
    // skips the blank and gives 4.
    struct Case {
        const char* typed;
        int stored;
    } const cases[] = {{"3.7", 3}, {"x", 0}, {" 4 px", 4}};
    for (const Case& c : cases) {
        // A fresh dialog per case also resets the counters, so one set is expected each time and
        // not a running total.
        open();
        EXPECT_EQ(child<QComboBox>("comboBox_oaElement")->currentText(), "Temperature");
        set_text("lineEdit_lineWidth", c.typed);
        press(QDialogButtonBox::Apply);
        EXPECT_EQ(layer->get_contour_param(2)->line_width, c.stored) << c.typed;
        EXPECT_EQ(layer->sets, 1) << c.typed;
        EXPECT_TRUE(layer->analysed.empty()) << c.typed;
    }
    open();
    choose("comboBox_oaAlgorithm", 2);  // Barnes: analysed again
    press(QDialogButtonBox::Apply);
    // Unlike the width, a changed algorithm alters the result itself, so the existing entry is
    // analysed once more, for kind 2 only.
    EXPECT_EQ(layer->analysed, std::vector<int>({2}));
    EXPECT_EQ(layer->last_oa.algorithm, 2);
}

TEST_F(SurfaceDialogTest, ShowContourOnTemperatureAnalysesItWithTheDefaults) {
    open();
    // Index 1 in the list is Temperature, whose kind is 2 and whose selector bit is 1 << 2, or
    // 0x04. List position and kind are not interchangeable.
    choose("comboBox_oaElement", 1);
    click("checkBox_showContour");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->param.contour_selector, 0x04u);
    ASSERT_EQ(layer->analysed, std::vector<int>({2}));
    EXPECT_TRUE(same_objective_analysis(layer->last_oa, _surface_oa_param));
    EXPECT_TRUE(layer->last_ia == iaDefaults);
    ASSERT_NE(layer->get_contour_param(2), nullptr);
    EXPECT_TRUE(checked("checkBox_showContour"));  // the form shows the new entry
    EXPECT_EQ(repaints, 1);

    // The analysis grid of those records: 0-160 E, 0-80 N at 1 degree.
    micaps_data3 temperatures;
    // The layer's records do not show the grid, so the same analysis is run again by hand with the
    // parameters the dialog passed.
    ASSERT_TRUE(layer->station_values(2, temperatures));
    isoline_analysis_param ia = layer->last_ia;
    micaps_data4 grid;
    tag_isoline_layer isolines;
    // Keeps the analysis printout off the test log. The capture must be closed again before
    // another one can start.
    testing::internal::CaptureStdout();
    const bool traced = do_objective_analysis(surface_sample().c_str(), temperatures, 2000, 2,
                                              layer->last_oa, ia, grid, isolines);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(traced);
    // Both ends count: 160 degrees at 1 degree make 161 columns, and 80 degrees make 81 rows.
    EXPECT_EQ(grid.nx, 161);
    EXPECT_EQ(grid.ny, 81);
    EXPECT_DOUBLE_EQ(grid.lon_start, 0);
    EXPECT_DOUBLE_EQ(grid.lon_end, 160);
    EXPECT_DOUBLE_EQ(grid.lat_start, 0);
    EXPECT_DOUBLE_EQ(grid.lat_end, 80);

    // Unchecked and applied: the entry stays, the layer stops drawing it.
    click("checkBox_showContour");
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->param.contour_selector, 0u);
    EXPECT_NE(layer->get_contour_param(2), nullptr);
}

TEST_F(SurfaceDialogTest, EditsOfAnElementWithoutEntryAreDroppedOnSwitching) {
    open();
    choose("comboBox_oaElement", 1);
    choose("comboBox_oaAlgorithm", 2);
    set_text("lineEdit_lineWidth", "7");
    // Leaving Temperature is what drops the edits, because it has neither an entry nor Show
    // Contour checked; coming back loads the defaults, algorithm 3 and width 2.
    choose("comboBox_oaElement", 2);
    choose("comboBox_oaElement", 1);
    EXPECT_EQ(combo("comboBox_oaAlgorithm"), 3);
    EXPECT_EQ(text("lineEdit_lineWidth"), "2");
    // Applied without entries and without Show Contour: back on "Pressure", nothing analysed.
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(combo("comboBox_oaElement"), 0);
    EXPECT_TRUE(layer->analysed.empty());
}

// With a pressure entry only, "Temperature" stays current with the defaults after Apply.
TEST_F(SurfaceDialogTest, AnElementWithoutEntryStaysCurrentBesideAnother) {
    // Computed directly on the layer before opening, so the dialog finds one entry, for kind 0,
    // that it did not make itself.
    ASSERT_TRUE(layer->ComputeIsoline(0, oaDefaults, iaDefaults));
    open();
    choose("comboBox_oaElement", 1);
    choose("comboBox_oaAlgorithm", 2);
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(combo("comboBox_oaElement"), 1);
    // The element stays current, but the algorithm 2 chosen for it is gone: Apply reloads the
    // form, and without an entry the defaults fill it.
    EXPECT_EQ(combo("comboBox_oaAlgorithm"), 3);
    EXPECT_TRUE(layer->analysed.empty());
}

TEST_F(SurfaceDialogTest, TraceLinesNameTheClassAndTheSlot) {
    open();
    SeamRecorder seams;  // the colour picker is cancelled
    // Started after open(), so that only the output of the clicks below is compared.
    testing::internal::CaptureStdout();
    choose("comboBox_oaElement", 1);
    click("checkBox_showContour");
    click("pushButton_lineColor");
    // Armed before the click, which returns only once the modal dialog has closed. Each click
    // needs its own.
    when_modal([](QDialog* d) { d->reject(); });
    click("pushButton_moreOaOptions");
    when_modal([](QDialog* d) { d->reject(); });
    click("pushButton_moreContourOptions");
    const std::string out = testing::internal::GetCapturedStdout();
    // The whole text is compared, so a slot that runs twice, or one set off by another slot, fails
    // the test as surely as a missing line.
    EXPECT_EQ(out,
              "surfaceOptionDialog::on_comboBox_oaElement_currentIndexChanged(int) is called.\n"
              "surfaceOptionDialog::on_checkBox_showContour_clicked() is called.\n"
              "surfaceOptionDialog::on_pushButton_lineColor_clicked() is called.\n"
              "surfaceOptionDialog::on_pushButton_moreOaOptions_clicked() is called.\n"
              "surfaceOptionDialog::on_pushButton_moreContourOptions_clicked() is called.\n");
}

}  // namespace
