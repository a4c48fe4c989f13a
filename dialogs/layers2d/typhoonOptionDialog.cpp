/*
 * Fills the form from a copy of the layer's display fields and writes that copy back as a whole.
 * Colours enter the copy as soon as a pick succeeds, while check boxes and shape combos are read
 * only in applyChanges. Until then the layer is untouched, so closing without OK drops whatever
 * was not applied. display_of and write_display mirror each other and must change together with
 * tagTyphoonDisplay.
 */
#include "dialogs/layers2d/typhoonOptionDialog.h"

#include <QPushButton>
#include <iterator>

#include "dialogs/dialogShell.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "ui_typhoonOptionDialog.h"

// The position in this table is the combo's item index: a stored 1 selects index 2, and index 0 is
// written back as 8. Table and form items must keep the same order.
const int kTyphoonShapeCodes[4] = {8, 0, 1, 2};

namespace {

tagTyphoonDisplay display_of(const mGraphicLayerTyphoon& l) {
    // Filled by position, so the order must match tagTyphoonDisplay; swapping two colours would
    // still compile. The casts are needed because braces refuse a narrowing conversion.
    return {l.show_flags,
            static_cast<int>(l.observed_symbol),
            static_cast<int>(l.forecast_symbol),
            l.track_color,
            l.forecast_color,
            l.circle1_color,
            l.circle2_color,
            l.intensity_coloring};
}

void write_display(const tagTyphoonDisplay& d, mGraphicLayerTyphoon& l) {
    l.show_flags = d.showFlags;
    l.observed_symbol = static_cast<unsigned int>(d.trackShape);
    l.forecast_symbol = static_cast<unsigned int>(d.forecastTrackShape);
    l.track_color = d.trackColor;
    l.forecast_color = d.forecastTrackColor;
    l.circle1_color = d.windScale7CircleColor;
    l.circle2_color = d.windScale10CircleColor;
    l.intensity_coloring = d.useIntensityScaleColors;
}

}  // namespace

typhoonOptionDialog::typhoonOptionDialog(mGraphicLayerTyphoon* layer_, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::typhoonOptionDialog),
      layer(layer_),
      trackShape({std::begin(kTyphoonShapeCodes), std::end(kTyphoonShapeCodes)}),
      forecastTrackShape({std::begin(kTyphoonShapeCodes), std::end(kTyphoonShapeCodes)}) {
    ui->setupUi(this);
    // A button box emits neither accepted nor rejected for Apply, so its click is connected by
    // hand.
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &typhoonOptionDialog::apply);
    // display has no initial value; it must be filled before the controls below read it.
    display = display_of(*layer);

    // A mask of 0x31, for example, ticks name, track and forecast track.
    const unsigned int f = display.showFlags;
    ui->checkBox_showTyphoonName->setChecked(f & 0x01);
    ui->checkBox_showTyphoonNumber->setChecked(f & 0x02);
    ui->checkBox_showForecastCenter->setChecked(f & 0x04);
    ui->checkBox_showTrack->setChecked(f & 0x10);
    buttonStyle.show(ui->pushButton_trackColor, display.trackColor, palette());
    trackShape.show(ui->comboBox_trackShape, display.trackShape);
    forecastTrackShape.show(ui->comboBox_forecastTrackShape, display.forecastTrackShape);
    ui->checkBox_showForecastTrack->setChecked(f & 0x20);
    buttonStyle.show(ui->pushButton_forecastTrackColor, display.forecastTrackColor, palette());
    ui->checkBox_showWindScale7Circle->setChecked(f & 0x40);
    buttonStyle.show(ui->pushButton_windScale7CircleColor, display.windScale7CircleColor,
                     palette());
    ui->checkBox_showWindScale10Circle->setChecked(f & 0x80);
    buttonStyle.show(ui->pushButton_windScale10CircleColor, display.windScale10CircleColor,
                     palette());
    ui->checkBox_useIntensityScaleColors->setChecked(display.useIntensityScaleColors);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
typhoonOptionDialog::~typhoonOptionDialog() = default;

void typhoonOptionDialog::pick(QPushButton* button, unsigned int& field) {
    unsigned int picked = 0;
    // A pick that returns false leaves the field as it was.
    if (buttonStyle.pick(button, palette(), picked)) field = picked;
}

void typhoonOptionDialog::on_pushButton_trackColor_clicked() {
    pick(ui->pushButton_trackColor, display.trackColor);
}

void typhoonOptionDialog::on_pushButton_forecastTrackColor_clicked() {
    pick(ui->pushButton_forecastTrackColor, display.forecastTrackColor);
}

void typhoonOptionDialog::on_pushButton_windScale7CircleColor_clicked() {
    pick(ui->pushButton_windScale7CircleColor, display.windScale7CircleColor);
}

void typhoonOptionDialog::on_pushButton_windScale10CircleColor_clicked() {
    pick(ui->pushButton_windScale10CircleColor, display.windScale10CircleColor);
}

// Bit 3 has no control and nothing reads it: it is dropped with every other unnamed bit.
void typhoonOptionDialog::applyChanges() {
    // Built from zero, not from the old mask: 0x1F with its boxes unchanged comes back as 0x17.
    unsigned int f = 0;
    if (ui->checkBox_showTyphoonName->isChecked()) f |= 0x01;
    if (ui->checkBox_showTyphoonNumber->isChecked()) f |= 0x02;
    if (ui->checkBox_showForecastCenter->isChecked()) f |= 0x04;
    if (ui->checkBox_showTrack->isChecked()) f |= 0x10;
    if (ui->checkBox_showForecastTrack->isChecked()) f |= 0x20;
    if (ui->checkBox_showWindScale7Circle->isChecked()) f |= 0x40;
    if (ui->checkBox_showWindScale10Circle->isChecked()) f |= 0x80;
    display.showFlags = f;
    // A stored code 5 stays 5 while its combo is unused, although the first item shows; choosing
    // that item gives 8.
    display.trackShape = trackShape.value();
    display.forecastTrackShape = forecastTrackShape.value();
    display.useIntensityScaleColors = ui->checkBox_useIntensityScaleColors->isChecked();
    // The colours are already in the copy. All fields are written, so a change made to them in the
    // layer since the dialog opened is overwritten.
    write_display(display, *layer);
}

void typhoonOptionDialog::apply() {
    applyChanges();
    dialog_repaint();
}

void typhoonOptionDialog::accept() {
    // The layer is written before the dialog closes, so a caller of exec finds the new settings in
    // place.
    applyChanges();
    QDialog::accept();
}
