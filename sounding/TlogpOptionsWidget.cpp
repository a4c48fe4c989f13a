// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "sounding/TlogpOptionsWidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>
#include <cmath>

#include "sounding/SoundingsDisplayWidget.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/tlogpCanvases.h"

namespace {

// The elements whose visible flag each tree item sets, in tree order.
const std::vector<int> kItemElements[8] = {
    {TLOGP_GRID},         {TLOGP_DRY_ADIABAT},   {TLOGP_WET_ADIABAT},
    {TLOGP_ISO_HUMIDITY}, {TLOGP_STATUS},        {TLOGP_STRAT, TLOGP_STRAT_DEW_POINT},
    {TLOGP_WIND},         {TLOGP_SPECIAL_HEIGHT}};

// Packs as 0xRRGGBB and drops alpha: (255, 128, 0) gives 0xff8000. showButtonColor unpacks the
// same layout, so the two must change together.
unsigned int packedOf(const QColor& c) {
    return (unsigned(c.red()) << 16) | (unsigned(c.green()) << 8) | c.blue();
}

}  // namespace

// Returned by reference so that the chooser can be replaced for the whole process. A cancelled
// dialog gives an invalid colour, which on_pushButtonColor_clicked tests for.
std::function<QColor(const QColor& initial)>& tlogp_color_chooser() {
    static std::function<QColor(const QColor&)> chooser = [](const QColor& initial) {
        return QColorDialog::getColor(initial);
    };
    return chooser;
}

TlogpOptionsWidget::TlogpOptionsWidget(mGraphicTlogp* diagram, SoundingsDisplayWidget* display,
                                       QWidget* parent)
    : QStackedWidget(parent),
      diagram_(diagram),
      display_(display),
      style_(QStyleFactory::create("Windows")) {
    // The children must exist before they are connected or loaded, as both steps look them up by
    // object name. Loading comes after connecting, so it does emit into the slots; the loading_
    // flag makes them ignore it.
    setupUi();
    setupConnections();
    updateUi();
    updateProfileSelection();
}

TlogpOptionsWidget::~TlogpOptionsWidget() {
    // The buttons go back to the application style before theirs is deleted.
    for (QPushButton* button : colorButtons_) button->setStyle(nullptr);
    // A widget does not own the style set on it, so the pane deletes this one. The buttons outlive
    // this body, being destroyed with the base class, and must not keep a pointer to it.
    delete style_;
}

// With no diagram updateUi returns early and its controls keep their last values; the slots test
// diagram_ before they write.
void TlogpOptionsWidget::setTlogpGraphics(mGraphicTlogp* diagram) {
    diagram_ = diagram;
    updateUi();
    updateProfileSelection();
}

// Tab 2, the strata table, has no page of its own, so the page last shown stays. The page is
// reloaded on each switch because the tab change has just altered the diagram's show flag.
void TlogpOptionsWidget::setCurrentPage(int tab) {
    if (tab == 0) {
        setCurrentIndex(0);
        updateUi();
    } else if (tab == 1) {
        setCurrentIndex(1);
        updateProfileSelection();
    }
}

template <class T>
static T* named(const QObject* owner, const char* name) {
    // Searches the whole child tree. A name with no child of that type gives null, so the strings
    // used in this file must match the object names exactly.
    return owner->findChild<T*>(name);
}

