/*
 * Keeps a copy of a volume layer's settings in step with the form, the transfer-function editor
 * and the colour picker. Bounds and colour scheme pass between form, copy and editor as they
 * change; the other form fields are read only when DvrDataExchange runs towards the copy.
 * applyChanges does that and then hands the copy to the layer. The order of construction matters,
 * because filling the form can trigger slots that use the editor.
 */
#include "dialogs/tools/DvrDialog.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/ColorRampDelegate.h"
#include "dialogs/layers2d/colorPickerWidget.h"
#include "dialogs/tools/transferFunctionWidget.h"
#include "ui_DvrDialog.h"
#include "util/mTransferFunctionFile.h"
#include "volume/mGraphicLayerVolume.h"

namespace {

// Narrowed before it is compared with the float data range: 0.7 as a double is greater than 0.7 as
// a float, so a typed maximum could otherwise be refused.
float typed_float(const QLineEdit* edit) { return float(read_number(edit)); }

}  // namespace

// The initialisers read the layer, so it must not be null.
DvrDialog::DvrDialog(mGraphicLayerVolume* l, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::DVRDialog),
      layer(l),
      param(l->param),
      minValue(l->dataMin),
      maxValue(l->dataMax) {
    ui->setupUi(this);
    ui->verticalSlider_opacityScale->setRange(0, 100);
    schemeDelegate = new ColorRampTransferFunction(this);
    ui->comboBox_colorSchemes->setItemDelegate(schemeDelegate);
    // The first item added to an empty combo becomes current and fires the scheme slot. Without
    // this flag a function with another id would be replaced by scheme 0, through an editor that
    // does not exist yet.
    filling = true;
    for (int i = 0; i < TRANSFERFUNCTION_COUNT; ++i)
        ui->comboBox_colorSchemes->addItem(QString::fromLatin1(stockTransferFunctions[i].name));
    filling = false;

    // The editor receives the address of the function inside param, so a scheme change assigns to
    // that same object.
    tfEditor = new transferFunctionWidget(layer, &param.transferFunction, this);
    QHBoxLayout* view = new QHBoxLayout(ui->widget_transferFunctionView);
    view->setContentsMargins(0, 0, 0, 0);
    view->addWidget(tfEditor);
    colorPicker = new colorPickerWidget(ui->widget_colorPicker);
    QHBoxLayout* pick = new QHBoxLayout(ui->widget_colorPicker);
    pick->setContentsMargins(0, 0, 0, 0);
    pick->addWidget(colorPicker);
    // Editor and picker refer to each other, so both must exist before they are linked.
    tfEditor->colorPicker = colorPicker;
    colorPicker->companionWidget = tfEditor;
    // Connected here: the editor does not know its parent.
    connect(tfEditor, &transferFunctionWidget::domainRangeChanged, this,
            &DvrDialog::setTFDataBound);
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &DvrDialog::apply);
    // Last, when the combo has its items and the editor exists.
    DvrDataExchange(true);
}

DvrDialog::~DvrDialog() {}

void DvrDialog::show_bounds_and_scale() {
    show_number(ui->lineEdit_dataBoundMin, param.transferFunction.dataMin, 1e-9);
    show_number(ui->lineEdit_dataBoundMax, param.transferFunction.dataMax, 1e-9);
    // The slider counts hundredths: a scale of 0.5 stands at 50.
    ui->verticalSlider_opacityScale->setValue(int(param.transferFunction.opacityScale * 100));
}

