/*
 * Runs a contour tab that shows one analysed element at a time while edits to several elements are
 * held back until they are applied. The settings of the shown element sit in oa, ia and display;
 * entries holds the working copies for all elements, and the contour mask belongs to the derived
 * dialog's record. Changing element files the shown settings into entries and loads the next ones.
 * Applying first stores the plot tab and the record, then files the shown element and compares the
 * entries with the layer. The derived class must build its form before calling startContourTab,
 * which finds the widgets by name.
 */
#include "dialogs/layers2d/observationOptionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <memory>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/contourEntries.h"
#include "dialogs/layers2d/objectiveAnalysisDialog.h"
#include "dialogs/layers2d/stationOptionDialog.h"
#include "layers/contour/mGraphicLayerContour.h"

namespace {

const char* kFailedAnalysis =
    "The observations cannot be analysed with these settings: the layer keeps its previous "
    "isolines.";

// The form belongs to the derived dialog, so widgets are looked up by object name and type.
// Renaming one there breaks the lookup here, which the assertion reports in debug builds only.
template <class T>
T* child(QObject* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}

}  // namespace

observationOptionDialog::observationOptionDialog(mGraphicLayerContour* layer,
                                                 const obj_analysis_param* oaDefaults,
                                                 const isoline_analysis_param* iaDefaults,
                                                 std::vector<tagAnalysedElement> elements,
                                                 const char* traceName_, QWidget* parent)
    : QDialog(parent),
      contourLayer(layer),
      table(std::move(elements)),
      traceName(traceName_),
      oaDefault(*oaDefaults),
      iaDefault(*iaDefaults) {
    // The display settings of an entry the dialog may add: the next automatic colour, read
    // and not taken.
    displayDefault.color_index = mGraphicLayerContour::_contour_color_index;
    // color_index is set beforehand because the colour is worked out from the record passed in.
    displayDefault.color = contour_raw_color(displayDefault);
    displayDefault.line_color_scheme = 0;
    displayDefault.line_width = 2;
    displayDefault.line_style = 0;
    displayDefault.shade_scheme = 0;
    displayDefault.shade_vector = true;
    displayDefault.shade_direct_color = false;
    displayDefault.show_grid_value = false;
    displayDefault.show_colorbar = true;
    display = displayDefault;
    oa = oaDefault;
}

observationOptionDialog::~observationOptionDialog() = default;

void observationOptionDialog::trace(const char* slot) const {
    if (!traceName) return;
    std::printf("%s::%s is called.\n", traceName, slot);
    std::fflush(stdout);
}

// Needs at least one table row, since the first one is the fallback. Until this runs elementCombo
// is null, which is how the element slot recognises signals sent while the form is still being
// built.
void observationOptionDialog::startContourTab() {
    elementCombo = child<QComboBox>(this, "comboBox_oaElement");
    showContour = child<QCheckBox>(this, "checkBox_showContour");
    algorithm = child<QComboBox>(this, "comboBox_oaAlgorithm");
    background = child<QComboBox>(this, "comboBox_backgroundModel");
    smoothField = child<QCheckBox>(this, "checkBox_smoothField");
    lineColor = child<QPushButton>(this, "pushButton_lineColor");
    lineWidth = child<QLineEdit>(this, "lineEdit_lineWidth");
    lineStyle = child<QComboBox>(this, "comboBox_lineStyle");
    shadeIsoline = child<QCheckBox>(this, "checkBox_shadeIsoline");
    showGridValue = child<QCheckBox>(this, "checkBox_showGridValue");
    connect(child<QDialogButtonBox>(this, "buttonBox")->button(QDialogButtonBox::Apply),
            &QPushButton::clicked, this, &observationOptionDialog::apply);

    entries = contourLayer->contours;
    current = 0;
    // The first entry's element; one of a kind outside the table opens on the first row.
    if (!entries.empty())
        for (size_t row = 0; row < table.size(); ++row)
            if (table[row].kind == entries.front().contour_kind) current = int(row);
    takeElementSettings(current);
    showCurrentElement();
}