void TlogpOptionsWidget::setupConnections() {
    connect(tree_, SIGNAL(currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)), this,
            SLOT(onTreeWidgetCurrentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)));
    // A mouse click on a check mark reaches the same slot twice, as itemChanged and as
    // itemClicked; the slot compares with the diagram and drops the repeat.
    connect(tree_, SIGNAL(itemClicked(QTreeWidgetItem*, int)), this,
            SLOT(onTreeWidgetItemClicked(QTreeWidgetItem*, int)));
    // A check mark changed from the keyboard is applied too.
    connect(tree_, SIGNAL(itemChanged(QTreeWidgetItem*, int)), this,
            SLOT(onTreeWidgetItemClicked(QTreeWidgetItem*, int)));
    // SIGNAL and SLOT yield plain strings, so the links can be kept as a table.
    struct Link {
        const char* object;
        const char* signal;
        const char* slot;
    };
    // The axis edits appear twice: textEdited applies the text while it is typed, editingFinished
    // puts back a refused one. textEdited is not emitted by setText, so loading the fields does
    // not write to the diagram.
    const Link links[] = {
        {"pushButton_coordBkgColor", SIGNAL(clicked()),
         SLOT(on_pushButton_coordBkgColor_clicked())},
        {"pushButton_coordForeColor", SIGNAL(clicked()),
         SLOT(on_pushButton_coordForeColor_clicked())},
        {"lineEdit_coordXMin", SIGNAL(textEdited(QString)),
         SLOT(on_lineEdit_coordXMin_edited_textEdited(QString))},
        {"lineEdit_coordXMax", SIGNAL(textEdited(QString)),
         SLOT(on_lineEdit_coordXMax_edited_textEdited(QString))},
        {"lineEdit_coordYMin", SIGNAL(textEdited(QString)),
         SLOT(on_lineEdit_coordYMin_edited_textEdited(QString))},
        {"lineEdit_coordYMax", SIGNAL(textEdited(QString)),
         SLOT(on_lineEdit_coordYMax_edited_textEdited(QString))},
        {"lineEdit_coordXMin", SIGNAL(editingFinished()), SLOT(onAxisEditFinished())},
        {"lineEdit_coordXMax", SIGNAL(editingFinished()), SLOT(onAxisEditFinished())},
        {"lineEdit_coordYMin", SIGNAL(editingFinished()), SLOT(onAxisEditFinished())},
        {"lineEdit_coordYMax", SIGNAL(editingFinished()), SLOT(onAxisEditFinished())},
        {"checkBox_coordSkewAbscissa", SIGNAL(toggled(bool)),
         SLOT(on_checkBox_coordSkewAbscissa_toggled(bool))},
        {"checkBox_coordFoldOrdinate", SIGNAL(toggled(bool)),
         SLOT(on_checkBox_coordFoldOrdinate_toggled(bool))},
        {"checkBox_coordShowGrid", SIGNAL(toggled(bool)),
         SLOT(on_checkBox_coordShowGrid_toggled(bool))},
        {"pushButton_dryadiabatLineColor", SIGNAL(clicked()),
         SLOT(on_pushButton_dryadiabatLineColor_clicked())},
        {"comboBox_dryadiabatLineWidth", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_dryadiabatLineWidth_currentIndexChanged(int))},
        {"comboBox_dryadiabatLineStyle", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_dryadiabatLineStyle_currentIndexChanged(int))},
        {"pushButton_wetadiabatLineColor", SIGNAL(clicked()),
         SLOT(on_pushButton_wetadiabatLineColor_clicked())},
        {"comboBox_wetadiabatLineWidth", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_wetadiabatLineWidth_currentIndexChanged(int))},
        {"comboBox_wetadiabatLineStyle", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_wetadiabatLineStyle_currentIndexChanged(int))},
        {"pushButton_isoSpechumidLineColor", SIGNAL(clicked()),
         SLOT(on_pushButton_isoSpechumidLineColor_clicked())},
        {"comboBox_isoSpechumidLineWidth", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_isoSpechumidLineWidth_currentIndexChanged(int))},
        {"comboBox_isoSpechumidLineStyle", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_isoSpechumidLineStyle_currentIndexChanged(int))},
        {"pushButton_statusLineColor", SIGNAL(clicked()),
         SLOT(on_pushButton_statusLineColor_clicked())},
        {"comboBox_statusLineWidth", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_statusLineWidth_currentIndexChanged(int))},
        {"comboBox_statusLineStyle", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_statusLineStyle_currentIndexChanged(int))},
        {"pushButton_stratumLineColor", SIGNAL(clicked()),
         SLOT(on_pushButton_stratumLineColor_clicked())},
        {"comboBox_stratumLineWidth", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_stratumLineWidth_currentIndexChanged(int))},
        {"comboBox_stratumLineStyle", SIGNAL(currentIndexChanged(int)),
         SLOT(on_comboBox_stratumLineStyle_currentIndexChanged(int))},
        {"pushButton_windColor", SIGNAL(clicked()), SLOT(on_pushButton_windColor_clicked())},
    };
    // The names are resolved at run time, so a misspelt signal or slot shows up as a Qt warning,
    // not as a compile error. QObject is enough as the type, since connect goes through the
    // meta-object.
    for (const Link& link : links)
        connect(named<QObject>(this, link.object), link.signal, this, link.slot);
    connect(specialHeightColor_, SIGNAL(clicked()), this,
            SLOT(on_pushButton_specialHeightColor_clicked()));
    setupProfileConnections();
}