void DvrDialog::DvrDataExchange(bool toForm) {
    if (toForm) {
        ui->comboBox_rendererType->setCurrentIndex(
            param.rendererType == 2 || param.rendererType == 3 ? 1 : 0);
        ui->comboBox_bitsPerVoxel->setCurrentIndex(param.bitsPerVoxel == 16 ? 1 : 0);
        show_number(ui->lineEdit_verticalStretchFactor, param.verticalStretch, 0.1);
        ui->checkBox_showBoundingBox->setChecked(param.showBoundingBox);
        ui->checkBox_preintegration->setChecked(param.preintegration);
        ui->checkBox_lighting->setChecked(param.lighting);
        show_number(ui->lineEdit_lonStart, param.lonStart, 0.001);
        show_number(ui->lineEdit_lonEnd, param.lonEnd, 0.001);
        show_number(ui->lineEdit_latStart, param.latStart, 0.001);
        show_number(ui->lineEdit_latEnd, param.latEnd, 0.001);
        ui->label_dataBoundMin->setText(number_text(minValue, 1e-9));
        ui->label_dataBoundMax->setText(number_text(maxValue, 1e-9));
        show_number(ui->lineEdit_dataBoundMin, param.transferFunction.dataMin, 1e-9);
        show_number(ui->lineEdit_dataBoundMax, param.transferFunction.dataMax, 1e-9);
        // If this changes the item, the slot fires but returns at once, because the index equals
        // the function's id. The loaded curve and colours therefore survive.
        ui->comboBox_colorSchemes->setCurrentIndex(param.transferFunction.id);
        ui->verticalSlider_opacityScale->setValue(int(param.transferFunction.opacityScale * 100));
        return;
    }
    // Types 2 and 3 share the second item, which is read back as 2; the first gives 0. Voxel depth
    // likewise comes back as 16 or 8.
    param.rendererType = ui->comboBox_rendererType->currentIndex() == 1 ? 2 : 0;
    param.bitsPerVoxel = ui->comboBox_bitsPerVoxel->currentIndex() == 1 ? 16 : 8;
    param.verticalStretch = typed_float(ui->lineEdit_verticalStretchFactor);
    param.showBoundingBox = ui->checkBox_showBoundingBox->isChecked();
    param.preintegration = ui->checkBox_preintegration->isChecked();
    param.lighting = ui->checkBox_lighting->isChecked();
    param.lonStart = read_number(ui->lineEdit_lonStart);
    param.lonEnd = read_number(ui->lineEdit_lonEnd);
    param.latStart = read_number(ui->lineEdit_latStart);
    param.latEnd = read_number(ui->lineEdit_latEnd);
    // Only a bound the edit's own check takes reaches the function.
    const float lo = typed_float(ui->lineEdit_dataBoundMin),
                hi = typed_float(ui->lineEdit_dataBoundMax);
    // A refused bound keeps its former value. After a scheme change the lower edit shows the data
    // minimum, which the check refuses, but the function already holds it.
    if (acceptable_bound(lo)) param.transferFunction.dataMin = lo;
    if (acceptable_bound(hi)) param.transferFunction.dataMax = hi;
    // With no current item the index is -1 and the id stays.
    if (ui->comboBox_colorSchemes->currentIndex() >= 0)
        param.transferFunction.id = ui->comboBox_colorSchemes->currentIndex();
    param.transferFunction.opacityScale = ui->verticalSlider_opacityScale->value() * 0.01f;
}

// For data from 10 to 50, 10 is refused and 50 taken. NaN fails the comparisons and is refused
// too.
bool DvrDialog::acceptable_bound(float v) const { return v != 0 && minValue < v && v <= maxValue; }

void DvrDialog::applyChanges() {
    DvrDataExchange(false);
    layer->setVolumeParam(param);
}

void DvrDialog::on_lineEdit_dataBoundMin_editingFinished() {
    const float v = typed_float(ui->lineEdit_dataBoundMin);
    if (!acceptable_bound(v)) return;
    // The copy and the editor are both told, so the drawn curve follows the typed bound before
    // Apply.
    param.transferFunction.dataMin = v;
    tfEditor->setTFDataMin(v);
}

void DvrDialog::on_lineEdit_dataBoundMax_editingFinished() {
    const float v = typed_float(ui->lineEdit_dataBoundMax);
    if (!acceptable_bound(v)) return;
    param.transferFunction.dataMax = v;
    tfEditor->setTFDataMax(v);
}

void DvrDialog::setTFDataBound(float dmin, float dmax, int pos) {
    // pos selects the bound that moved: non-zero is the upper one, zero the lower. The other
    // argument is ignored and its edit left alone. The change came from the editor, so it is not
    // sent back there.
    if (pos != 0) {
        param.transferFunction.dataMax = dmax;
        show_number(ui->lineEdit_dataBoundMax, dmax, 1e-9);
    } else {
        param.transferFunction.dataMin = dmin;
        show_number(ui->lineEdit_dataBoundMin, dmin, 1e-9);
    }
}

void DvrDialog::on_comboBox_colorSchemes_currentIndexChanged(int i) {
    // Selecting the scheme already in use must not reset the function, or edits to its curve and
    // colours would be lost.
    if (filling || i < 0 || i >= TRANSFERFUNCTION_COUNT || i == param.transferFunction.id) return;
    // Replaces the whole function, including its opacity settings; the stock bounds then give way
    // to this layer's full data range.
    param.transferFunction = stockTransferFunctions[i];
    param.transferFunction.dataMin = minValue;
    param.transferFunction.dataMax = maxValue;
    // The editor unbinds the picker: its point went with the old function.
    tfEditor->setTransferFunction(&param.transferFunction);
    // The edits and slider still show the old function. Without this, the next applyChanges would
    // read those values into the new one.
    show_bounds_and_scale();
}

void DvrDialog::apply() {
    applyChanges();
    dialog_repaint();
}

void DvrDialog::accept() {
    // Changes go to the layer first, so the repaint already uses them.
    applyChanges();
    dialog_repaint();
    QDialog::accept();
}
