/*
 * Shows the computed indices of the diagram's current station as tables in a tool box. Static row
 * tables tie a label to a position in the station's index block, and pages() gathers them in tab
 * order. setupUi makes one view and one model per page in that same order, and update relies on it
 * to fill models_[k] from page k. The tables stay empty until update is called, and it must be
 * called again when the station or its values change.
 */
#include "sounding/PhysicsEstimationTable.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "analysis/tlogp_physics.h"
#include "sounding/mGraphicTlogp.h"

namespace {

// Rows are shown in the order written, whatever their position, so they can be rearranged freely.
// The position itself is used as an array index without a check and must lie inside the station's
// index block.
struct IndexRow {
    const char* label;
    int position;  // in the index block
    const char* description;
};

const IndexRow kTemperatureMoisture[] = {{"A", 0, "A index"},
                                         {"Tc", 1, "Convective temperature"},
                                         {"IQ", 2, "Specific humidity integration"},
                                         {"TT", 3, "Total index"}};

// Positions 16 and 17 are in none of the tables. The jump from 15 to 18 must stay, since closing
// it would put the values that follow under the wrong labels.
const IndexRow kStability[] = {{"SI", 5, "Showalter index"},
                               {"K", 6, "K index"},
                               {"mK", 7, "Mod K index"},
                               {"DCI", 8, "Mod convection index"},
                               {"LI", 4, "Lifted index"},
                               {"SLW", 9, "斯拉维指数"},
                               {"Wd_C", 10, "Stationary energy convective stability"},
                               {"Wd_D", 11, "Dry stationary stability"},
                               {"Wd_L", 12, "Stationary energy potential stability"},
                               {"Wd_P", 13, "Stationary energy geopotential stability"},
                               {"Wd_S", 14, "Stationary energy conditional stability"},
                               {"BLI", 15, "Best lifted index"},
                               {"Faust", 18, "Faust index"},
                               {"IC", 19, "Convective stability index"},
                               {"ICC", 20, "Barber convective stability index"},
                               {"ILC", 21, "Conditional convective stability index"},
                               {"JI", 22, "Jefferson index"},
                               {"TMJ", 23, "Mod Jefferson index"},
                               {"Teffer", 24, "Teffer index"},
                               {"ChTT", 25, "Charba total index"},
                               {"mKO", 26, "Second K index"},
                               {"Shr", 27, "Shear of Richardson number"},
                               {"Ls", 28, "Dry warm cover index"}};

const IndexRow kDynamic[] = {{"w_cape", 29, "Maximum rising velocity"},
                             {"w_cin", 30, "Maximum inhibitive rising velocity"},
                             {"Wm", 31, "Cloud maximum rising velocity"},
                             {"MDPI", 32, "下沉气流潜势指数"},
                             {"VV", 33, "Gale index"}};

const IndexRow kThermodynamic[] = {{"SSI", 35, "Storm strength index"},
                                   {"SWISS00", 36, "Swiss strom index 1"},
                                   {"SWISS12", 37, "Swiss strom index 2"},
                                   {"SWEAT", 34, "Strong weather threat"},
                                   {"TQG", 38, "通风管指数"},
                                   {"SRH", 39, "Storm relative helicity"},
                                   {"Dm", 40, "Diameter of maximum hail"}};

const IndexRow kEnergy[] = {{"CAPE", 42, "Convective available potential energy"},
                            {"CIN", 43, "Inhibitive available potential energy"},
                            {"GCAPE", 44, "Normalized available potential energy"},
                            {"EHI", 45, "Energy helicity index"},
                            {"BRN", 41, "Bold Richardson number"},
                            {"WCAPE", 46, "Pseudo convective available potential energy"}};

// Position 61 is left out here and in the other tables, hence the step from 60 to 62. The rows aa4
// and aa8 share a description and are told apart by their labels only.
const IndexRow kSpecialHeights[] = {
    {"Dc", 47, "Doswell云厚度"},
    {"aa4", 48, "参与对流的厚度"},
    {"aa8", 49, "参与对流的厚度"},
    {"ZH", 50, "Level of zero Celsius degree"},
    {"Zm20H", 51, "Level of -20 Celsius degree"},
    {"Zm30H", 52, "Level of -30 Celsius degree"},
    {"LCL_P", 53, "Lifting condensation level"},
    {"LCL_T", 54, "Temperature @LCL"},
    {"ELC_P", 55, "Equilibrium level"},
    {"ELC_T", 56, "Temperature @EL"},
    {"LFC_P", 57, "Level of free convection"},
    {"LFC_T", 58, "Temprature @ LFC"},
    {"CCL_P", 59, "Convective condensation level"},
    {"CCL_T", 60, "Temprature @CCL"},
    {"YDC_P", 62, "理论云顶高度"},
    {"YDC_T", 63, "理论云顶高度处的温度"},
    {"Wd_EL", 64, "不稳定能量区的宽度"},
    {"Ld_EL", 65, "不稳定能量区的长度"},
    {"Hd_020", 66, "混合相态层、BB增长层（0度层与-20度层的位势高度差）"},
    {"Hd_204", 67, "BB增长层（-20度层与-40度层的位势高度差）"}};

// Repeats positions that other pages also show, so a change to the index block has to be made here
// as well as there.
const IndexRow kCommon[] = {{"A", 0, "A index"},
                            {"K", 6, "K index"},
                            {"SI", 5, "Showalter index"},
                            {"CAPE", 42, "Convective available potential energy"},
                            {"w_cape", 29, "Maximum rising velocity"},
                            {"CIN", 43, "Inhibitive available potential energy"},
                            {"SSI", 35, "Storm strength index"},
                            {"TCL_P", 53, "Lifting condensation level"},
                            {"ELC_P", 55, "Equilibrium level"},
                            {"LFC_P", 57, "Level of free convective"},
                            {"ZH", 50, "Level of zero Celsius degree"}};

// Points at one of the static tables above without owning it; count is kept because the pointer no
// longer knows the array's length.
struct Page {
    const char* title;
    const IndexRow* rows;
    int count;
};

// N is deduced from the array, so a row added to a table is counted without further edits;
// kTemperatureMoisture gives 4.
template <int N>
Page page(const char* title, const IndexRow (&rows)[N]) {
    return {title, rows, N};
}

// Built at the first call and kept until the program ends, so references to it stay valid. A page
// added here gets its tab, view and model from setupUi.
const std::vector<Page>& pages() {
    static const std::vector<Page> all = {page("Temperature Moisture", kTemperatureMoisture),
                                          page("Stability", kStability),
                                          page("Dynamic", kDynamic),
                                          page("Thermodynamic", kThermodynamic),
                                          page("Energy", kEnergy),
                                          page("Special Heights", kSpecialHeights),
                                          page("Common", kCommon)};
    return all;
}

// Compared with ==, which works because a double holds 9999 exactly. A marker that had been scaled
// or converted on its way would show up as a number.
const double kMissingIndex = 9999;

}  // namespace