// Loading

void TlogpOptionsWidget::updateUi(bool) {
    if (!diagram_) return;
    // The former value is put back at the end instead of false, so a call made while loading is
    // already on does not lift the guard too early.
    const bool wasLoading = loading_;
    // setChecked, setCurrentIndex and setCheckState emit signals when they change something.
    // Without the guard their slots would write half-loaded values back to the diagram and repaint
    // for each one.
    loading_ = true;
    showButtonColor(named<QPushButton>(this, "pushButton_coordBkgColor"),
                    diagram_->colorBackground);
    showButtonColor(named<QPushButton>(this, "pushButton_coordForeColor"), diagram_->colorFigure);
    loadAxisEdits();
    named<QCheckBox>(this, "checkBox_coordSkewAbscissa")->setChecked(diagram_->skewAbscissa);
    named<QCheckBox>(this, "checkBox_coordFoldOrdinate")->setChecked(diagram_->foldOrdinate);
    named<QCheckBox>(this, "checkBox_coordShowGrid")
        ->setChecked(diagram_->param[TLOGP_GRID].visible);
    // Both increments are fixed texts, not values read from the diagram.
    named<QLineEdit>(this, "lineEdit_dryadiabatIncrement")->setText("20");
    named<QLineEdit>(this, "lineEdit_wetadiabatIncrement")->setText("20");
    struct Styled {
        int element;
        const char *button, *width, *style;
    };
    // The stratum row reads the dew point element alone, and the stratum slots write to that same
    // element; only the tree item covers both stratum curves.
    const Styled styled[] = {
        {TLOGP_DRY_ADIABAT, "pushButton_dryadiabatLineColor", "comboBox_dryadiabatLineWidth",
         "comboBox_dryadiabatLineStyle"},
        {TLOGP_WET_ADIABAT, "pushButton_wetadiabatLineColor", "comboBox_wetadiabatLineWidth",
         "comboBox_wetadiabatLineStyle"},
        {TLOGP_ISO_HUMIDITY, "pushButton_isoSpechumidLineColor", "comboBox_isoSpechumidLineWidth",
         "comboBox_isoSpechumidLineStyle"},
        {TLOGP_STATUS, "pushButton_statusLineColor", "comboBox_statusLineWidth",
         "comboBox_statusLineStyle"},
        {TLOGP_STRAT_DEW_POINT, "pushButton_stratumLineColor", "comboBox_stratumLineWidth",
         "comboBox_stratumLineStyle"},
    };
    for (const Styled& s : styled) {
        const tlogpGraphicsElementProperties& e = diagram_->param[s.element];
        showButtonColor(named<QPushButton>(this, s.button), e.color);
        updateComboBox_lineWidth(named<QComboBox>(this, s.width), e.lineWidth);
        updateComboBox_lineStyle(named<QComboBox>(this, s.style), e.lineStyle);
    }
    showButtonColor(named<QPushButton>(this, "pushButton_windColor"),
                    diagram_->param[TLOGP_WIND].color);
    showButtonColor(specialHeightColor_, diagram_->param[TLOGP_SPECIAL_HEIGHT].color);
    // Still inside the guard, because setting a check state emits itemChanged, which leads to
    // onTreeWidgetItemClicked.
    loadTreeChecks();
    loading_ = wasLoading;
}

