/*
 * Edits the isoline settings and the line style on the copies ia and contour, and passes them on
 * only when the whole form is valid. Clicks on the format, shading and colour controls change the
 * copies at once; read_form collects the numbers and the other choices on Apply or OK.
 * applyChanges then commits them, has the grid compute new isolines if the analysis settings
 * changed, and puts the old settings back when that fails. Without a grid it only fills the
 * caller's two blocks.
 */
#include "dialogs/layers2d/contourDialog.h"

#include <QPushButton>

#include <cmath>
#include <cstdio>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/formFit.h"
#include "dialogs/layers2d/ColorRampDelegate.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "ui_contourDialog.h"

namespace {

const double kRangeTolerance = 1e-6;
const double kLevelTolerance = 1e-9;
const char* kInvalidLevels = "Warning: Invalid input isoline values";
const char* kInvalidRange = "Invalid input values for geographic range";
const char* kFailedAnalysis =
    "The isolines cannot be computed with these settings: the layer keeps its previous ones.";

void say(const char* text) { dialog_seams().message(QString::fromLatin1(text)); }

// A range whose interval leads from its start to its end, in finite numbers.
bool valid_range(const isoline_analysis_param& p) {
    // Infinity would pass the sign test below: from 0 in steps of 1 to infinity has no last level.
    if (!std::isfinite(p.level_begin) || !std::isfinite(p.level_step) ||
        !std::isfinite(p.level_end))
        return false;
    // From 10 to 0 in steps of -2 gives -10 * -2 = 20 and passes; a step of 2 gives -20 and fails.
    // Equal ends pass with any step but 0.
    return p.level_step != 0 && (p.level_end - p.level_begin) * p.level_step >= 0;
}

// A box running west to east and, on a grid, in the order of its rows.
bool valid_box(const isoline_analysis_param& p, const mGraphicLayerGrid* grid) {
    // Negated so that NaN, which fails this comparison, is refused too.
    if (!(p.lon_start <= p.lon_end)) return false;
    if (!grid) return !std::isnan(p.lat_start) && !std::isnan(p.lat_end);
    // Rows with a negative step run north to south, so 60 to 20 is valid as -60 <= -20 and 20 to
    // 60 is not.
    const double s = grid->grid.lat_step < 0 ? -1 : 1;
    return s * p.lat_start <= s * p.lat_end;
}

int first_kind(const mGraphicLayerGrid* grid) {
    return grid->contours.empty() ? 1 : grid->contours.front().contour_kind;
}

}  // namespace

bool parse_isoline_levels(const QByteArray& text, std::vector<double>& levels) {
    if (text.isEmpty()) return false;
    std::vector<double> parsed;
    for (const QByteArray& token : text.split(',')) {
        float value = 0;
        // An empty item, as in "1,,2" or after a last comma, fails the list; text behind a number
        // is ignored. Parsing into a local vector leaves levels untouched on failure.
        if (std::sscanf(token.constData(), "%f", &value) != 1) return false;
        parsed.push_back(value);
    }
    levels = parsed;
    return true;
}

contourDialog::contourDialog(mGraphicLayerGrid* grid_, isoline_analysis_param* ia_,
                             tagGraphicContourParam* contour_, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::contourOptionsDialog),
      grid(grid_),
      ia(*ia_),
      iaTarget(ia_),
      contour(*contour_),
      contourTarget(contour_) {
    ui->setupUi(this);
    fit_form_to_texts(this);
    QPushButton* applyButton = ui->buttonBox->button(QDialogButtonBox::Apply);
    if (grid) connect(applyButton, &QPushButton::clicked, this, &contourDialog::apply);
    else applyButton->setEnabled(false);
    schemeDelegate = new ColorRampContour(this);
    ui->comboBox_shadeScheme->setItemDelegate(schemeDelegate);
    fill_form();
}

contourDialog::~contourDialog() = default;

void contourDialog::fill_form() {
    show_number(ui->lineEdit_lonStart, ia.lon_start, kRangeTolerance);
    show_number(ui->lineEdit_lonEnd, ia.lon_end, kRangeTolerance);
    show_number(ui->lineEdit_latStart, ia.lat_start, kRangeTolerance);
    show_number(ui->lineEdit_latEnd, ia.lat_end, kRangeTolerance);
    ui->radioButton_tripletFormat->setChecked(ia.by_range);
    ui->radioButton_discreteFormat->setChecked(!ia.by_range);
    // Only the edits of the active format are filled, and read_form reads only those.
    if (ia.by_range) {
        show_number(ui->lineEdit_isolineStart, ia.level_begin, kLevelTolerance);
        show_number(ui->lineEdit_isolineInterval, ia.level_step, kLevelTolerance);
        show_number(ui->lineEdit_isolineEnd, ia.level_end, kLevelTolerance);
    } else {
        QStringList values;
        for (double level : ia.levels) values << number_text(level, kLevelTolerance);
        ui->lineEdit_isolineValues->setText(values.join(','));
    }
    // setChecked does not emit clicked, so the format slots do not run here and the edits are
    // enabled by hand.
    set_triplet_format(ia.by_range);
    ui->checkBox_shadeIsoline->setChecked(ia.shade != 0);
    ui->comboBox_smoothMethod->setCurrentIndex(ia.smooth_method);
    buttonStyle.show(ui->pushButton_lineColor, contour.color, palette());
    show_int(ui->lineEdit_lineWidth, contour.line_width);
    ui->comboBox_lineStyle->setCurrentIndex(contour.line_style);
    ui->checkBox_showGridValue->setChecked(contour.show_grid_value);
    ui->comboBox_shadeScheme->setCurrentIndex(contour.shade_scheme);
    ui->radioButton_shadeVector->setChecked(contour.shade_vector);
    ui->radioButton_shadeRaster->setChecked(!contour.shade_vector);
}

