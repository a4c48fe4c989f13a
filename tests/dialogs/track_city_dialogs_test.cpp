// The typhoon options dialog on a hand-made track (three positions, one forecast) and the
// city-forecast options dialog on the type-8 sample.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <memory>
#include <string>

#include "data/micaps_station_files.h"
#include "dialog_app.h"
#include "dialog_fixture.h"
#include "dialogs/colorButton.h"
#include "dialogs/dialogShell.h"
#include "dialogs/layers2d/cityforecastOptionDialog.h"
#include "dialogs/layers2d/typhoonOptionDialog.h"
#include "layers/layer_fixture.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerTyphoon.h"

namespace {

// Helpers shared by the typhoon and the city dialog, on top of the widget lookup and button
// presses of DialogFixture.
class OptionDialogTest : public DialogFixture<> {
  protected:
    bool ticked(const char* name) { return child<QCheckBox>(name)->isChecked(); }
    // Sets a state instead of clicking, so the result does not depend on how the box stood before.
    // It emits toggled() but not clicked().
    void tick(const char* name, bool on) { child<QCheckBox>(name)->setChecked(on); }
    QColor face(const char* name) { return button_color(child<QPushButton>(name)); }
};

class TyphoonDialogTest : public OptionDialogTest {
  protected:
    void SetUp() override {
        OptionDialogTest::SetUp();
        const std::string path =
            std::string(TALVIX_SOURCE_DIR) + "/tests/dialogs/fixtures/typhoon_one_track.000";
        micaps_data7 track;
        ASSERT_EQ(read_datatype7(path.c_str(), track), 0);
        // The three positions and the one forecast. The check comes before the layer is built, so
        // a damaged fixture file stops the test here and not in some later colour or flag.
        ASSERT_EQ(track.points.size(), 4u);
        layer.reset(new mGraphicLayerTyphoon(path.c_str(), track));
    }
    // Each call replaces the dialog with a new one on the same layer, so what it shows is what the
    // last OK or Apply stored.
    void open() {
        dialog.reset(new typhoonOptionDialog(layer.get(), nullptr));
        dialog->show();
    }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    std::unique_ptr<mGraphicLayerTyphoon> layer;
};

TEST_F(TyphoonDialogTest, NewLayerOpensOnItsDefaultsAndOkDropsTheUnusedBit) {
    // 25 is 0x01 + 0x08 + 0x10: name, a bit that no box stands for, and track. OK builds the word
    // anew from the boxes, so 0x08 is lost and 17 remains.
    ASSERT_EQ(layer->show_flags, 25u);
    open();
    EXPECT_EQ(dialog->windowTitle(), QString("Typhoon Options Dialog"));
    EXPECT_TRUE(ticked("checkBox_showTyphoonName"));
    EXPECT_FALSE(ticked("checkBox_showTyphoonNumber"));
    EXPECT_FALSE(ticked("checkBox_showForecastCenter"));
    EXPECT_TRUE(ticked("checkBox_showTrack"));
    EXPECT_FALSE(ticked("checkBox_showForecastTrack"));
    EXPECT_FALSE(ticked("checkBox_showWindScale7Circle"));
    EXPECT_FALSE(ticked("checkBox_showWindScale10Circle"));
    EXPECT_TRUE(ticked("checkBox_useIntensityScaleColors"));
    EXPECT_EQ(combo("comboBox_trackShape")->currentText(), QString("Hurricane"));
    EXPECT_EQ(combo("comboBox_forecastTrackShape")->currentText(), QString("Hurricane"));
    EXPECT_EQ(face("pushButton_trackColor"), QColor(0, 0, 255));
    EXPECT_EQ(face("pushButton_forecastTrackColor"), QColor(0, 0, 255));
    EXPECT_EQ(face("pushButton_windScale7CircleColor"), QColor(0x98, 0x48, 0x07));
    EXPECT_EQ(face("pushButton_windScale10CircleColor"), QColor(255, 0, 0));
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(layer->show_flags, 17u);
    // "Hurricane" is the first entry of the list but is stored as symbol code 8.
    EXPECT_EQ(layer->observed_symbol, 8u);
    EXPECT_TRUE(layer->intensity_coloring);
    EXPECT_EQ(repaints, 0);  // OK leaves the repaint to the opener
}

TEST_F(TyphoonDialogTest, EachBoxSetsItsOwnBit) {
    // Bit 0x08 is left out because no box belongs to it.
    const struct {
        const char* box;
        unsigned int bit;
    } boxes[] = {{"checkBox_showTyphoonName", 0x01},      {"checkBox_showTyphoonNumber", 0x02},
                 {"checkBox_showForecastCenter", 0x04},   {"checkBox_showTrack", 0x10},
                 {"checkBox_showForecastTrack", 0x20},    {"checkBox_showWindScale7Circle", 0x40},
                 {"checkBox_showWindScale10Circle", 0x80}};
    for (const auto& only : boxes) {
        // Sets one known bit plus every bit that has no box: 0x08 and the upper 24. None of these
        // may tick a box, and none may survive OK.
        layer->show_flags = only.bit | 0xFFFFFF08u;
        open();
        // Exactly one box may be ticked. Comparing the name pointers is enough, as both loops walk
        // the same array and equal pointers mean the same row.
        for (const auto& b : boxes)
            EXPECT_EQ(ticked(b.box), b.box == only.box) << only.box << " " << b.box;
        press(QDialogButtonBox::Ok);
        EXPECT_EQ(layer->show_flags, only.bit) << only.box;
    }
    open();
    // Intensity colouring is a bool of its own and not a bit of show_flags, so it is tested apart
    // from the table.
    tick("checkBox_useIntensityScaleColors", false);
    press(QDialogButtonBox::Ok);
    EXPECT_FALSE(layer->intensity_coloring);
}

TEST_F(TyphoonDialogTest, ShapeCodesAndACodeOutsideTheTable) {
    open();
    // The list index is not the symbol code: index 3 is stored as 2, index 1 as 0 and index 0 as
    // 8.
    combo("comboBox_forecastTrackShape")->setCurrentIndex(3);  // Triangle
    combo("comboBox_trackShape")->setCurrentIndex(1);          // Circle
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(layer->forecast_symbol, 2u);
    EXPECT_EQ(layer->observed_symbol, 0u);
    open();
    EXPECT_EQ(combo("comboBox_forecastTrackShape")->currentText(), QString("Triangle"));
    combo("comboBox_forecastTrackShape")->setCurrentIndex(0);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(layer->forecast_symbol, 8u);

    // A code the list does not offer. The combo box falls back to "Hurricane", but the layer must
    // keep 5 until the user really picks a shape.
    layer->observed_symbol = 5;
    open();
    EXPECT_EQ(combo("comboBox_trackShape")->currentText(), QString("Hurricane"));
    tick("checkBox_showForecastTrack", true);  // other edits keep it too
    // Both ways of storing are tried one after the other, since either could overwrite the 5 with
    // the 8 that the combo box seems to show.
    press(QDialogButtonBox::Apply);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(layer->observed_symbol, 5u);
    open();
    // The box already stands on index 0, so setCurrentIndex(0) would signal nothing. activated()
    // is what Qt sends when a user picks an entry, even the current one.
    emit combo("comboBox_trackShape")->activated(0);  // "Hurricane" chosen from the list
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(layer->observed_symbol, 8u);
}

TEST_F(TyphoonDialogTest, ColoursReachTheLayerOnApplyOnly) {
    SeamRecorder seams;
    seams.answer = QColor(0, 255, 0);
    open();
    child<QPushButton>("pushButton_trackColor")->click();
    EXPECT_EQ(seams.initial, QColor(0, 0, 255));
    EXPECT_EQ(face("pushButton_trackColor"), QColor(0, 255, 0));
    // The button face had already changed, so this shows that a pick lives in the dialog until it
    // is applied.
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(layer->track_color, 0xFF0000FFu);

    open();
    // This is also the default of the other circle. After Apply the two differ only in the top
    // byte: 0x00984807 was picked, while 0xFF984807 was never written.
    seams.answer = QColor(0x98, 0x48, 0x07);
    child<QPushButton>("pushButton_windScale10CircleColor")->click();
    seams.answer = QColor();  // a cancelled pick
    child<QPushButton>("pushButton_windScale7CircleColor")->click();
    EXPECT_EQ(face("pushButton_windScale7CircleColor"), QColor(0x98, 0x48, 0x07));
    seams.answer = QColor(0, 255, 0);
    child<QPushButton>("pushButton_trackColor")->click();
    press(QDialogButtonBox::Apply);
    EXPECT_EQ(layer->track_color, 0x0000FF00u);
    EXPECT_EQ(layer->circle2_color, 0x00984807u);
    EXPECT_EQ(layer->circle1_color, 0xFF984807u);
    EXPECT_EQ(layer->forecast_color, 0xFF0000FFu);
    // One for the Apply. The Cancel of the first dialog asked for none.
    EXPECT_EQ(repaints, 1);
    // Cancel drops only what is still pending; it does not take back the colours Apply has stored.
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(layer->track_color, 0x0000FF00u);
}

class CityDialogTest : public OptionDialogTest {
  protected:
    void SetUp() override {
        OptionDialogTest::SetUp();
        const std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type8/15031220.024";
        micaps_data8 forecasts;
        ASSERT_EQ(read_datatype8(path.c_str(), forecasts), 0);
        // Guards against a file that reads without error but yields hardly any stations.
        ASSERT_GT(forecasts.station_count, 100);
        layer.reset(new mGraphicLayerCityforecast(path.c_str(), forecasts));
    }
    void open() {
        dialog.reset(new cityforecastOptionDialog(layer.get(), nullptr));
        dialog->show();
    }
    std::unique_ptr<mGraphicLayerCityforecast> layer;
};

// The index is the bit number in show_flags, so station id is bit 6 and the station dot bit 7.
const char* const kCityBoxes[8] = {"checkBox_showWind12H",        "checkBox_showWind24H",
                                   "checkBox_showWPP12H",         "checkBox_showWPP24H",
                                   "checkBox_showMinTemperature", "checkBox_showMaxTemperature",
                                   "checkBox_showStationId",      "checkBox_showStation"};

TEST_F(CityDialogTest, BoxesFollowTheirBitsAndOkRebuildsTheWord) {
    // 0xBF is 0xFF without 0x40, so every box starts ticked except number 6, the station id.
    ASSERT_EQ(layer->show_flags, 0xBFu);
    open();
    EXPECT_EQ(dialog->windowTitle(), QString("Cityforecast Options"));
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(ticked(kCityBoxes[bit]), bit != 6) << kCityBoxes[bit];
    EXPECT_EQ(face("pushButton_colorWind"), QColor(0x98, 0x48, 0x07));
    EXPECT_EQ(face("pushButton_colorWPP"), QColor(0, 255, 0));
    EXPECT_EQ(face("pushButton_colorTemperature"), QColor(0, 255, 255));
    EXPECT_EQ(face("pushButton_colorStationId"), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(face("pushButton_colorStation"), QColor(255, 0, 255));
    for (const char* box : kCityBoxes) tick(box, false);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(layer->show_flags, 0u);

    for (int bit = 0; bit < 8; ++bit) {
        // The bits above the low eight have no box. They must neither tick one nor be carried over
        // into the stored word.
        layer->show_flags = (1u << bit) | 0xFFFFFF00u;
        open();
        for (int b = 0; b < 8; ++b) EXPECT_EQ(ticked(kCityBoxes[b]), b == bit) << kCityBoxes[b];
        // Apply is used here and OK above, so both ways are shown to rebuild the word.
        press(QDialogButtonBox::Apply);
        EXPECT_EQ(layer->show_flags, 1u << bit) << kCityBoxes[bit];
    }
}

TEST_F(CityDialogTest, ColourAppliedThenCancelledStays) {
    SeamRecorder seams;
    // Pairs each button with the layer field it must change, as a pointer to member, so a button
    // wired to the wrong field fails in its own row.
    const struct {
        const char* button;
        unsigned int mGraphicLayerCityforecast::*field;
    } buttons[] = {{"pushButton_colorWind", &mGraphicLayerCityforecast::wind_color},
                   {"pushButton_colorWPP", &mGraphicLayerCityforecast::weather_color},
                   {"pushButton_colorTemperature", &mGraphicLayerCityforecast::temperature_color},
                   {"pushButton_colorStationId", &mGraphicLayerCityforecast::id_color},
                   {"pushButton_colorStation", &mGraphicLayerCityforecast::dot_color}};
    for (const auto& b : buttons) {
        // Read from the layer, so the test does not repeat the default colours. The pointer is
        // dereferenced first because unique_ptr has no ->* operator.
        const unsigned int before = (*layer).*b.field;
        open();
        seams.answer = QColor(1, 2, 3);
        child<QPushButton>(b.button)->click();
        press(QDialogButtonBox::Cancel);
        EXPECT_EQ((*layer).*b.field, before) << b.button;

        open();
        // The recorder still holds the colour set for the first dialog, so this click picks the
        // same one again.
        child<QPushButton>(b.button)->click();
        press(QDialogButtonBox::Apply);
        press(QDialogButtonBox::Cancel);
        // Red 1, green 2 and blue 3 with a zero alpha byte; the Cancel just before has not undone
        // it.
        EXPECT_EQ((*layer).*b.field, 0x00010203u) << b.button;
    }
    // Five buttons with one Apply each. The ten Cancels add nothing.
    EXPECT_EQ(repaints, 5);
    // Picking colours and applying them leaves the element bits as they were, bit 6 still off.
    EXPECT_EQ(layer->show_flags, 0xBFu);
}

}  // namespace
