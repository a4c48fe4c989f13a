/*
 * Edits the value, id, dot and contour settings of one station layer on working copies. The
 * constructor fills the copies from the layer and then the form from the copies. Colour picks, the
 * shading box and the two sub-dialogs change the copies at once, while the other controls are read
 * by read_form() when the changes are applied. applyChanges() then runs in a fixed order: form to
 * copies, plot record to layer, contour entries to layer. Until then nothing chosen here reaches
 * the layer.
 */
#include "dialogs/layers2d/stationOptionDialog.h"

#include <QButtonGroup>
#include <QPushButton>

#include <algorithm>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/objectiveAnalysisDialog.h"
#include "layers/station/mGraphicLayerStation.h"
#include "ui_stationOptionDialog.h"

namespace {

const int kStationKind = 1;
const double kThresholdTolerance = 0.001;
const char* kFailedAnalysis =
    "The station values cannot be analysed with these settings: the layer keeps its previous "
    "isolines.";

}  // namespace

stationOptionDialog::stationOptionDialog(mGraphicLayerStation* layer_,
                                         obj_analysis_param* oaDefaults,
                                         isoline_analysis_param* iaDefaults, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::stationOptionDialog),
      layer(layer_),
      oa(*oaDefaults),
      ia(*iaDefaults) {
    ui->setupUi(this);
    // The button box reports Apply through neither accepted() nor rejected(), so the button gets
    // its own connection. The button exists only after setupUi().
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &stationOptionDialog::apply);
    // Each pair of radio buttons gets its own group, so that a choice in one pair cannot clear the
    // other. The dialog is the parent of both groups and deletes them.
    heightColorGroup = new QButtonGroup(this);
    heightColorGroup->addButton(ui->radioButton_heightSingleColor);
    heightColorGroup->addButton(ui->radioButton_heightMultiColor);
    thresholdGroup = new QButtonGroup(this);
    thresholdGroup->addButton(ui->radioButton_thresholdLargerthan);
    thresholdGroup->addButton(ui->radioButton_thresholdLess);
    // The copies must be filled before the two fill functions run, because these only move values
    // from the copies to the controls. The contour record chosen here is the fallback:
    // fill_contour_tab() replaces it when the layer's list has a kind-1 entry.
    plot = layer->param;
    if (const tagGraphicContourParam* existing = layer->get_contour_param(kStationKind))
        contour = *existing;
    else preset_new_entry_display();
    ui->tabWidget_optionCategary->setTabText(0, tr("Element Display"));
    fill_element_tab();
    ui->tabWidget_optionCategary->setTabText(1, tr("Contour"));
    fill_contour_tab();
    ui->tabWidget_optionCategary->setCurrentIndex(0);
}

stationOptionDialog::~stationOptionDialog() = default;

// Gives a layer without a kind-1 record a complete set of display values. The colour index has to
// be set before contour_raw_color() is called, since the colour is derived from this same record.
void stationOptionDialog::preset_new_entry_display() {
    contour.color_index = mGraphicLayerContour::_contour_color_index;  // read, not taken
    contour.color = contour_raw_color(contour);
    contour.line_color_scheme = 0;
    contour.line_width = 2;
    contour.line_style = 0;
    contour.shade_scheme = 0;
    contour.shade_vector = true;  // as the surface dialog presets it
    contour.shade_direct_color = false;
    contour.show_grid_value = false;
    contour.show_colorbar = true;
}

void stationOptionDialog::fill_element_tab() {
    // show_flags holds one bit per plotted part: 1 value, 2 id, 4 dot, 8 contour. A value of 5
    // checks the value and the dot boxes only. read_form() packs the same bits, so both places
    // must change together.
    ui->checkBox_showHeight->setChecked(plot.show_flags & 1);
    ui->radioButton_heightMultiColor->setChecked(plot.multi_color);
    ui->radioButton_heightSingleColor->setChecked(!plot.multi_color);
    ui->pushButton_heightColor->setEnabled(!plot.multi_color);
    buttonStyle.show(ui->pushButton_heightColor, plot.value_color, palette());
    ui->pushButton_heightColorbar->setFlat(true);
    ui->checkBox_showStationId->setChecked(plot.show_flags & 2);
    buttonStyle.show(ui->pushButton_stationIdColor, plot.id_color, palette());
    ui->checkBox_showStation->setChecked(plot.show_flags & 4);
    buttonStyle.show(ui->pushButton_stationColor, plot.dot_color, palette());
    ui->radioButton_thresholdLargerthan->setChecked(plot.threshold_mode);
    ui->radioButton_thresholdLess->setChecked(!plot.threshold_mode);
    show_number(ui->lineEdit_heightThreshold, plot.threshold, kThresholdTolerance);
    ui->checkBox_heightThreshold->setChecked(plot.threshold_filter);
    // setChecked() does not emit clicked(), so the slot is called by hand to bring the enabled
    // state of the threshold controls in line with the box.
    on_checkBox_heightThreshold_clicked();
    show_int(ui->lineEdit_decimalCount, plot.decimals);
}

