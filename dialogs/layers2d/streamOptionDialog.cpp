/*
 * Edits how a wind layer draws its wind and the contours of three derived elements, all on working
 * copies. The wind settings live in one record, but the contour controls are shared: oa, ia and
 * contour hold only the element shown at the moment, named by current. Switching the element
 * stores these three in the entry list and loads the next ones. applyChanges() writes the wind
 * first, then stores the shown element and passes the whole list to the layer.
 */
#include "dialogs/layers2d/streamOptionDialog.h"

#include <QPushButton>

#include <algorithm>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/contourEntries.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "ui_streamOptionDialog.h"

// The index is the combo row and the value of current. Kind and bit are separate numbers that must
// not be mixed up: 16 is the kind of Divergence but the bit of Isotachs. The kind finds an entry,
// the bit goes into wind.contour_selector.
const tagDerivedWindElement kDerivedWindElements[3] = {
    {"Vorticity", 17, 64}, {"Divergence", 16, 32}, {"Isotachs", 8, 16}};

namespace {

const double kThresholdTolerance = 0.001;
const char* kFailedContour =
    "The derived element cannot be contoured with these settings: the layer keeps its previous "
    "isolines.";

}  // namespace

streamOptionDialog::streamOptionDialog(mGraphicLayerStream* layer_, obj_analysis_param* oaDefaults_,
                                       isoline_analysis_param* iaDefaults_, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::streamOptionDialog),
      layer(layer_),
      oaDefaults(*oaDefaults_),
      iaDefaults(*iaDefaults_) {
    ui->setupUi(this);
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &streamOptionDialog::apply);
    wind = layer->param;
    // These defaults serve each element that has no entry yet. The index is set first because the
    // colour on the next line is derived from this record.
    contourDefaults.color_index = mGraphicLayerContour::_contour_color_index;  // read, not taken
    contourDefaults.color = contour_raw_color(contourDefaults);
    contourDefaults.line_color_scheme = 0;
    contourDefaults.line_width = 2;
    contourDefaults.line_style = 0;
    contourDefaults.shade_scheme = 0;
    contourDefaults.shade_vector = false;
    contourDefaults.shade_direct_color = false;
    contourDefaults.show_grid_value = false;
    contourDefaults.show_colorbar = true;
    streamlineDataExchange(true);
    entries = layer->contours;
    // Opens on the element of the layer's first entry, or on row 0 when there is none. A first
    // entry of kind 8 gives row 2.
    load_element(entries.empty() ? 0 : element_of_kind(entries.front().contour_kind));
    // load_element() has already set current, so the change slot finds index == current and
    // returns. Selecting the row first would make the slot read contour controls that are not
    // filled yet.
    ui->comboBox_derivedElement->setCurrentIndex(current);
    derivedElementDataExchange(true);
}

streamOptionDialog::~streamOptionDialog() = default;

// A kind outside the table falls back to 0, so the result can be used as a table index without a
// check.
int streamOptionDialog::element_of_kind(int kind) const {
    for (int i = 0; i < 3; ++i)
        if (kDerivedWindElements[i].kind == kind) return i;
    return 0;
}

mContourData* streamOptionDialog::dialog_entry(int kind) {
    for (mContourData& e : entries)
        if (e.contour_kind == kind) return &e;
    return nullptr;
}

void streamOptionDialog::streamlineDataExchange(bool toForm) {
    if (toForm) {
        ui->comboBox_graphicsType->setCurrentIndex(wind.graphics_type);
        buttonStyle.show(ui->pushButton_streamlineColor, wind.color, palette());
        show_int(ui->lineEdit_streamlineWidth, wind.line_width);
        ui->comboBox_streamlineStyle->setCurrentIndex(wind.line_style);
        // density counts from 1 and the combo rows from 0: density 3 shows row 2, and reading row
        // 2 gives 3 again.
        ui->comboBox_streamlineDensity->setCurrentIndex(wind.density - 1);
        show_number(ui->lineEdit_windVelocityThreshold, wind.velocity_threshold,
                    kThresholdTolerance);
        show_int(ui->lineEdit_skipGridCount, wind.skip);
        return;
    }
    wind.graphics_type = ui->comboBox_graphicsType->currentIndex();
    // Stored as the layer draws them: no negative width, a skip of one grid step at least.
    wind.line_width = std::max(0, read_int(ui->lineEdit_streamlineWidth));
    wind.line_style = ui->comboBox_streamlineStyle->currentIndex();
    wind.density = ui->comboBox_streamlineDensity->currentIndex() + 1;
    wind.velocity_threshold = read_number(ui->lineEdit_windVelocityThreshold);
    wind.skip = std::max(1, read_int(ui->lineEdit_skipGridCount));
}

void streamOptionDialog::derivedElementDataExchange(bool toForm) {
    if (toForm) {
        buttonStyle.show(ui->pushButton_lineColor, contour_raw_color(contour), palette());
        show_int(ui->lineEdit_lineWidth, contour.line_width);
        ui->comboBox_lineStyle->setCurrentIndex(contour.line_style);
        ui->checkBox_shadeIsoline->setChecked(ia.shade != 0);
        ui->checkBox_showGridValue->setChecked(contour.show_grid_value);
        return;
    }
    // Must run before oa, ia and contour are stored or replaced, since edits of width, style,
    // shading and grid values stay in the controls until then.
    contour.line_width = read_int(ui->lineEdit_lineWidth);
    contour.line_style = ui->comboBox_lineStyle->currentIndex();
    if (ui->checkBox_shadeIsoline->isChecked()) {
        ia.shade = 1;
        // A scheme already chosen is kept, so only 0 turns into 1. The other branch clears both
        // values, which keeps the switch and the scheme in step.
        if (contour.shade_scheme == 0) contour.shade_scheme = 1;  // Rainbow
    } else {
        ia.shade = 0;
        contour.shade_scheme = 0;
    }
    contour.show_grid_value = ui->checkBox_showGridValue->isChecked();
}

