/*
 * Edits one layer's flow-line settings on a working copy, so that the layer changes only at Apply
 * or OK. The constructor copies the layer's settings into param and fills the widgets from it.
 * Apply and OK both run applyToLayer, which reads the widgets into a scratch copy, checks it,
 * commits it to param, hands param to the layer and asks for a repaint. A refused value stops that
 * chain before param or the layer is touched. Between those moments the slots only keep sliders,
 * edits and colour buttons in step with each other.
 */
#include "dialogs/tools/FlowDialog.h"

#include <QAbstractButton>
#include <QPushButton>
#include <cmath>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/formFit.h"
#include "dialogs/layers2d/ColorRampDelegate.h"
#include "ui_FlowDialog.h"
#include "util/mTransferFunctionFile.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

// Typing 3.7 shows why truncation matters: "3" moves the slider to 3, and "3.7" truncates to 3
// again, so the slider emits nothing and the fraction stays in the edit. Rounding would move it to
// 4 and overwrite the typed text.
void follow_edit_with_slider(const QLineEdit* edit, QSlider* slider) {
    double v = read_number(edit);
    v = std::max(double(slider->minimum()), std::min(double(slider->maximum()), v));
    slider->setValue(int(v));  // toward zero
}

FlowDialog::FlowDialog(mGraphicLayerVectorFieldFlow* flowLayer, QWidget* parent)
    : QDialog(parent), ui(new Ui::FlowDialog), layer(flowLayer) {
    ui->setupUi(this);
    fit_form_to_texts(this);
    if (layer) param = layer->flowParams;
    // Only the top byte is kept, since the buttons give back red, green and blue alone: 0x80112233
    // leaves 0x80000000, which readForm puts back in front of the button's colour.
    shapeAlpha = param.shapeColor & 0xFF000000u;
    diamondAlpha = param.diamondColor & 0xFF000000u;
    // Set before fillForm, because a slider clamps the value it is given to the range it has at
    // that moment.
    ui->horizontalSlider_seedDistributionBias->setRange(-15, 15);
    schemeDelegate = new ColorRampTransferFunction(this);
    ui->comboBox_colorSchemes->setItemDelegate(schemeDelegate);
    // Rows are added in table order, so a row number is also an index into stockTransferFunctions;
    // fillForm and readForm both rely on that.
    for (int i = 0; i < TRANSFERFUNCTION_COUNT; ++i)
        ui->comboBox_colorSchemes->addItem(QString::fromLocal8Bit(stockTransferFunctions[i].name));
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QAbstractButton::clicked, this,
            &FlowDialog::apply);
    fillForm();
}

// Defined here and not in the header because the unique_ptr needs the complete Ui::FlowDialog to
// delete it.
FlowDialog::~FlowDialog() = default;  // the delegate is the dialog's child

bool FlowDialog::FlowDataExchange(bool toForm) {
    if (toForm) {
        fillForm();
        return true;
    }
    // readForm overwrites its argument field by field before its last checks, so it works on a
    // scratch copy; a refusal then discards p and leaves param whole.
    mGraphicVectorFieldFlowParams p = param;
    if (!readForm(p)) return false;
    param = p;
    return true;
}