// The pressure fields follow the numbers, not the position on the diagram: the minimum is the
// pressure at the top.
void TlogpOptionsWidget::loadAxisEdits() {
    const struct {
        const char* edit;
        float value;
    } axes[] = {{"lineEdit_coordXMin", diagram_->t_min},
                {"lineEdit_coordXMax", diagram_->t_max},
                {"lineEdit_coordYMin", diagram_->p_min_lower},
                {"lineEdit_coordYMax", diagram_->p_max_lower}};
    for (const auto& a : axes) {
        QLineEdit* edit = named<QLineEdit>(this, a.edit);
        // Shown without decimals, so 1050.4 reads "1050"; the diagram keeps the exact value, as
        // setting the text applies nothing.
        edit->setText(QString::asprintf("%.0f", a.value));
        // The text now comes from the diagram, so a mark left by a refused entry is removed.
        markAxisEdit(edit, QString());
    }
}

void TlogpOptionsWidget::loadTreeChecks() {
    for (int i = 0; i < 8; ++i) {
        // An item is checked when all its elements are visible. Only the stratum item has two, so
        // only it can be partial: one visible of two gives shown 1 against all 2.
        int shown = 0;
        for (int e : kItemElements[i]) shown += diagram_->param[e].visible ? 1 : 0;
        const int all = int(kItemElements[i].size());
        items_[i]->setCheckState(0, shown == all ? Qt::Checked
                                    : shown == 0 ? Qt::Unchecked
                                                 : Qt::PartiallyChecked);
    }
}

// Line width i + 1 is item i; a width outside 1 to 4 selects nothing.
void TlogpOptionsWidget::updateComboBox_lineWidth(QComboBox* combo, int width) {
    // The entries are added at the first load, when the list is empty. That selects entry 0 and
    // emits a change, which loading_ keeps from being written as width 1.
    if (combo->count() == 0) combo->addItems({"1", "2", "3", "4"});
    // Width 3 selects entry 2; width 7 gives -1, which setElementWidth ignores, so the diagram
    // keeps its 7 until the user picks another.
    combo->setCurrentIndex(width >= 1 && width <= 4 ? width - 1 : -1);
}

// Style 1 is solid; the diagram draws any other value dashed.
void TlogpOptionsWidget::updateComboBox_lineStyle(QComboBox* combo, int style) {
    if (combo->count() == 0) combo->addItems({"Solid", "Dashed"});
    // A stored style of 5 shows as "Dashed" and stays 5; only a choice by the user writes 1 or 2.
    combo->setCurrentIndex(style == 1 ? 0 : 1);
}

// Colours

void TlogpOptionsWidget::showButtonColor(QPushButton* button, unsigned int packed) {
    // Starts from the pane's palette, so only the button face differs. 0xff8000 unpacks to (255,
    // 128, 0).
    QPalette face = palette();
    face.setColor(QPalette::Button, QColor(int((packed >> 16) & 0xff), int((packed >> 8) & 0xff),
                                           int(packed & 0xff)));
    button->setPalette(face);
}

// target points into the diagram, so the chosen colour takes effect there at once. An invalid
// colour, as from a cancelled dialog, leaves both the diagram and the button unchanged.
void TlogpOptionsWidget::on_pushButtonColor_clicked(QPushButton* button, unsigned int* target) {
    // The button's palette doubles as the record of the current colour, which is why
    // showButtonColor has to run after each change.
    const QColor chosen = tlogp_color_chooser()(button->palette().color(QPalette::Button));
    if (!chosen.isValid()) return;
    *target = packedOf(chosen);
    showButtonColor(button, *target);
}

// The diagram is tested before the address of its element is taken. The canvas is repainted even
// when the choice was cancelled.
void TlogpOptionsWidget::pickElementColor(QPushButton* button, int element) {
    if (!diagram_) return;
    on_pushButtonColor_clicked(button, &diagram_->param[element].color);
    repaintDiagramCanvas();
}

void TlogpOptionsWidget::on_pushButton_coordBkgColor_clicked() {
    if (!diagram_) return;
    on_pushButtonColor_clicked(named<QPushButton>(this, "pushButton_coordBkgColor"),
                               &diagram_->colorBackground);
    // Background and figure colours refresh all three tabs, whereas an element colour repaints the
    // diagram canvas only.
    repaintDisplay();
}

