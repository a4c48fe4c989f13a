// The widgets of the options pane's diagram page: the element tree above a stack of property
// pages whose controls sit at fixed positions.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "sounding/TlogpOptionsWidget.h"

namespace {

// Builds the diagram page from tables of names and rectangles, then finishes it in passes that
// find the widgets again. Each row goes through place, which creates one named child of a page;
// the names or their endings later decide which texts, combo items and width rules a widget gets.
// setupUi runs the passes in a fixed order: widgets first, then texts, then the font fitting that
// measures those texts. The property pages, the tree items and kTreeTexts share one order of eight
// elements, so a new element needs an entry at the same position in each.
struct Placed {
    const char* name;
    int x, y, w, h;
};

// Creates one control as a child of the page, which therefore deletes it. The geometry is absolute
// and no layout manages it, so a longer text or larger font does not move its neighbours;
// fitTextsToTheirBoxes makes up for that afterwards. The object name is the key by which
// retranslateUi finds the widget.
template <class T>
T* place(QWidget* page, const Placed& p) {
    T* widget = new T(page);
    widget->setObjectName(p.name);
    widget->setGeometry(p.x, p.y, p.w, p.h);
    return widget;
}

// Appends a page, so its index in the stack is the number of pages added before it. The order of
// the calls in setupDiagramPage thus fixes the indices, from 0 for the coordinates to 7 for the
// special height.
QWidget* newPage(QStackedWidget* stack, const char* name) {
    QWidget* page = new QWidget(stack);
    page->setObjectName(name);
    stack->addWidget(page);
    return page;
}

// A page of one line element: title, then colour, width and style rows.
struct LinePage {
    // Object name of the page itself; the rows below it name the controls.
    const char* page;
    Placed title, colorLabel, colorButton, widthLabel, widthCombo, styleLabel, styleCombo;
};

// The order of the entries is the order of the pages: they follow the coordinate and the two
// adiabat pages, so they take indices 3, 4 and 5, matching Specific Humidity, Status and Stratum
// in kTreeTexts.
const LinePage kLinePages[] = {
    {"propertyIsoSpecHumid",
     {"label_specificHumidityOptions", 10, 30, 131, 16},
     {"label_isoSpechumidLineColor", 10, 60, 61, 20},
     {"pushButton_isoSpechumidLineColor", 80, 60, 51, 23},
     {"label_isoSpechumidLineWidth", 10, 100, 61, 16},
     {"comboBox_isoSpechumidLineWidth", 80, 100, 61, 22},
     {"label_isoSpechumidLineStyle", 10, 140, 61, 16},
     {"comboBox_isoSpechumidLineStyle", 80, 140, 61, 22}},
    {"propertyStatus",
     {"label_statusOptions", 10, 20, 111, 16},
     {"label_statusLineColor", 9, 60, 61, 20},
     {"pushButton_statusLineColor", 79, 60, 51, 23},
     {"label_statusLineWidth", 9, 100, 61, 16},
     {"comboBox_statusLineWidth", 79, 100, 61, 22},
     {"label_statusLineStyle", 9, 140, 61, 16},
     {"comboBox_statusLineStyle", 79, 140, 61, 22}},
    {"propertyStratum",
     {"label_stratumOptions", 9, 27, 111, 16},
     {"label_stratumLineColor", 8, 60, 61, 20},
     {"pushButton_stratumLineColor", 78, 60, 51, 23},
     {"label_stratumLineWidth", 8, 107, 61, 16},
     {"comboBox_stratumLineWidth", 78, 107, 61, 22},
     {"label_stratumLineStyle", 8, 147, 61, 16},
     {"comboBox_stratumLineStyle", 78, 147, 61, 22}},
};

// Labels and combos are created empty here. Their contents come later, the texts from
// retranslateUi and the combo items from setupDiagramPage, both by object name.
void buildLinePage(QWidget* page, const LinePage& p) {
    place<QLabel>(page, p.title);
    place<QLabel>(page, p.colorLabel);
    place<QPushButton>(page, p.colorButton);
    place<QLabel>(page, p.widthLabel);
    place<QComboBox>(page, p.widthCombo);
    place<QLabel>(page, p.styleLabel);
    place<QComboBox>(page, p.styleCombo);
}

// Adiabat pages also have an increment row (not used: greyed).
void buildAdiabatPage(QWidget* page, const Placed (&rows)[9]) {
    // The rows are read by position: title, increment label and edit, colour label and button,
    // width label and combo, style label and combo. The reference to an array of nine makes the
    // compiler reject a table of another length, but not one with its rows swapped.
    place<QLabel>(page, rows[0]);
    place<QLabel>(page, rows[1]);
    QLineEdit* increment = place<QLineEdit>(page, rows[2]);
    increment->setEnabled(false);
    increment->setToolTip(
        QCoreApplication::translate("tlogpOptionsWidget", "The line spacing is fixed"));
    place<QLabel>(page, rows[3]);
    place<QPushButton>(page, rows[4]);
    place<QLabel>(page, rows[5]);
    place<QComboBox>(page, rows[6]);
    place<QLabel>(page, rows[7]);
    place<QComboBox>(page, rows[8]);
}

// Row 2 must be the increment edit and rows 6 and 8 the combos, because buildAdiabatPage picks the
// widget class from the position and not from the name.
const Placed kDryAdiabat[9] = {{"label_dryAdiabatOptions", 10, 23, 121, 20},
                               {"label_dryAdiabatIncrement", 10, 60, 61, 20},
                               {"lineEdit_dryadiabatIncrement", 70, 60, 51, 20},
                               {"label_dryadiabatLineColor", 3, 100, 61, 16},
                               {"pushButton_dryadiabatLineColor", 70, 100, 51, 23},
                               {"label_dryadiabatLineWidth", 3, 140, 61, 16},
                               {"comboBox_dryadiabatLineWidth", 70, 140, 61, 22},
                               {"label_dryadiabatLineStyle", 3, 180, 61, 16},
                               {"comboBox_dryadiabatLineStyle", 70, 180, 61, 22}};

// label_wetyadiabatLineStyle is spelled the same way in kTexts, which finds the label by that
// name. Changing one of the two alone would leave the label without text.
const Placed kWetAdiabat[9] = {{"label_wetAdiabatOptions", 10, 30, 121, 16},
                               {"label_wetadiabatIncrement", 10, 60, 61, 20},
                               {"lineEdit_wetadiabatIncrement", 70, 60, 51, 20},
                               {"label_wetadiabatLineColor", 10, 100, 71, 16},
                               {"pushButton_wetadiabatLineColor", 80, 100, 51, 23},
                               {"label_wetadiabatLineWidth", 10, 140, 71, 16},
                               {"comboBox_wetadiabatLineWidth", 80, 140, 61, 22},
                               {"label_wetyadiabatLineStyle", 10, 180, 71, 16},
                               {"comboBox_wetadiabatLineStyle", 80, 180, 61, 22}};

// Each axis is one row of minimum edit, colon label and maximum edit. The edits stay empty here,
// since this function only places them.
void buildCoordinatePage(QWidget* page) {
    place<QLabel>(page, {"label_coordBkgColor", 0, 30, 71, 20});
    place<QPushButton>(page, {"pushButton_coordBkgColor", 90, 30, 40, 23});
    place<QLabel>(page, {"label_coordForeColor", 0, 60, 91, 16});
    place<QPushButton>(page, {"pushButton_coordForeColor", 90, 60, 40, 23});
    place<QLabel>(page, {"label_abscissa", 0, 100, 54, 13});
    place<QLineEdit>(page, {"lineEdit_coordXMin", 60, 100, 41, 20});
    place<QLabel>(page, {"label_colon1", 100, 100, 10, 20});
    place<QLineEdit>(page, {"lineEdit_coordXMax", 109, 100, 41, 20});
    place<QLabel>(page, {"label_ordinate", 0, 130, 54, 13});
    place<QLineEdit>(page, {"lineEdit_coordYMin", 60, 130, 41, 20});
    place<QLabel>(page, {"label_colon2", 99, 130, 10, 20});
    place<QLineEdit>(page, {"lineEdit_coordYMax", 109, 130, 41, 20});
    place<QCheckBox>(page, {"checkBox_coordSkewAbscissa", 10, 160, 111, 17});
    place<QCheckBox>(page, {"checkBox_coordFoldOrdinate", 10, 190, 111, 17});
    place<QCheckBox>(page, {"checkBox_coordShowGrid", 10, 220, 111, 17});
}

void buildWindPage(QWidget* page) {
    place<QLabel>(page, {"label_windOptions", 12, 27, 111, 16});
    place<QLabel>(page, {"label_windColor", 11, 60, 61, 20});
    place<QPushButton>(page, {"pushButton_windColor", 81, 60, 51, 23});
    // The box is shown but cannot be operated; the tooltip tells the user why. Its caption still
    // comes from kTexts, so it takes part in the font fitting like the other check boxes.
    QCheckBox* outside = place<QCheckBox>(page, {"checkBox_showOutsideDiagram", 10, 100, 121, 17});
    outside->setEnabled(false);
    outside->setToolTip(
        QCoreApplication::translate("tlogpOptionsWidget", "Winds are drawn inside the diagram"));
}

// Texts set by retranslateUi, by object name.
const char* const kTexts[][2] = {
    {"label_coordBkgColor", "Bkg Color"},
    {"label_coordForeColor", "Foreground Color"},
    {"label_abscissa", "Abscissa"},
    {"label_colon1", ":"},
    {"label_ordinate", "Ordinate"},
    {"label_colon2", ":"},
    {"checkBox_coordSkewAbscissa", "Skew Abscissa"},
    {"checkBox_coordFoldOrdinate", "Fold Ordinate"},
    {"checkBox_coordShowGrid", "Show Grid"},
    {"label_dryAdiabatOptions", "Dry Adiabat Options"},
    {"label_dryAdiabatIncrement", "Increment"},
    {"label_dryadiabatLineColor", "Line Color"},
    {"label_dryadiabatLineWidth", "Line Width"},
    {"label_dryadiabatLineStyle", "Line Style"},
    {"label_wetAdiabatOptions", "Wet Adiabat Options"},
    {"label_wetadiabatIncrement", "Increment"},
    {"label_wetadiabatLineColor", "Line Color"},
    {"label_wetadiabatLineWidth", "Line Width"},
    {"label_wetyadiabatLineStyle", "Line Style"},
    {"label_specificHumidityOptions", "Specific Humidity Options"},
    {"label_isoSpechumidLineColor", "Line Color"},
    {"label_isoSpechumidLineWidth", "Line Width"},
    {"label_isoSpechumidLineStyle", "Line Style"},
    {"label_statusOptions", "Status Options"},
    {"label_statusLineColor", "Line Color"},
    {"label_statusLineWidth", "Line Width"},
    {"label_statusLineStyle", "Line Style"},
    {"label_stratumOptions", "Stratum Options"},
    {"label_stratumLineColor", "Line Color"},
    {"label_stratumLineWidth", "Line Width"},
    {"label_stratumLineStyle", "Line Style"},
    {"label_windOptions", "Wind Options"},
    {"label_windColor", "Wind Color"},
    {"checkBox_showOutsideDiagram", "Outside Diagram"},
};

// Indexed by the position of the item in items_, so it needs at least as many entries as
// setupDiagramPage creates tree items.
const char* const kTreeTexts[8] = {"Coordinate", "Dry Adiabat", "Wet Adiabat", "Specific Humidity",
                                   "Status",     "Stratum",     "Wind",        "Special Height"};

}  // namespace

