/*
 * Edits an isosurface layer's volume settings and isovalue through working copies that reach the
 * layer at Apply or OK. The isovalue has two entrances, the histogram's marker and the edit, and
 * each one updates iso and then the other display. Most other fields stay in their widgets until
 * IsosurfaceDataExchange reads them, but a picked colour goes straight into iso. The layer's
 * volume grid must exist before the constructor copies the value range and builds the histogram.
 */
#include "dialogs/tools/IsosurfaceDialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/histogramWidget.h"
#include "ui_IsosurfaceDialog.h"
#include "util/mColor.h"
#include "volume/mGraphicLayerIsosurface.h"

IsosurfaceDialog::IsosurfaceDialog(mGraphicLayerIsosurface* isoLayer, QWidget* parent)
    : QDialog(parent), ui(new Ui::IsosurfaceDialog), layer(isoLayer) {
    ui->setupUi(this);
    if (layer) {
        // The value range and histogram come with the volume grid, which the layer builds
        // when it first draws in a 3D view: built here when it has not drawn yet.
        if (!layer->grid()) layer->createVolumeGrid();
        param = layer->param;
        iso = layer->isoParam;
        minValue = layer->dataMin;
        maxValue = layer->dataMax;
    }
    // The widget copies histogram and range once, in its constructor, so it has to be created
    // after the grid. Without a layer both it and the dialog keep a range of 0 to 0.
    histogramView = new histogramWidget(layer, ui->widget_isovalueSelectorView);
    QHBoxLayout* box = new QHBoxLayout(ui->widget_isovalueSelectorView);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(histogramView);
    connect(histogramView, &histogramWidget::isovalueChanged, this, &IsosurfaceDialog::setIsovalue);
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QAbstractButton::clicked, this,
            &IsosurfaceDialog::apply);
    fillForm();
}

// Defined where the complete Ui class is known, as the unique_ptr needs it for deletion.
IsosurfaceDialog::~IsosurfaceDialog() {}

void IsosurfaceDialog::fillForm() {
    ui->comboBox_rendererType->setEnabled(false);
    // Any depth other than 16 shows as the first row, which is read back as 8.
    ui->comboBox_bitsPerVoxel->setCurrentIndex(param.bitsPerVoxel == 16 ? 1 : 0);
    show_number(ui->lineEdit_verticalStretchFactor, param.verticalStretch, 0.1);
    ui->checkBox_showBoundingBox->setChecked(param.showBoundingBox);
    show_number(ui->lineEdit_lonStart, param.lonStart, 0.001);
    show_number(ui->lineEdit_lonEnd, param.lonEnd, 0.001);
    show_number(ui->lineEdit_latStart, param.latStart, 0.001);
    show_number(ui->lineEdit_latEnd, param.latEnd, 0.001);
    ui->label_dataBoundMin->setText(number_text(minValue, 1e-9));
    ui->label_dataBoundMax->setText(number_text(maxValue, 1e-9));
    ui->checkBox_lighting->setChecked(param.lighting);
    show_number(ui->lineEdit_isovalue, iso.isoValue, 1e-9);
    // Rounds a 0..1 component to the nearest of 256 steps for display: 0.5 gives 128, shown as
    // 128/255. The stored floats are not touched, so a colour that is never picked passes through
    // Apply unrounded.
    auto byte = [](float c) { return float(int(c * 255 + 0.5f)) / 255.0f; };
    buttonStyle.show(ui->pushButton_isocolor,
                     mcolor_set_norm_component(byte(iso.red), byte(iso.green), byte(iso.blue)),
                     palette());
    show_int(ui->lineEdit_opacity, int(iso.alpha * 255 + 0.5f));
}

bool IsosurfaceDialog::IsosurfaceDataExchange(bool toForm) {
    if (toForm) {
        fillForm();
        return true;
    }
    // The typed isovalue counts only inside the value range, as the edit's own check has it.
    const float typed = float(read_number(ui->lineEdit_isovalue));
    // Tested before the first assignment, so a refusal leaves param and iso as they were. The
    // negated form also refuses a NaN, and both ends of the range are accepted.
    if (!(typed >= minValue && typed <= maxValue)) {
        dialog_seams().message(tr("The isovalue %1 lies outside the data range %2 to %3.")
                                   .arg(ui->lineEdit_isovalue->text(), number_text(minValue, 1e-9),
                                        number_text(maxValue, 1e-9)));
        show_number(ui->lineEdit_isovalue, iso.isoValue, 1e-9);
        return false;
    }
    param.bitsPerVoxel = ui->comboBox_bitsPerVoxel->currentIndex() == 1 ? 16 : 8;
    param.verticalStretch = float(read_number(ui->lineEdit_verticalStretchFactor));
    param.showBoundingBox = ui->checkBox_showBoundingBox->isChecked();
    param.lonStart = read_number(ui->lineEdit_lonStart);
    param.lonEnd = read_number(ui->lineEdit_lonEnd);
    param.latStart = read_number(ui->lineEdit_latStart);
    param.latEnd = read_number(ui->lineEdit_latEnd);
    param.lighting = ui->checkBox_lighting->isChecked();
    // The colour is not read here, because the colour slot has already stored it in iso.
    iso.isoValue = typed;
    // Opacity 0..255: more than opaque has no meaning.
    iso.alpha = float(std::max(0.0, std::min(255.0, read_number(ui->lineEdit_opacity))) / 255.0);
    return true;
}

bool IsosurfaceDialog::applyToLayer() {
    if (!IsosurfaceDataExchange(false)) return false;
    if (layer) {
        layer->setVolumeParam(param);
        layer->isoParam = iso;
    }
    dialog_repaint();
    return true;
}

void IsosurfaceDialog::apply() { applyToLayer(); }

void IsosurfaceDialog::accept() {
    if (applyToLayer()) QDialog::accept();
}

// A line edit finishes its editing before the key arrives here, so Return still commits a typed
// isovalue while the dialog stays open. Other keys, Escape among them, keep their usual effect.
void IsosurfaceDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Changing the text from code does not raise editingFinished, so the histogram is not called back
// during a drag.
void IsosurfaceDialog::setIsovalue(float v) {
    iso.isoValue = v;
    show_number(ui->lineEdit_isovalue, v, 1e-9);
}

void IsosurfaceDialog::on_lineEdit_isovalue_editingFinished() {
    const float v = float(read_number(ui->lineEdit_isovalue));
    // An unusable value is passed over silently and stays in the edit. With a range of 0 to 10, a
    // typed 12 leaves iso and the marker alone, and the message comes only at Apply. Differences
    // up to 1e-9 count as no change.
    if (v < minValue || v > maxValue || !(std::fabs(double(v) - iso.isoValue) > 1e-9)) return;
    iso.isoValue = v;
    histogramView->updateIsovalue(v);
}

// Unpacks 0xRRGGBB into 0..1 floats, so a byte of 76 becomes about 0.298. Alpha is left out
// because opacity has its own edit.
void IsosurfaceDialog::on_pushButton_isocolor_clicked() {
    unsigned int picked = 0;
    if (!buttonStyle.pick(ui->pushButton_isocolor, palette(), picked)) return;
    iso.red = float((picked >> 16) & 0xFF) / 255.0f;
    iso.green = float((picked >> 8) & 0xFF) / 255.0f;
    iso.blue = float(picked & 0xFF) / 255.0f;
}