void stationOptionDialog::fill_contour_tab() {
    // The whole list is copied, not just the kind-1 entry, because write_entries() hands the whole
    // list back.
    entries = layer->contours;
    // The kind-1 entry wherever it stands in the list: entries of other kinds keep their own.
    const mContourData* entry = dialog_entry(kStationKind);
    if (entry) {
        oa = entry->oa;
        ia = entry->ia;
        contour = entry->param;
    }
    // The box needs both an entry and bit 8. With the bit set but no entry it starts unchecked, so
    // a plain OK does not create a contour.
    ui->checkBox_showContour->setChecked(entry && (plot.show_flags & 8));
    show_oa_controls();
    show_display_controls();
}

void stationOptionDialog::show_oa_controls() {
    ui->comboBox_oaAlgorithm->setCurrentIndex(oa.algorithm);
    ui->comboBox_backgroundModel->setCurrentIndex(oa.background);
    ui->checkBox_smoothField->setChecked(oa.smoothing);
}

void stationOptionDialog::show_display_controls() {
    buttonStyle.show(ui->pushButton_lineColor, contour_raw_color(contour), palette());
    show_int(ui->lineEdit_lineWidth, contour.line_width);
    ui->comboBox_lineStyle->setCurrentIndex(contour.line_style);
    ui->checkBox_shadeIsoline->setChecked(ia.shade != 0);
    ui->checkBox_showGridValue->setChecked(contour.show_grid_value);
}

// Returns the first entry of the kind in the dialog's own list, or null. The pointer goes into a
// vector and is invalid after a push_back(), so use it at once and do not store it.
mContourData* stationOptionDialog::dialog_entry(int kind) {
    for (mContourData& e : entries)
        if (e.contour_kind == kind) return &e;
    return nullptr;
}

// Sets the button from the current state instead of toggling it, so clicking the chosen radio
// button again changes nothing.
void stationOptionDialog::on_radioButton_heightSingleColor_clicked() {
    ui->pushButton_heightColor->setEnabled(ui->radioButton_heightSingleColor->isChecked());
}

void stationOptionDialog::on_radioButton_heightMultiColor_clicked() {
    ui->pushButton_heightColor->setEnabled(!ui->radioButton_heightMultiColor->isChecked());
}

void stationOptionDialog::on_pushButton_heightColor_clicked() {
    unsigned int picked = 0;
    // The colour goes into the copy only when pick() reports a choice; otherwise the old one
    // stays.
    if (buttonStyle.pick(ui->pushButton_heightColor, palette(), picked)) plot.value_color = picked;
}

void stationOptionDialog::on_pushButton_stationIdColor_clicked() {
    unsigned int picked = 0;
    if (buttonStyle.pick(ui->pushButton_stationIdColor, palette(), picked)) plot.id_color = picked;
}

void stationOptionDialog::on_pushButton_stationColor_clicked() {
    unsigned int picked = 0;
    if (buttonStyle.pick(ui->pushButton_stationColor, palette(), picked)) plot.dot_color = picked;
}

void stationOptionDialog::on_checkBox_heightThreshold_clicked() {
    const bool on = ui->checkBox_heightThreshold->isChecked();
    ui->radioButton_thresholdLargerthan->setEnabled(on);
    ui->radioButton_thresholdLess->setEnabled(on);
    ui->lineEdit_heightThreshold->setEnabled(on);
}

void stationOptionDialog::on_pushButton_lineColor_clicked() {
    unsigned int picked = 0;
    if (!buttonStyle.pick(ui->pushButton_lineColor, palette(), picked)) return;
    contour.color = picked;
    // Colour and index change together: -1 replaces the index the record had, which no longer
    // belongs to the picked colour.
    contour.color_index = -1;
}