// Expects the members to be loaded already by takeElementSettings. If the combo's slot did not
// stop here, it would read the old form contents back over them.
void observationOptionDialog::showCurrentElement() {
    elementCombo->setCurrentIndex(current);  // the change slot stops: the element is current
    oaDataExchange(true);
    contourDataExchange(true);
}

// Returns the first match or null. The pointer goes into entries, so it must not be kept across a
// push_back or a reassignment of that vector.
mContourData* observationOptionDialog::workingEntry(int kind) {
    for (mContourData& e : entries)
        if (e.contour_kind == kind) return &e;
    return nullptr;
}

// Loads the members only, apart from Show Contour; the caller fills the other widgets. setChecked
// emits no clicked signal, so loading an element does not alter the mask.
void observationOptionDialog::takeElementSettings(int element) {
    const tagAnalysedElement& row = table[element];
    if (const mContourData* entry = workingEntry(row.kind)) {
        oa = entry->oa;
        ia = entry->ia;
        display = entry->param;
        showContour->setChecked(contourMask() & row.bit);
    } else {
        oa = oaDefault;
        ia = iaDefault;
        display = displayDefault;
        showContour->setChecked(false);
    }
}

// Works on the element in current, with oa, ia and display already read from the form. An existing
// entry is updated even when Show Contour is unchecked, because hiding it is the mask's job.
void observationOptionDialog::keepCurrentSettings() {
    const int kind = table[current].kind;
    if (mContourData* entry = workingEntry(kind)) {
        entry->oa = oa;
        entry->ia = ia;
        entry->param = display;
    } else if (showContour->isChecked()) {
        // The new entry carries settings but no isolines. write_contour_entries finds no entry of
        // this kind in the layer and so has it analysed there.
        mContourData added;
        added.contour_kind = kind;
        added.converter_kind = 1;
        added.contour = nullptr;
        added.param = display;
        added.ia = ia;
        added.oa = oa;
        added.shown = 1;
        entries.push_back(added);
    }
}

// The grid limits and interval have no widgets on this tab, so reading the form leaves them in oa
// as they were; they change through the sub-dialog.
void observationOptionDialog::oaDataExchange(bool toForm) {
    if (toForm) {
        algorithm->setCurrentIndex(oa.algorithm);
        background->setCurrentIndex(oa.background);
        smoothField->setChecked(oa.smoothing);
    } else {
        oa.algorithm = algorithm->currentIndex();
        oa.background = background->currentIndex();
        oa.smoothing = smoothField->isChecked();
    }
}

// The line colour travels one way, to the button. Reading the form skips it because the colour
// slot writes display directly.
void observationOptionDialog::contourDataExchange(bool toForm) {
    if (toForm) {
        buttonStyle.show(lineColor, contour_raw_color(display), palette());
        show_int(lineWidth, display.line_width);
        lineStyle->setCurrentIndex(display.line_style);
        shadeIsoline->setChecked(ia.shade != 0);
        showGridValue->setChecked(display.show_grid_value);
        return;
    }
    display.line_width = read_int(lineWidth);
    display.line_style = lineStyle->currentIndex();
    // Keeps ia.shade and the scheme in step: shading always has a nonzero scheme, and no shading
    // has scheme 0. Scheme 5 survives while the box is checked; once it has been read unchecked,
    // checking it again starts from 1.
    if (shadeIsoline->isChecked()) {
        ia.shade = 1;
        if (display.shade_scheme == 0) display.shade_scheme = 1;  // Rainbow
    } else {
        ia.shade = 0;
        display.shade_scheme = 0;
    }
    display.show_grid_value = showGridValue->isChecked();
}