// diagram may be null: the pages are still built, and update leaves them empty.
PhysicsEstimationTable::PhysicsEstimationTable(mGraphicTlogp* diagram, QWidget* parent)
    : QToolBox(parent), diagram_(diagram) {
    setupUi();
}

// To be called once, since a second call would append another set of pages. The sheet belongs to
// the tool box, the view to the sheet and the model to the view, so Qt deletes them all with the
// tool box.
void PhysicsEstimationTable::setupUi() {
    setGeometry(0, 0, 180, 400);
    for (const Page& p : pages()) {
        QWidget* sheet = new QWidget(this);
        QTableView* view = new QTableView(sheet);
        QStandardItemModel* model = new QStandardItemModel(0, 3, view);
        model->setHorizontalHeaderLabels({tr("Name"), tr("Value"), tr("Description")});
        view->setModel(model);
        view->setColumnWidth(0, 40);
        view->setColumnWidth(1, 40);
        view->setColumnWidth(2, 120);
        QVBoxLayout* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        addItem(sheet, tr(p.title));
        // Both vectors grow together with the tabs; update uses one index for the page, its view
        // and its model.
        views_.push_back(view);
        models_.push_back(model);
    }
    setCurrentIndex(0);
}

// The model takes ownership of the three items. Their order must match the header labels set in
// setupUi.
void PhysicsEstimationTable::addModelItem(QStandardItemModel* model, const QString& name,
                                          const QString& value, const QString& description) {
    model->appendRow(
        {new QStandardItem(name), new QStandardItem(value), new QStandardItem(description)});
}

// Hides QWidget::update, which is not virtual: called on this class it refills the tables, while
// through a QWidget pointer it still only schedules a repaint.
void PhysicsEstimationTable::update() {
    // Emptied before the checks below, so that without a diagram or a matching station no values
    // of the previous station remain. removeRows keeps the header labels, which clear would drop.
    for (QStandardItemModel* model : models_) model->removeRows(0, model->rowCount());
    if (!diagram_) return;
    const tag_physics_station* station = nullptr;
    // The first station with the current id wins. The pointer goes into the diagram's own
    // container, so it is used only within this call.
    for (const tag_physics_station& s : diagram_->physics)
        if (s.id == diagram_->current_station) {
            station = &s;
            break;
        }
    if (!station) return;
    const std::vector<Page>& all = pages();
    for (size_t k = 0; k < all.size(); ++k) {
        for (int r = 0; r < all[k].count; ++r) {
            const IndexRow& row = all[k].rows[r];
            // The number is later written by QString's default format with six significant digits,
            // so 1234.567 appears as 1234.57.
            const double value = station->index.value[row.position];
            // A missing index is a blank cell, not the marker 9999.
            addModelItem(models_[k], tr(row.label),
                         value == kMissingIndex ? QString() : QString("%1").arg(value),
                         tr(row.description));
        }
        views_[k]->setModel(models_[k]);
        // Replaces the fixed widths from setupUi once there is content to measure; it runs after
        // the rows are in, as it sizes by what the cells hold.
        views_[k]->resizeColumnsToContents();
    }
}