void TlogpOptionsWidget::on_pushButton_coordForeColor_clicked() {
    if (!diagram_) return;
    on_pushButtonColor_clicked(named<QPushButton>(this, "pushButton_coordForeColor"),
                               &diagram_->colorFigure);
    repaintDisplay();
}

// The element colour slots differ only in their button and element; both must match the row for
// that element in updateUi, or the button would show one colour and change another.
void TlogpOptionsWidget::on_pushButton_dryadiabatLineColor_clicked() {
    pickElementColor(named<QPushButton>(this, "pushButton_dryadiabatLineColor"), TLOGP_DRY_ADIABAT);
}
void TlogpOptionsWidget::on_pushButton_wetadiabatLineColor_clicked() {
    pickElementColor(named<QPushButton>(this, "pushButton_wetadiabatLineColor"), TLOGP_WET_ADIABAT);
}
void TlogpOptionsWidget::on_pushButton_isoSpechumidLineColor_clicked() {
    pickElementColor(named<QPushButton>(this, "pushButton_isoSpechumidLineColor"),
                     TLOGP_ISO_HUMIDITY);
}
void TlogpOptionsWidget::on_pushButton_statusLineColor_clicked() {
    pickElementColor(named<QPushButton>(this, "pushButton_statusLineColor"), TLOGP_STATUS);
}
// Writes the dew point element; the colour of TLOGP_STRAT is not touched.
void TlogpOptionsWidget::on_pushButton_stratumLineColor_clicked() {
    pickElementColor(named<QPushButton>(this, "pushButton_stratumLineColor"),
                     TLOGP_STRAT_DEW_POINT);
}
void TlogpOptionsWidget::on_pushButton_windColor_clicked() {
    pickElementColor(named<QPushButton>(this, "pushButton_windColor"), TLOGP_WIND);
}
void TlogpOptionsWidget::on_pushButton_specialHeightColor_clicked() {
    pickElementColor(specialHeightColor_, TLOGP_SPECIAL_HEIGHT);
}

// Widths and styles

void TlogpOptionsWidget::setElementWidth(int element, int index) {
    // Index -1 means that nothing is selected, as after loading a width outside 1 to 4, and must
    // not be stored as width 0.
    if (loading_ || !diagram_ || index < 0) return;
    // Inverse of updateComboBox_lineWidth: entry 2 stores width 3.
    diagram_->param[element].lineWidth = index + 1;
    repaintDiagramCanvas();
}

void TlogpOptionsWidget::setElementStyle(int element, int index) {
    if (loading_ || !diagram_ || index < 0) return;
    // Entry 0 stores 1, solid; entry 1 stores 2, which is drawn dashed.
    diagram_->param[element].lineStyle = index + 1;
    repaintDiagramCanvas();
}

// The list slots pass the index on unchecked, -1 included; the loading, diagram and range tests
// sit in setElementWidth and setElementStyle.
void TlogpOptionsWidget::on_comboBox_dryadiabatLineWidth_currentIndexChanged(int i) {
    setElementWidth(TLOGP_DRY_ADIABAT, i);
}
void TlogpOptionsWidget::on_comboBox_dryadiabatLineStyle_currentIndexChanged(int i) {
    setElementStyle(TLOGP_DRY_ADIABAT, i);
}
void TlogpOptionsWidget::on_comboBox_wetadiabatLineWidth_currentIndexChanged(int i) {
    setElementWidth(TLOGP_WET_ADIABAT, i);
}
void TlogpOptionsWidget::on_comboBox_wetadiabatLineStyle_currentIndexChanged(int i) {
    setElementStyle(TLOGP_WET_ADIABAT, i);
}
void TlogpOptionsWidget::on_comboBox_isoSpechumidLineWidth_currentIndexChanged(int i) {
    setElementWidth(TLOGP_ISO_HUMIDITY, i);
}
void TlogpOptionsWidget::on_comboBox_isoSpechumidLineStyle_currentIndexChanged(int i) {
    setElementStyle(TLOGP_ISO_HUMIDITY, i);
}
void TlogpOptionsWidget::on_comboBox_statusLineWidth_currentIndexChanged(int i) {
    setElementWidth(TLOGP_STATUS, i);
}
void TlogpOptionsWidget::on_comboBox_statusLineStyle_currentIndexChanged(int i) {
    setElementStyle(TLOGP_STATUS, i);
}
// Like the stratum colour, width and style go to the dew point element, the one updateUi loads
// them from.
void TlogpOptionsWidget::on_comboBox_stratumLineWidth_currentIndexChanged(int i) {
    setElementWidth(TLOGP_STRAT_DEW_POINT, i);
}
void TlogpOptionsWidget::on_comboBox_stratumLineStyle_currentIndexChanged(int i) {
    setElementStyle(TLOGP_STRAT_DEW_POINT, i);
}