// The element's entry settings, or the defaults when the dialog's list has none of its kind.
void streamOptionDialog::load_element(int element) {
    // Overwrites oa, ia and contour, so edits that should last have to be stored before this call.
    // The form itself is not refreshed apart from the contour box; callers follow with
    // derivedElementDataExchange(true).
    current = element;
    const tagDerivedWindElement& e = kDerivedWindElements[element];
    if (const mContourData* entry = dialog_entry(e.kind)) {
        oa = entry->oa;
        ia = entry->ia;
        contour = entry->param;
        // Visibility comes from the wind record, not from the entry. setChecked() emits no
        // clicked(), so loading an element leaves the mask alone.
        ui->checkBox_showContour->setChecked((wind.contour_selector & e.bit) != 0);
    } else {
        oa = oaDefaults;
        ia = iaDefaults;
        contour = contourDefaults;
        ui->checkBox_showContour->setChecked(false);
    }
}

// Saves the shown element under the kind of current, so it must run before current changes.
// Without an entry and with the contour box unchecked, nothing is stored and the edits are dropped
// at the next load.
void streamOptionDialog::store_element() {
    const int kind = kDerivedWindElements[current].kind;
    if (mContourData* entry = dialog_entry(kind)) {
        entry->oa = oa;
        entry->ia = ia;
        entry->param = contour;
    } else if (ui->checkBox_showContour->isChecked()) {
        mContourData added;
        added.contour_kind = kind;
        added.converter_kind = 1;
        added.contour = nullptr;
        added.param = contour;
        added.ia = ia;
        added.oa = oa;
        added.shown = 1;
        entries.push_back(added);
    }
}

void streamOptionDialog::on_pushButton_streamlineColor_clicked() {
    unsigned int picked = 0;
    if (!buttonStyle.pick(ui->pushButton_streamlineColor, palette(), picked)) return;
    wind.color = picked;
    wind.color_index = -1;
}

void streamOptionDialog::on_comboBox_derivedElement_currentIndexChanged(int index) {
    // Leaves out a combo without selection (-1) and a row that is already loaded, which also
    // covers rows set from code.
    if (index == current || index < 0 || index > 2) return;
    // The order matters: the form is read and stored while current still names the old element,
    // and only then is the new one loaded and shown.
    derivedElementDataExchange(false);
    store_element();
    load_element(index);
    derivedElementDataExchange(true);
}

void streamOptionDialog::on_checkBox_showContour_clicked() {
    // Changes only the bit of the shown element. With a mask of 80 (64 + 16), checking Divergence
    // gives 112 and unchecking it gives 80 again.
    const unsigned int bit = kDerivedWindElements[current].bit;
    if (ui->checkBox_showContour->isChecked()) wind.contour_selector |= bit;
    else wind.contour_selector &= ~bit;
}

void streamOptionDialog::on_pushButton_lineColor_clicked() {
    unsigned int picked = 0;
    if (!buttonStyle.pick(ui->pushButton_lineColor, palette(), picked)) return;
    contour.color = picked;
    contour.color_index = -1;
}

void streamOptionDialog::on_pushButton_moreContourOptions_clicked() {
    // The sub-dialog edits ia and contour directly, so the form is read before it opens and filled
    // again after it closes.
    derivedElementDataExchange(false);
    std::unique_ptr<contourDialog> dialog(new contourDialog(nullptr, &ia, &contour, this));
    dialog->exec();
    dialog.reset();  // one dialog per click, none left behind
    derivedElementDataExchange(true);
}

// Each entry of the dialog's list against the layer's first entry of its kind.
bool streamOptionDialog::write_entries() { return write_contour_entries(*layer, entries, false); }

bool streamOptionDialog::applyChanges() {
    streamlineDataExchange(false);
    // Both comparisons need the layer's old values, so they come before set_param(). An unchanged
    // density skips the costly retracing.
    if (wind.density != layer->param.density) layer->ComputeStreamline(wind.density);
    if (wind.skip != layer->param.skip) layer->skip_typed = true;
    layer->set_param(wind);
    derivedElementDataExchange(false);
    // Only the shown element is still unsaved; the others were stored when the combo left them.
    store_element();
    if (write_entries()) return true;
    dialog_seams().message(QString::fromLatin1(kFailedContour));
    return false;
}

// Takes the entries back from the layer after Apply, so that the contour controls show what the
// layer now holds, also after a failure.
void streamOptionDialog::updateDerivedParameters() {
    entries = layer->contours;
    load_element(entries.empty() ? 0 : current);
    // With no entries the combo returns to row 0. Blocking its signals keeps the change slot from
    // running meanwhile.
    const QSignalBlocker quiet(ui->comboBox_derivedElement);
    ui->comboBox_derivedElement->setCurrentIndex(current);
    derivedElementDataExchange(true);
}

void streamOptionDialog::apply() {
    applyChanges();
    updateDerivedParameters();
    // The hook may be unset, so it is tested before the call.
    if (dialog_shell().follow_particle_layers) dialog_shell().follow_particle_layers();
    dialog_repaint();
}

void streamOptionDialog::accept() {
    // On failure the dialog stays open and keeps the edits.
    if (applyChanges()) QDialog::accept();
}