void FlowDialog::fillForm() {
    const mGraphicVectorFieldFlowParams& p = param;
    ui->comboBox_flowType->setCurrentIndex(int(p.flowType));
    ui->comboBox_flowType->setEnabled(false);  // only steady lines are built
    show_number(ui->lineEdit_integrationAccuracy, p.integrationAccuracy, 0.1);
    // Stored directions start at -1 and combo rows at 0, so -1 selects row 0 and 1 selects row 2;
    // readForm subtracts the 1 again.
    ui->comboBox_integrationDirection->setCurrentIndex(p.integrationDirection + 1);
    show_number(ui->lineEdit_rakeLonStart, p.rakeLonStart, 0.001);
    show_number(ui->lineEdit_rakeLonEnd, p.rakeLonEnd, 0.001);
    show_number(ui->lineEdit_rakeLatStart, p.rakeLatStart, 0.001);
    show_number(ui->lineEdit_rakeLatEnd, p.rakeLatEnd, 0.001);
    // Two flags share one list, and the random flag wins when both are set. readForm turns row 2
    // back into both flags, row 1 into useRake alone and row 0 into neither.
    ui->comboBox_seedSource->setCurrentIndex(p.useRandomRake ? 2 : p.useRake ? 1 : 0);
    show_int(ui->lineEdit_randomSeed, int(p.randomSeed));
    show_int(ui->lineEdit_seedCountTotal, int(p.seedCountTotal));
    show_int(ui->lineEdit_seedCountDimX, int(p.seedCountDimX));
    show_int(ui->lineEdit_seedCountDimY, int(p.seedCountDimY));
    show_int(ui->lineEdit_seedCountDimZ, int(p.seedCountDimZ));
    // In each slider and edit pair the slider is set first. Its change signal writes a whole
    // number into the edit, and the next line then puts the exact value there; in the other order
    // a stored 2.5 would end up as 2.
    ui->horizontalSlider_seedDistributionBias->setValue(int(p.seedDistributionBias));
    show_number(ui->lineEdit_seedDistributionBias, p.seedDistributionBias, 0.1);
    ui->comboBox_flowShape->setCurrentIndex(p.flowShape);
    ui->checkBox_autoScale->setChecked(p.autoScale);
    ui->horizontalSlider_lineSmoothness->setValue(int(p.lineSmoothness));
    show_number(ui->lineEdit_lineSmoothness, p.lineSmoothness, 0.1);
    ui->horizontalSlider_flowLength->setValue(int(p.flowLength));
    show_number(ui->lineEdit_flowLength, p.flowLength, 0.1);
    show_number(ui->lineEdit_verticalExaggeration, p.verticalExaggeration, 0.1);
    ui->checkBox_lighting->setChecked(p.lighting);
    show_number(ui->lineEdit_shapeDiameter, p.shapeDiameter, 0.1);
    show_number(ui->lineEdit_diamondDiameter, p.diamondDiameter, 0.1);
    show_number(ui->lineEdit_arrowheadDiameter, p.arrowheadDiameter, 0.1);
    show_number(ui->lineEdit_shapeOpacity, p.shapeOpacity, 0.1);
    buttonStyle.show(ui->pushButton_shapeColor, p.shapeColor, palette());
    buttonStyle.show(ui->pushButton_diamondColor, p.diamondColor, palette());
    ui->comboBox_colorMappedEntity->setCurrentIndex(p.colorMappedEntity);
    // An id outside the table shows as no selection, which readForm takes as "keep the present
    // transfer function".
    const int id = p.transferFunction.id;
    ui->comboBox_colorSchemes->setCurrentIndex(id >= 0 && id < TRANSFERFUNCTION_COUNT ? id : -1);
}

namespace {

// Gives 0x00RRGGBB with the top byte zero, ready to be combined with a kept alpha: red 255, green
// 76, blue 76 becomes 0x00FF4C4C.
unsigned int packed_rgb(const QPushButton* button) {
    const QColor c = button_color(button);
    return unsigned(c.red()) << 16 | unsigned(c.green()) << 8 | unsigned(c.blue());
}

}  // namespace