// Axes: a text is applied only when it is a number the diagram accepts for its scale.

void TlogpOptionsWidget::markAxisEdit(QLineEdit* edit, const QString& why) {
    // An empty reason stands for a valid text. The state is kept in the dynamic property
    // "invalid", which onAxisEditFinished reads.
    const bool invalid = !why.isEmpty();
    // This runs at each keystroke, so an unchanged state and reason leave the palette alone.
    if (edit->property("invalid").toBool() == invalid && edit->toolTip() == why) return;
    edit->setProperty("invalid", invalid);
    edit->setToolTip(why);
    if (!invalid) {
        // A default palette sets no colours of its own, so the edit inherits its normal ones
        // again.
        edit->setPalette(QPalette());
        return;
    }
    QPalette marked = edit->palette();
    marked.setColor(QPalette::Base, QColor(255, 205, 205));
    edit->setPalette(marked);
}

// Common path of the four axis edits. The setter is the diagram's own and decides on the range;
// false means refused, and the text stays in the field, marked, so that typing can go on. A lone
// "-" on the way to "-40" is marked this way for one keystroke.
void TlogpOptionsWidget::applyAxisText(QLineEdit* edit, const QString& text,
                                       bool (mGraphicTlogp::*setter)(float)) {
    if (loading_ || !diagram_) return;
    bool ok = false;
    const float value = float(text.trimmed().toDouble(&ok));
    // The finite test is needed beside ok: "inf" and "nan" parse as numbers, and 1e39 fits a
    // double but becomes infinite as a float.
    if (!ok || !std::isfinite(value)) {
        markAxisEdit(edit, tr("Not a number: the diagram keeps its range."));
        return;
    }
    if (!(diagram_->*setter)(value)) {
        markAxisEdit(
            edit,
            tr("Not applied: the minimum must stay below the maximum and pressures above 0."));
        return;
    }
    markAxisEdit(edit, QString());
    // Only an accepted value repaints, and it reaches all tabs.
    repaintDisplay();
}

void TlogpOptionsWidget::on_lineEdit_coordXMin_edited_textEdited(const QString& text) {
    applyAxisText(named<QLineEdit>(this, "lineEdit_coordXMin"), text, &mGraphicTlogp::setMinTemp);
}
void TlogpOptionsWidget::on_lineEdit_coordXMax_edited_textEdited(const QString& text) {
    applyAxisText(named<QLineEdit>(this, "lineEdit_coordXMax"), text, &mGraphicTlogp::setMaxTemp);
}
// The smallest pressure lies at the top of the diagram, so the Y minimum goes to setUpperPressure
// and the Y maximum to setLowerPressure.
void TlogpOptionsWidget::on_lineEdit_coordYMin_edited_textEdited(const QString& text) {
    applyAxisText(named<QLineEdit>(this, "lineEdit_coordYMin"), text,
                  &mGraphicTlogp::setUpperPressure);
}
void TlogpOptionsWidget::on_lineEdit_coordYMax_edited_textEdited(const QString& text) {
    applyAxisText(named<QLineEdit>(this, "lineEdit_coordYMax"), text,
                  &mGraphicTlogp::setLowerPressure);
}

// Leaving a refused text shows the diagram's values again.
void TlogpOptionsWidget::onAxisEditFinished() {
    if (!diagram_) return;
    // sender is null when the slot is called directly, and nothing happens then.
    QLineEdit* edit = qobject_cast<QLineEdit*>(sender());
    // Reloads all four fields, not just the one left, and clears their marks. An accepted text
    // stays as typed, decimals included, because no reload takes place.
    if (edit && edit->property("invalid").toBool()) loadAxisEdits();
}