void contourDialog::set_triplet_format(bool triplet) {
    ui->lineEdit_isolineStart->setEnabled(triplet);
    ui->lineEdit_isolineInterval->setEnabled(triplet);
    ui->lineEdit_isolineEnd->setEnabled(triplet);
    ui->lineEdit_isolineValues->setEnabled(!triplet);
}

void contourDialog::on_radioButton_tripletFormat_clicked() {
    ia.by_range = true;
    set_triplet_format(true);
}

void contourDialog::on_radioButton_discreteFormat_clicked() {
    ia.by_range = false;
    set_triplet_format(false);
}

void contourDialog::on_checkBox_shadeIsoline_clicked() {
    if (ui->checkBox_shadeIsoline->isChecked()) {
        ia.shade = 1;
        // Switching shading on needs a real scheme, so 0 becomes 1. Switching it off forgets the
        // choice: scheme 5 comes back as 1.
        if (contour.shade_scheme == 0) contour.shade_scheme = 1;
    } else {
        ia.shade = 0;
        contour.shade_scheme = 0;
    }
    ui->comboBox_shadeScheme->setCurrentIndex(contour.shade_scheme);
}

// Also runs when code changes the index, as the check box slot and fill_form do. It does not loop,
// since setChecked emits no clicked signal.
void contourDialog::on_comboBox_shadeScheme_currentIndexChanged(int index) {
    contour.shade_scheme = index;
    ui->checkBox_shadeIsoline->setChecked(index != 0);
    ia.shade = index != 0 ? 1 : 0;
}

void contourDialog::on_pushButton_lineColor_clicked() {
    unsigned int picked = 0;
    if (!buttonStyle.pick(ui->pushButton_lineColor, palette(), picked)) return;
    contour.color = picked;
    contour.color_index = -1;
}

// next and shown come in as copies of the current settings, so the values of the inactive format
// survive. On false they may be half filled, and applyChanges drops them.
bool contourDialog::read_form(isoline_analysis_param& next, tagGraphicContourParam& shown) const {
    next.lon_start = read_number(ui->lineEdit_lonStart);
    next.lon_end = read_number(ui->lineEdit_lonEnd);
    next.lat_start = read_number(ui->lineEdit_latStart);
    next.lat_end = read_number(ui->lineEdit_latEnd);
    if (ui->radioButton_tripletFormat->isChecked()) {
        next.by_range = true;
        next.level_begin = read_number(ui->lineEdit_isolineStart);
        next.level_step = read_number(ui->lineEdit_isolineInterval);
        next.level_end = read_number(ui->lineEdit_isolineEnd);
    } else {
        next.by_range = false;
        if (!parse_isoline_levels(ui->lineEdit_isolineValues->text().toLocal8Bit(), next.levels)) {
            say(kInvalidLevels);
            return false;
        }
    }
    if (!valid_box(next, grid)) {
        say(kInvalidRange);
        return false;
    }
    if (next.by_range && !valid_range(next)) {
        say(kInvalidLevels);
        return false;
    }
    next.smooth_method = ui->comboBox_smoothMethod->currentIndex();
    shown.line_width = read_int(ui->lineEdit_lineWidth);
    shown.line_style = ui->comboBox_lineStyle->currentIndex();
    shown.show_grid_value = ui->checkBox_showGridValue->isChecked();
    next.vector_shade = shown.shade_vector = ui->radioButton_shadeVector->isChecked();
    return true;
}

// Expects a grid and *iaTarget already set to the new settings. On failure ia keeps the typed
// ones, so a further Apply sees a difference and tries again.
bool contourDialog::recompute(const isoline_analysis_param& previous) {
    const int kind = first_kind(grid);
    const obj_analysis_param* oa = grid->get_oa_param(kind);
    const obj_analysis_param none = {0, 0, 0, 0, 0, 0, 0, false};
    if (grid->ComputeIsoline(kind, oa ? *oa : none, ia)) return true;
    *iaTarget = previous;  // the entry keeps the settings of the drawing it still shows
    say(kFailedAnalysis);
    return false;
}

bool contourDialog::applyChanges() {
    isoline_analysis_param next = ia;
    tagGraphicContourParam shown = contour;
    if (!read_form(next, shown)) return false;
    ia = next;
    contour = shown;
    // When only the line colour, width or style changed, no isolines are computed.
    if (!(*iaTarget == ia)) {
        const isoline_analysis_param previous = *iaTarget;
        *iaTarget = ia;
        if (grid && !recompute(previous)) return false;
    }
    // A failed computation does not get here, so the line style is not applied either. With a grid
    // it goes to the first contour kind, not to contourTarget.
    if (grid) grid->set_contour_param(first_kind(grid), contour);
    else *contourTarget = contour;
    return true;
}

void contourDialog::apply() {
    if (applyChanges()) dialog_repaint();
}

void contourDialog::accept() {
    // The dialog stays open after a refused form or a failed computation, so the input can be
    // corrected.
    if (applyChanges()) QDialog::accept();
}