void observationOptionDialog::on_comboBox_oaElement_currentIndexChanged(int index) {
    trace("on_comboBox_oaElement_currentIndexChanged(int)");
    if (!elementCombo || index == current || index < 0 || index >= int(table.size())) return;
    // The form must be read and filed while current still names the old element. Moving current
    // first would store these edits under the new element's kind.
    oaDataExchange(false);
    contourDataExchange(false);
    keepCurrentSettings();
    current = index;
    takeElementSettings(current);
    oaDataExchange(true);
    contourDataExchange(true);
}

// Changes just this element's bit in the working record: mask 0101 with bit 0010 becomes 0111 when
// checked and 0101 again when unchecked. No entry is created yet; keepCurrentSettings does that
// later.
void observationOptionDialog::on_checkBox_showContour_clicked() {
    trace("on_checkBox_showContour_clicked()");
    if (showContour->isChecked()) contourMask() |= table[current].bit;
    else contourMask() &= ~table[current].bit;
}

// The choices in the form go to the sub-dialog first, so that it shows them and what it
// leaves replaces them.
void observationOptionDialog::on_pushButton_moreOaOptions_clicked() {
    trace("on_pushButton_moreOaOptions_clicked()");
    oaDataExchange(false);
    std::unique_ptr<objectiveAnalysisDialog> dialog(new objectiveAnalysisDialog(&oa, this));
    dialog->exec();
    dialog.reset();
    // After Cancel oa still holds what the form gave it, so refilling is harmless.
    oaDataExchange(true);
}

void observationOptionDialog::on_pushButton_moreContourOptions_clicked() {
    trace("on_pushButton_moreContourOptions_clicked()");
    contourDataExchange(false);
    // With a null grid the sub-dialog edits ia and display and recomputes nothing; the analysis
    // waits for applyChanges.
    std::unique_ptr<contourDialog> dialog(new contourDialog(nullptr, &ia, &display, this));
    dialog->exec();
    dialog.reset();
    // Also repaints the colour button, as the sub-dialog may have changed the line colour.
    contourDataExchange(true);
}

void observationOptionDialog::on_pushButton_lineColor_clicked() {
    trace("on_pushButton_lineColor_clicked()");
    unsigned int picked = 0;
    // When no colour is picked, both colour fields stay as they were, including an automatic
    // colour index.
    if (!buttonStyle.pick(lineColor, palette(), picked)) return;
    display.color = picked;
    display.color_index = -1;  // drawn in its own colour
}

bool observationOptionDialog::writeEntries() {
    // The flag is true because the entries come from station values, so a changed objective
    // analysis also calls for a new one.
    return write_contour_entries(*contourLayer, entries, true);
}

// The plot tab has to reach the working record before that record goes to the layer, and the shown
// element has to be filed before the entries are written, or its latest edits would be missing. A
// failed analysis does not undo the record or the styles already written.
bool observationOptionDialog::applyChanges() {
    storePlotTab();
    writeRecordToLayer();
    oaDataExchange(false);
    contourDataExchange(false);
    keepCurrentSettings();
    if (writeEntries()) return true;
    dialog_seams().message(QString::fromLatin1(kFailedAnalysis));
    return false;
}

// Reloads from the layer because the working copies can differ from it after a failure: a new
// entry that could not be analysed is still in entries but not in the layer. The element shown
// stays selected unless the layer has no entries, when the first row is used.
void observationOptionDialog::updateDerivedParameters() {
    entries = contourLayer->contours;
    if (entries.empty()) current = 0;
    takeElementSettings(current);
    showCurrentElement();
}

// The result is not needed here: a failure has already been reported, and the form is refreshed
// and the canvas repainted either way.
void observationOptionDialog::apply() {
    applyChanges();
    updateDerivedParameters();
    dialog_repaint();
}

void observationOptionDialog::accept() {
    if (applyChanges()) {
        QDialog::accept();
        return;
    }
    updateDerivedParameters();  // the form shows what the layer kept
}
