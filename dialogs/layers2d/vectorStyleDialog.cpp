/*
 * Edits a working copy of a border and fill style; the derived classes supply the layer, the
 * object name and the title. Picked colours enter the copy at once, while width, line style and
 * fill flag are read in applyChanges, which then passes the copy to the virtual handToLayer. Apply
 * also repaints and leaves the dialog open.
 */
#include "dialogs/layers2d/vectorStyleDialog.h"

#include <QAbstractButton>
#include <algorithm>

#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "ui_vectorStyleDialog.h"

vectorStyleDialogBase::vectorStyleDialogBase(const tagGraphicVectorStyle& style,
                                             const char* objectName, const QString& title,
                                             QWidget* parent)
    : QDialog(parent), ui(new Ui::vectorStyleDialog), working(style) {
    ui->setupUi(this);
    // Both dialogs share one form, so the name setupUi gave is replaced to tell them apart.
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    buttonStyle.show(ui->pushButton_lineColor, working.line_color, palette());
    show_int(ui->lineEdit_lineWidth, working.line_width);
    // QComboBox treats an index outside its items as no selection and reports -1, which
    // applyChanges tests for.
    ui->comboBox_lineStyle->setCurrentIndex(working.line_style);
    ui->checkBox_fillPolygons->setChecked(working.fill_flag != 0);
    buttonStyle.show(ui->pushButton_filledColor, working.fill_color, palette());
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QAbstractButton::clicked, this,
            &vectorStyleDialogBase::apply);
}

vectorStyleDialogBase::~vectorStyleDialogBase() {}

void vectorStyleDialogBase::on_pushButton_lineColor_clicked() {
    unsigned int picked = 0;
    // The layer sees the new colour only after applyChanges.
    if (buttonStyle.pick(ui->pushButton_lineColor, palette(), picked)) working.line_color = picked;
}

void vectorStyleDialogBase::on_pushButton_filledColor_clicked() {
    unsigned int picked = 0;
    if (buttonStyle.pick(ui->pushButton_filledColor, palette(), picked))
        working.fill_color = picked;
}

void vectorStyleDialogBase::applyChanges() {
    // A border narrower than nothing draws nothing: negative widths are 0.
    working.line_width = std::max(0, read_int(ui->lineEdit_lineWidth));
    // A style outside the three items (read from a session file) stays until one is chosen.
    if (ui->comboBox_lineStyle->currentIndex() >= 0)
        working.line_style = ui->comboBox_lineStyle->currentIndex();
    // Any non-zero flag ticks the box but comes back as 1.
    working.fill_flag = ui->checkBox_fillPolygons->isChecked() ? 1 : 0;
    // Virtual, so it must not be called from the base constructor. With a null layer it does
    // nothing, though the working copy is still updated.
    handToLayer(working);
}

void vectorStyleDialogBase::accept() {
    applyChanges();
    QDialog::accept();
}

void vectorStyleDialogBase::apply() {
    applyChanges();
    dialog_repaint();
}

EsriShapeDialog::EsriShapeDialog(mGraphicLayerEsriShape* layer, QWidget* parent)
    : vectorStyleDialog(layer, "EsriShapeDialog", tr("ESRI Shape Properties"), parent) {}

GoogleKmlDialog::GoogleKmlDialog(mGraphicLayerGoogleKml* layer, QWidget* parent)
    : vectorStyleDialog(layer, "GoogleKmlDialog", tr("Google KML Properties"), parent) {}