// The shade switch in the analysis record and the scheme in the display record are kept in step.
// Checking the box with scheme 5 leaves 5, with scheme 0 it gives 1. Unchecking sets 0, so
// checking it again gives 1, not the earlier 5.
void stationOptionDialog::on_checkBox_shadeIsoline_clicked() {
    if (ui->checkBox_shadeIsoline->isChecked()) {
        ia.shade = 1;
        if (contour.shade_scheme == 0) contour.shade_scheme = 1;  // Rainbow
    } else {
        ia.shade = 0;
        contour.shade_scheme = 0;
    }
}

// The sub-dialog edits oa through the pointer, so the visible choices are stored first. Without
// that it would start from old values, and show_oa_controls() would then overwrite what the user
// had just chosen.
void stationOptionDialog::on_pushButton_moreOaOptions_clicked() {
    oa.algorithm = ui->comboBox_oaAlgorithm->currentIndex();
    oa.background = ui->comboBox_backgroundModel->currentIndex();
    oa.smoothing = ui->checkBox_smoothField->isChecked();
    std::unique_ptr<objectiveAnalysisDialog> dialog(new objectiveAnalysisDialog(&oa, this));
    dialog->exec();
    dialog.reset();
    show_oa_controls();
}

void stationOptionDialog::on_pushButton_moreContourOptions_clicked() {
    // Same order as for the analysis options: form to copy, sub-dialog, copy to form. Line colour
    // and shading need no reading here, since their slots have already stored them.
    contour.line_width = read_int(ui->lineEdit_lineWidth);
    contour.line_style = ui->comboBox_lineStyle->currentIndex();
    contour.show_grid_value = ui->checkBox_showGridValue->isChecked();
    std::unique_ptr<contourDialog> dialog(new contourDialog(nullptr, &ia, &contour, this));
    dialog->exec();
    dialog.reset();  // one dialog per click, none left behind
    show_display_controls();
}

void stationOptionDialog::read_form() {
    // The flags are built from zero, so only these four bits can survive. Value and contour
    // checked give 1 + 8 = 9.
    unsigned int flags = 0;
    if (ui->checkBox_showHeight->isChecked()) flags |= 1;
    if (ui->checkBox_showStationId->isChecked()) flags |= 2;
    if (ui->checkBox_showStation->isChecked()) flags |= 4;
    if (ui->checkBox_showContour->isChecked()) flags |= 8;
    plot.show_flags = flags;
    plot.multi_color = ui->radioButton_heightMultiColor->isChecked();
    plot.threshold_filter = ui->checkBox_heightThreshold->isChecked();
    plot.threshold_mode = ui->radioButton_thresholdLargerthan->isChecked();
    plot.threshold = read_number(ui->lineEdit_heightThreshold);
    // A typed -3 is stored as 0.
    plot.decimals =
        std::max(0, read_int(ui->lineEdit_decimalCount));  // the label format needs >= 0
    oa.algorithm = ui->comboBox_oaAlgorithm->currentIndex();
    oa.background = ui->comboBox_backgroundModel->currentIndex();
    oa.smoothing = ui->checkBox_smoothField->isChecked();
    contour.line_width = read_int(ui->lineEdit_lineWidth);
    contour.line_style = ui->comboBox_lineStyle->currentIndex();
    contour.show_grid_value = ui->checkBox_showGridValue->isChecked();
}

// An existing entry is updated even when the contour box is unchecked, because hiding is the task
// of bit 8 in the plot record. A new entry is added only when the box is checked. It stays in the
// dialog's list, so the next Apply updates it and adds no second one.
bool stationOptionDialog::write_entries() {
    if (mContourData* entry = dialog_entry(kStationKind)) {
        entry->oa = oa;
        entry->ia = ia;
        entry->param = contour;
    } else if (ui->checkBox_showContour->isChecked()) {
        mContourData added;
        added.contour_kind = kStationKind;
        added.converter_kind = 1;
        added.contour = nullptr;
        added.param = contour;
        added.ia = ia;
        added.oa = oa;
        added.shown = 1;
        entries.push_back(added);
    }
    return write_contour_entries(*layer, entries, true);
}

bool stationOptionDialog::applyChanges() {
    read_form();
    // The plot record is written before the analysis is tried, so its settings take effect even
    // when this function returns false.
    layer->param = plot;
    if (write_entries()) return true;
    dialog_seams().message(QString::fromLatin1(kFailedAnalysis));
    return false;
}

void stationOptionDialog::apply() {
    // The result is ignored on purpose of repainting: the plot settings have reached the layer
    // either way.
    applyChanges();
    dialog_repaint();
}

void stationOptionDialog::accept() {
    // After a failure the dialog stays open with the form as it was, so the settings can be
    // changed and tried again.
    if (applyChanges()) QDialog::accept();
}