// The diagram page must be added first, because retranslateUi is given widget(0) and the pane's
// page numbers depend on it. The texts must be set before fitTextsToTheirBoxes, which would
// otherwise measure empty labels and leave the font and widths as they were.
void TlogpOptionsWidget::setupUi() {
    resize(140, 400);
    setupDiagramPage();
    setupProfilePage();
    retranslateUi(widget(0));
    fitTextsToTheirBoxes();
    setCurrentIndex(0);
}

void TlogpOptionsWidget::setupDiagramPage() {
    QWidget* page = new QWidget(this);
    QVBoxLayout* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QSplitter* splitter = new QSplitter(Qt::Vertical, page);
    tree_ = new QTreeWidget(splitter);
    tree_->setObjectName("treeWidget");
    tree_->setColumnCount(1);
    tree_->setGeometry(1, 1, 140, 120);
    properties_ = new QStackedWidget(splitter);
    properties_->setObjectName("stackedWidget");
    properties_->setGeometry(1, 1, 140, 280);
    // Both widgets already belong to the splitter through their parent. Adding a child again moves
    // it to the end, so these two calls in this order keep the tree above the property pages.
    splitter->addWidget(tree_);
    splitter->addWidget(properties_);
    layout->addWidget(splitter);
    // Becomes page 0 of the pane because nothing has been added before it.
    addWidget(page);

    buildCoordinatePage(newPage(properties_, "propertyCoordinate"));
    buildAdiabatPage(newPage(properties_, "propertyDryAdiabat"), kDryAdiabat);
    buildAdiabatPage(newPage(properties_, "propertyWetAdiabat"), kWetAdiabat);
    for (const LinePage& p : kLinePages) buildLinePage(newPage(properties_, p.page), p);
    buildWindPage(newPage(properties_, "propertyWind"));
    // The labels of this page have no object names and get their texts right here, so kTexts does
    // not reach them. fitTextsToTheirBoxes recognises the title by its exact wording, so the two
    // literals must change together.
    QWidget* special = newPage(properties_, "");
    (new QLabel("Special Height Options", special))->setGeometry(12, 27, 111, 16);
    (new QLabel("Color", special))->setGeometry(11, 60, 61, 20);
    // The button has no object name either; the member is the way to reach it later.
    specialHeightColor_ = new QPushButton(special);
    specialHeightColor_->setGeometry(81, 60, 51, 23);

    // The item index is what the handlers receive: width index 0 reads "1" and index 3 reads "4",
    // while style index 0 is solid and 1 dashed. Filling an empty combo moves its current index
    // from -1 to 0 and emits currentIndexChanged, so a handler connected before this point would
    // run.
    for (QComboBox* combo : properties_->findChildren<QComboBox*>()) {
        if (combo->objectName().endsWith("LineWidth")) combo->addItems({"1", "2", "3", "4"});
        if (combo->objectName().endsWith("LineStyle")) combo->addItems({"Solid", "Dashed"});
    }
    // style_ must be set before setupUi runs. A widget does not take ownership of a style given to
    // it, so style_ has to outlive these buttons.
    for (QPushButton* button : properties_->findChildren<QPushButton*>()) {
        button->setStyle(style_);
        colorButtons_.push_back(button);
    }
    for (int i = 0; i < 8; ++i) {
        QTreeWidgetItem* item = new QTreeWidgetItem(tree_);
        // The flag permits ticking, but Qt draws a check box only once the item has a check state,
        // which is not set here.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        items_.push_back(item);
    }
    properties_->setCurrentIndex(0);
}