bool FlowDialog::readForm(mGraphicVectorFieldFlowParams& p) const {
    p.flowType = unsigned(ui->comboBox_flowType->currentIndex());
    // An accuracy outside 0..1 has no meaning to the integrator.
    p.integrationAccuracy =
        float(std::max(0.0, std::min(1.0, read_number(ui->lineEdit_integrationAccuracy))));
    p.integrationDirection = ui->comboBox_integrationDirection->currentIndex() - 1;
    p.rakeLonStart = read_number(ui->lineEdit_rakeLonStart);
    p.rakeLonEnd = read_number(ui->lineEdit_rakeLonEnd);
    p.rakeLatStart = read_number(ui->lineEdit_rakeLatStart);
    p.rakeLatEnd = read_number(ui->lineEdit_rakeLatEnd);
    const int source = ui->comboBox_seedSource->currentIndex();
    p.useRandomRake = source == 2;
    p.useRake = source >= 1;
    p.randomSeed = unsigned(read_int(ui->lineEdit_randomSeed));
    const int counts[4] = {
        read_int(ui->lineEdit_seedCountTotal), read_int(ui->lineEdit_seedCountDimX),
        read_int(ui->lineEdit_seedCountDimY), read_int(ui->lineEdit_seedCountDimZ)};
    p.seedDistributionBias = float(read_number(ui->lineEdit_seedDistributionBias));
    p.flowShape = ui->comboBox_flowShape->currentIndex();
    p.autoScale = ui->checkBox_autoScale->isChecked();
    p.lineSmoothness = float(read_number(ui->lineEdit_lineSmoothness));
    p.flowLength = float(read_number(ui->lineEdit_flowLength));
    p.verticalExaggeration = float(read_number(ui->lineEdit_verticalExaggeration));
    p.lighting = ui->checkBox_lighting->isChecked();
    p.shapeDiameter = float(read_number(ui->lineEdit_shapeDiameter));
    p.diamondDiameter = float(read_number(ui->lineEdit_diamondDiameter));
    p.arrowheadDiameter = float(read_number(ui->lineEdit_arrowheadDiameter));
    p.shapeOpacity = float(read_number(ui->lineEdit_shapeOpacity));
    p.shapeColor = shapeAlpha | packed_rgb(ui->pushButton_shapeColor);
    p.diamondColor = diamondAlpha | packed_rgb(ui->pushButton_diamondColor);
    p.colorMappedEntity = ui->comboBox_colorMappedEntity->currentIndex();
    const int row = ui->comboBox_colorSchemes->currentIndex();
    // The table entry is copied only when another row is chosen, so the transfer function already
    // held survives edits to unrelated fields.
    if (row >= 0 && row < TRANSFERFUNCTION_COUNT && row != p.transferFunction.id)
        p.transferFunction = stockTransferFunctions[row];

    // A negative count would turn into an enormous unsigned one.
    for (int c : counts)
        if (c < 1) {
            dialog_seams().message(tr("Seed counts must be 1 or more."));
            return false;
        }
    p.seedCountTotal = uint64_t(counts[0]);
    p.seedCountDimX = uint64_t(counts[1]);
    p.seedCountDimY = uint64_t(counts[2]);
    p.seedCountDimZ = uint64_t(counts[3]);
    // Both the random count and the lattice must fit, whichever the source is now.
    for (bool random : {true, false}) {
        // The flags are forced on a throwaway copy, so p keeps the seed source chosen in the form
        // while both kinds of request are measured.
        mGraphicVectorFieldFlowParams q = p;
        q.useRake = true;
        q.useRandomRake = random;
        std::string why;
        if (!q.lineStoreFits(&why)) {
            dialog_seams().message(
                tr("The flow lines are too large: %1.").arg(QString::fromStdString(why)));
            return false;
        }
    }
    return true;
}

// The return value tells accept whether it may close the dialog. Without a layer the form is still
// checked and param updated.
bool FlowDialog::applyToLayer() {
    if (!FlowDataExchange(false)) return false;
    if (layer) layer->setFlowParam(param);
    dialog_repaint();
    return true;
}

void FlowDialog::apply() { applyToLayer(); }

void FlowDialog::accept() {
    if (applyToLayer()) QDialog::accept();
}

// The edit's change signal calls back into the slider with the same whole number; a slider set to
// its present value emits nothing, which ends the round trip.
void FlowDialog::on_horizontalSlider_seedDistributionBias_valueChanged(int value) {
    show_int(ui->lineEdit_seedDistributionBias, value);
}

void FlowDialog::on_lineEdit_seedDistributionBias_textChanged() {
    follow_edit_with_slider(ui->lineEdit_seedDistributionBias,
                            ui->horizontalSlider_seedDistributionBias);
}

void FlowDialog::on_horizontalSlider_lineSmoothness_valueChanged(int value) {
    show_int(ui->lineEdit_lineSmoothness, value);
}

void FlowDialog::on_lineEdit_lineSmoothness_textChanged() {
    follow_edit_with_slider(ui->lineEdit_lineSmoothness, ui->horizontalSlider_lineSmoothness);
}

void FlowDialog::on_horizontalSlider_flowLength_valueChanged(int value) {
    show_int(ui->lineEdit_flowLength, value);
}

void FlowDialog::on_lineEdit_flowLength_textChanged() {
    follow_edit_with_slider(ui->lineEdit_flowLength, ui->horizontalSlider_flowLength);
}

void FlowDialog::on_pushButton_shapeColor_clicked() {
    unsigned int picked = 0;
    // The picked value itself is not needed here: the button holds the new colour until readForm
    // reads it. A cancelled pick must leave the alpha alone, or a translucent stored colour would
    // turn opaque at the next Apply.
    if (buttonStyle.pick(ui->pushButton_shapeColor, palette(), picked)) shapeAlpha = 0xFF000000u;
}

void FlowDialog::on_pushButton_diamondColor_clicked() {
    unsigned int picked = 0;
    if (buttonStyle.pick(ui->pushButton_diamondColor, palette(), picked))
        diamondAlpha = 0xFF000000u;
}
