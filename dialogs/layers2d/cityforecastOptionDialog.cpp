/*
 * Fills a form from a layer's display words and stores the edited words back when asked. The
 * constructor copies them into display and sets the check boxes and colour buttons from that copy.
 * A colour pick changes the copy at once, while the check boxes are read only when applyChanges
 * gathers them, so the layer stays as it was until then.
 */
#include "dialogs/layers2d/cityforecastOptionDialog.h"

#include <QPushButton>

#include "dialogs/dialogShell.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "ui_cityforecastOptionDialog.h"

cityforecastOptionDialog::cityforecastOptionDialog(mGraphicLayerCityforecast* layer_,
                                                   QWidget* parent)
    : QDialog(parent), ui(new Ui::cityforecastOptionDialog), layer(layer_) {
    ui->setupUi(this);
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &cityforecastOptionDialog::apply);
    // The order is that of the struct's fields. All six have the same type, so a swapped pair
    // would compile and mix up two colours.
    display = {layer->show_flags,    layer->dot_color,  layer->id_color,
               layer->weather_color, layer->wind_color, layer->temperature_color};
    for (int bit = 0; bit < 8; ++bit) flagBox(bit)->setChecked((display.showFlags >> bit) & 1u);
    buttonStyle.show(ui->pushButton_colorWind, display.windColor, palette());
    buttonStyle.show(ui->pushButton_colorWPP, display.wppColor, palette());
    buttonStyle.show(ui->pushButton_colorTemperature, display.temperatureColor, palette());
    buttonStyle.show(ui->pushButton_colorStationId, display.stationIdColor, palette());
    buttonStyle.show(ui->pushButton_colorStation, display.stationColor, palette());
}

// Defined here, where the form class is complete: unique_ptr needs the full type to delete it.
cityforecastOptionDialog::~cityforecastOptionDialog() = default;

QCheckBox* cityforecastOptionDialog::flagBox(int bit) const {
    // The place in the array is the bit number in the layer's show_flags, so a new order would
    // change what existing flags mean. The index is not checked and must be 0..7.
    QCheckBox* boxes[8] = {ui->checkBox_showWind12H,        ui->checkBox_showWind24H,
                           ui->checkBox_showWPP12H,         ui->checkBox_showWPP24H,
                           ui->checkBox_showMinTemperature, ui->checkBox_showMaxTemperature,
                           ui->checkBox_showStationId,      ui->checkBox_showStation};
    return boxes[bit];
}

void cityforecastOptionDialog::pick(QPushButton* button, unsigned int& field) {
    unsigned int picked = 0;
    if (buttonStyle.pick(button, palette(), picked)) field = picked;
}

void cityforecastOptionDialog::on_pushButton_colorWind_clicked() {
    pick(ui->pushButton_colorWind, display.windColor);
}

void cityforecastOptionDialog::on_pushButton_colorWPP_clicked() {
    pick(ui->pushButton_colorWPP, display.wppColor);
}

void cityforecastOptionDialog::on_pushButton_colorTemperature_clicked() {
    pick(ui->pushButton_colorTemperature, display.temperatureColor);
}

void cityforecastOptionDialog::on_pushButton_colorStationId_clicked() {
    pick(ui->pushButton_colorStationId, display.stationIdColor);
}

void cityforecastOptionDialog::on_pushButton_colorStation_clicked() {
    pick(ui->pushButton_colorStation, display.stationColor);
}

void cityforecastOptionDialog::applyChanges() {
    // Built from zero: wind 12H and station alone give 1 | 128 = 129, and a bit above 7 in the old
    // flags is not kept.
    unsigned int f = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (flagBox(bit)->isChecked()) f |= 1u << bit;
    display.showFlags = f;
    layer->show_flags = display.showFlags;
    layer->dot_color = display.stationColor;
    layer->id_color = display.stationIdColor;
    layer->weather_color = display.wppColor;
    layer->wind_color = display.windColor;
    layer->temperature_color = display.temperatureColor;
}

void cityforecastOptionDialog::apply() {
    applyChanges();
    dialog_repaint();
}

void cityforecastOptionDialog::accept() {
    applyChanges();
    QDialog::accept();
}
