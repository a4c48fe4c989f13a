/*
 * Turns the levels of one sounding station into rows of text for a table view. The constructor
 * builds the model and view; update() then looks up the diagram's current station by id and hands
 * each level to addModelItem, which formats one row. The widget only borrows the diagram pointer
 * and does not watch it for changes, so callers run update() after the station or its data change.
 * Setting another diagram empties the table until that call.
 */
#include "sounding/stratumDataWidget.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "analysis/tlogp_physics.h"
#include "sounding/mGraphicTlogp.h"

namespace {

// Compared with ==, so a gap must hold exactly this number and must reach cell_text unchanged.
const double kMissing = 9999;

// The order is tied to values[] in addModelItem: column 0 is the row label, and kHeaders[c + 1]
// titles values[c].
const char* const kHeaders[stratumDataWidget::kColumns] = {
    "Number",
    "Stratum",
    "T (Temperature)",
    "Td (Dewpoint Temperature)",
    "T-Td",
    "H (Height)",
    "Wind Direction",
    "Wind Velocity",
    "q (Specific Humidity)",
    "qs (Saturated Specific Humidity)",
    "RH (Relative Humidity)",
    "E (Watervapor Pressure)",
    "Condensation Function",
    "Theta (Potential Temperature)",
    "Theta_se (Pseudo-equivalent Potential Temperature)",
    "Theta_se_s (Saturated Pseudo-equivalent Potential Temperature)",
    "Tw (Wetbulb Temperature)",
    "Tt (Stationary Temperature)",
    "Ts (Wet-stationary Temperature)",
    "Tss (Saturated Stationary Temperature)",
    "Tv (Virtual Temperature)",
    "Theta_v (Virtual Potential Temperature)"};

// A missing value takes part in no arithmetic and shows as a blank cell.
double difference(double a, double b) { return a == kMissing || b == kMissing ? kMissing : a - b; }
// Without the guard a missing height would become 99990 and be printed as a real one.
double times10(double a) { return a == kMissing ? kMissing : a * 10; }

// Specific humidities (kept in kg/kg) read in g/kg with their unit; other values as numbers.
QString cell_text(double v, int column) {
    if (v == kMissing) return QString();
    // Table columns 8 and 9 are values[7] and values[8], q and qs; 0.01234 shows as "12.34 g/kg".
    if (column == 8 || column == 9) return QString::number(v * 1000, 'f', 2) + " g/kg";
    return QString::number(v, 'g', 6);
}

}  // namespace

// Alignment is answered here for every cell, so the items carry none of their own.
QVariant leftAlignItemModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft);
    return QStandardItemModel::data(index, role);
}

stratumDataWidget::stratumDataWidget(mGraphicTlogp* diagram, QWidget* parent)
    : QWidget(parent), diagram_(diagram) {
    setupUi();
}

void stratumDataWidget::setupUi() {
    view_ = new QTableView(this);
    model_ = new leftAlignItemModel(0, columnCount_, this);
    for (int c = 0; c < columnCount_; ++c)
        model_->setHeaderData(c, Qt::Horizontal, QObject::tr(kHeaders[c]), Qt::EditRole);
    view_->setModel(model_);
    for (int c = 0; c < columnCount_; ++c) {
        view_->setColumnWidth(c, 50);
        // Header sections are read through headerData(), which the data() override does not reach,
        // so their alignment is stored per column.
        model_->setHeaderData(c, Qt::Horizontal, int(Qt::AlignLeft), Qt::TextAlignmentRole);
    }
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
}

void stratumDataWidget::setTlogpGraphics(mGraphicTlogp* diagram) {
    diagram_ = diagram;
    // Removing rows keeps the column headers, which clear() would drop as well.
    model_->removeRows(0, model_->rowCount());
}

// A null layer gives a row of empty cells. The model owns the items once the row is appended.
void stratumDataWidget::addModelItem(const tag_physics_layer* l, const QString& label) {
    QList<QStandardItem*> row;
    row.append(new QStandardItem(l ? label : QString()));
    if (l) {
        const double values[] = {l->p,          l->t,        l->td,         difference(l->t, l->td),
                                 times10(l->z), l->wind_dir, l->wind_speed, l->q,
                                 l->qs,         l->rh,       l->e,          l->fc,
                                 l->theta,      l->theta_se, l->theta_se_s, l->tw,
                                 l->tt,         l->ts,       l->tss,        l->t_virtual,
                                 l->theta_v};
        // The label and these 21 values fill the 22 columns; a new column needs kColumns, kHeaders
        // and this array changed together.
        for (size_t c = 0; c < sizeof values / sizeof values[0]; ++c)
            row.append(new QStandardItem(cell_text(values[c], int(c) + 1)));
    } else {
        for (int c = 1; c < columnCount_; ++c) row.append(new QStandardItem(QString()));
    }
    model_->appendRow(row);
}

void stratumDataWidget::update() {
    // Cleared before the checks below, so a missing diagram or unknown station leaves an empty
    // table instead of old rows.
    if (model_->rowCount() > 0) model_->removeRows(0, model_->rowCount());
    if (!diagram_) return;
    const tag_physics_station* station = nullptr;
    for (const tag_physics_station& s : diagram_->physics)
        if (s.id == diagram_->current_station) {
            station = &s;
            break;
        }
    if (!station) return;
    // Bounded by both the stated count and the stored layers, so a count larger than the vector
    // cannot read past its end.
    for (int i = 0; i < station->layer_count && i < int(station->layers.size()); ++i)
        addModelItem(&station->layers[i], QString::number(i));
    addModelItem(nullptr, QString());
    // Parallel to labels below; the loop's 8 must match both arrays.
    const tag_physics_layer* special[] = {
        &station->lcl,     &station->ccl,       &station->lfc,       &station->el,
        &station->level_0, &station->level_m10, &station->level_m20, &station->level_m30};
    const char* const labels[] = {"LCL", "CCL", "LFC", "EL", "ZH", "-10H", "-20H", "-30H"};
    for (int k = 0; k < 8; ++k) addModelItem(special[k], labels[k]);
    view_->resizeColumnsToContents();
}