// Looks each name up among all descendants of the page, once as a label and once as a check box. A
// name that matches neither is skipped without any message, so a mistyped entry shows only as a
// missing text.
void TlogpOptionsWidget::retranslateUi(QWidget* page) {
    for (const auto& entry : kTexts) {
        const QString text = QCoreApplication::translate("tlogpOptionsWidget", entry[1]);
        if (QLabel* label = page->findChild<QLabel*>(entry[0])) label->setText(text);
        if (QCheckBox* box = page->findChild<QCheckBox*>(entry[0])) box->setText(text);
    }
    // Setting an item's text emits the tree's itemChanged signal, and loading_ tells handlers that
    // the change is not the user's. The earlier value is put back instead of false, so a call made
    // during a load does not end that load's protection.
    const bool wasLoading = loading_;
    loading_ = true;
    for (int i = 0; i < int(items_.size()); ++i)
        items_[i]->setText(0, QCoreApplication::translate("tlogpOptionsWidget", kTreeTexts[i]));
    loading_ = wasLoading;
}

// The pages place their texts in fixed boxes sized for a narrower system font. Page titles have
// the row to themselves and take their text's width; for the rest the pages' font is made
// smaller until every label and check box text fits its box (not below 7 points).
void TlogpOptionsWidget::fitTextsToTheirBoxes() {
    // Only these labels limit the font size; the titles left out are widened at the end instead.
    std::vector<QLabel*> rowLabels;
    for (QLabel* label : properties_->findChildren<QLabel*>()) {
        if (label->objectName().endsWith("Options") || label->text() == "Special Height Options")
            continue;
        rowLabels.push_back(label);
    }
    QFont font = properties_->font();
    auto fits = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        for (QLabel* label : rowLabels)
            if (metrics.horizontalAdvance(label->text()) > label->width()) return false;
        for (QCheckBox* box : properties_->findChildren<QCheckBox*>()) {
            // The indicator and its gap take part of the box's width. If a style used 13 and 6
            // pixels, a box 111 wide would leave 92 for its text.
            const int indicator =
                box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
            if (metrics.horizontalAdvance(box->text()) + indicator > box->width()) return false;
        }
        return true;
    };
    // Steps down by half a point until everything fits: from 9 it tries 8.5, 8, 7.5 and 7, and
    // stops at 7 even if a text is still too wide. A font sized in pixels reports -1 points, so
    // the loop is skipped and the font stays as it is.
    while (font.pointSizeF() > 7 && !fits(font))
        font.setPointSizeF(std::max(7.0, font.pointSizeF() - 0.5));
    properties_->setFont(font);
    const QFontMetrics metrics(font);
    // Titles are measured with the final font, hence after the loop. They only grow, with 2 pixels
    // to spare, and keep their height.
    for (QLabel* label : properties_->findChildren<QLabel*>())
        if (std::find(rowLabels.begin(), rowLabels.end(), label) == rowLabels.end())
            label->resize(std::max(label->width(), metrics.horizontalAdvance(label->text()) + 2),
                          label->height());
    // Combos end their rows: they grow to show their longest item.
    for (QComboBox* combo : properties_->findChildren<QComboBox*>())
        combo->resize(std::max(combo->width(), combo->sizeHint().width()), combo->height());
}