// Check boxes and tree

void TlogpOptionsWidget::on_checkBox_coordSkewAbscissa_toggled(bool on) {
    if (loading_ || !diagram_) return;
    // The diagram offers a toggle, not a setter, so it is called only when the states differ;
    // calling it regardless would flip a diagram that already agrees.
    if (diagram_->skewAbscissa != on && !diagram_->toggleSkewAbscissa()) {
        QCheckBox* box = named<QCheckBox>(this, "checkBox_coordSkewAbscissa");
        // Putting the box back emits toggled; the blocker keeps that from entering this slot
        // again.
        const QSignalBlocker blocker(box);
        box->setChecked(diagram_->skewAbscissa);
    }
    repaintDiagramCanvas();
}

void TlogpOptionsWidget::on_checkBox_coordFoldOrdinate_toggled(bool on) {
    if (loading_ || !diagram_) return;
    diagram_->foldOrdinate = on;
    repaintDiagramCanvas();
}

void TlogpOptionsWidget::on_checkBox_coordShowGrid_toggled(bool on) {
    if (loading_ || !diagram_) return;
    diagram_->param[TLOGP_GRID].visible = on;
    // Tree item 0 is the grid, so it has to follow the box. The guard silences the itemChanged
    // this emits; plain false afterwards is right, because the slot returns at the top when
    // loading was already on.
    loading_ = true;
    items_[0]->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    loading_ = false;
    repaintDiagramCanvas();
}

void TlogpOptionsWidget::onTreeWidgetCurrentItemChanged(QTreeWidgetItem* current,
                                                        QTreeWidgetItem*) {
    // The position in items_ is also the page number in properties_, so the two must keep the same
    // order. A null current item matches nothing and leaves the page as it is.
    for (int i = 0; i < int(items_.size()); ++i)
        if (items_[i] == current) properties_->setCurrentIndex(i);
}

void TlogpOptionsWidget::onTreeWidgetItemClicked(QTreeWidgetItem* item, int column) {
    // The check marks are in column 0; clicks elsewhere are ignored.
    if (loading_ || !diagram_ || column != 0) return;
    int index = -1;
    for (int i = 0; i < int(items_.size()); ++i)
        if (items_[i] == item) index = i;
    // A partial mark gives no single value to set. An item not in items_ has no entry in
    // kItemElements.
    if (index < 0 || item->checkState(0) == Qt::PartiallyChecked) return;
    const bool visible = item->checkState(0) == Qt::Checked;
    // A click on a check mark comes as a change and as a click: the second finds nothing to do.
    bool changed = false;
    // The comparison comes before the write. For the stratum item with one curve visible, a full
    // check mark finds the other one different, sets both and repaints; the click signal that
    // follows finds both equal and stops.
    for (int e : kItemElements[index]) {
        changed = changed || diagram_->param[e].visible != visible;
        diagram_->param[e].visible = visible;
    }
    if (!changed) return;
    if (index == 0) {
        QCheckBox* grid = named<QCheckBox>(this, "checkBox_coordShowGrid");
        // The grid box mirrors this item; unblocked, it would run its own slot and repaint a
        // second time.
        const QSignalBlocker blocker(grid);
        grid->setChecked(visible);
    }
    repaintDisplay();
}

// Repaints

void TlogpOptionsWidget::repaintDisplay() {
    // The pane also works without a display: the repaint helpers then do nothing. This one
    // repaints both canvases and rebuilds the strata table.
    if (display_) display_->update();
}

void TlogpOptionsWidget::repaintDiagramCanvas() {
    // The narrower choice, for changes to the look of single elements: the physics canvas and the
    // strata table are left alone.
    if (display_) display_->diagramCanvas()->update();
}

void TlogpOptionsWidget::repaintPhysicsCanvas() {
    // Leaves the diagram canvas and the strata table as they are.
    if (display_) display_->physicsCanvas()->update();
}
