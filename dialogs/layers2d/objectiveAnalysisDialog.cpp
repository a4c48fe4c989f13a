/*
 * Edits a private copy of the analysis settings and hands it back whole when the dialog is
 * accepted. The constructor copies the caller's record into work and fills the form; the widget
 * slots then keep work up to date field by field. accept checks work, and the accepted signal
 * triggers the write to the caller.
 */
#include "dialogs/layers2d/objectiveAnalysisDialog.h"

#include <cmath>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogText.h"
#include "ui_objectiveAnalysisDialog.h"

namespace {

const double kGridTolerance = 1e-6;
const char* kInvalidGrid = "Invalid input values for geographic range";

}  // namespace

// Finiteness is tested separately because an infinite end or interval would pass the comparisons.
// Equal start and end are allowed: 100 to 100 with interval 1 is valid, while interval 0 is not.
bool valid_analysis_grid(const obj_analysis_param& p) {
    for (double v : {p.lon_start, p.lon_end, p.lat_start, p.lat_end, p.interval})
        if (!std::isfinite(v)) return false;
    return p.lon_start <= p.lon_end && p.lat_start <= p.lat_end && p.interval > 0;
}

objectiveAnalysisDialog::objectiveAnalysisDialog(obj_analysis_param* param, QWidget* parent)
    : QDialog(parent), ui(new Ui::objectiveAnalysisDialog), target(param), work(*param) {
    ui->setupUi(this);
    // Tied to accepted, so closing by Cancel leaves the caller's record as it was.
    connect(this, &QDialog::accepted, this, &objectiveAnalysisDialog::applyChanges);
    show_number(ui->lineEdit_lonStart, work.lon_start, kGridTolerance);
    show_number(ui->lineEdit_lonInterval, work.interval, kGridTolerance);
    show_number(ui->lineEdit_lonEnd, work.lon_end, kGridTolerance);
    show_number(ui->lineEdit_latStart, work.lat_start, kGridTolerance);
    show_number(ui->lineEdit_latInterval, work.interval, kGridTolerance);
    show_number(ui->lineEdit_latEnd, work.lat_end, kGridTolerance);
    // Codes 0 "Triangulation" and 4 "Optimal Interpolation" (like 3) run the customised
    // Cressman scheme; they stay distinct codes because session files store them.
    ui->comboBox_oaAlgorithm->setCurrentIndex(work.algorithm);
    ui->comboBox_backgroundModel->setCurrentIndex(work.background);
    ui->checkBox_smoothField->setChecked(work.smoothing);
}

objectiveAnalysisDialog::~objectiveAnalysisDialog() = default;

void objectiveAnalysisDialog::on_lineEdit_lonStart_editingFinished() {
    work.lon_start = read_number(ui->lineEdit_lonStart);
}

// The longitude and latitude interval fields share the one work.interval, so the edit finished
// last decides: 0.5 here and then 1 for latitude gives 1.
void objectiveAnalysisDialog::on_lineEdit_lonInterval_editingFinished() {
    work.interval = read_number(ui->lineEdit_lonInterval);
}

void objectiveAnalysisDialog::on_lineEdit_lonEnd_editingFinished() {
    work.lon_end = read_number(ui->lineEdit_lonEnd);
}

void objectiveAnalysisDialog::on_lineEdit_latStart_editingFinished() {
    work.lat_start = read_number(ui->lineEdit_latStart);
}

void objectiveAnalysisDialog::on_lineEdit_latInterval_editingFinished() {
    work.interval = read_number(ui->lineEdit_latInterval);
}

void objectiveAnalysisDialog::on_lineEdit_latEnd_editingFinished() {
    work.lat_end = read_number(ui->lineEdit_latEnd);
}

void objectiveAnalysisDialog::on_comboBox_oaAlgorithm_currentIndexChanged(int index) {
    work.algorithm = index;
}

void objectiveAnalysisDialog::on_comboBox_backgroundModel_currentIndexChanged(int index) {
    work.background = index;
}

void objectiveAnalysisDialog::on_checkBox_smoothField_clicked() {
    work.smoothing = ui->checkBox_smoothField->isChecked();
}

// Checks work rather than the text in the fields, so it relies on the editingFinished slots having
// stored the edits. Returning without QDialog::accept keeps the accepted signal, and with it the
// write, from happening.
void objectiveAnalysisDialog::accept() {
    if (!valid_analysis_grid(work)) {
        dialog_seams().message(QString::fromLatin1(kInvalidGrid));
        return;
    }
    QDialog::accept();
}

// Runs inside QDialog::accept through the signal, so the caller finds its record updated as soon
// as exec returns.
void objectiveAnalysisDialog::applyChanges() { *target = work; }
