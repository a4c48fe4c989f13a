/*
 * Builds a palette of tool buttons from a constant table and keeps one editable settings record
 * for each tool. A click passes the tool's code to the drawing view, makes the record of a colour
 * or line tool current and shows the controls that apply to it. Changes in those controls go into
 * the current record and on to the view, so a tool keeps its settings while the window exists.
 * Table, records and buttons share the index code - 101, so the table must stay in code order.
 */
#include "dialogs/tools/SynopticscaleToolbox.h"

#include <QFont>
#include <QIcon>
#include <QPushButton>

#include <cstring>

#include "dialogs/dialogShell.h"
#include "ui_SynopticscaleToolbox.h"

// The library is static: its resources are registered by hand.
static void init_dialog_resources() { Q_INIT_RESOURCE(dialogs); }

namespace {

// The form's font has no Chinese glyphs where fontconfig maps it to DejaVu Sans.
void substitute_chinese_font() {
    // Font substitutions hold for the whole application, so one insertion serves every toolbox
    // created later.
    static bool done = false;
    if (done) return;
    done = true;
    QFont::insertSubstitution(QString::fromUtf8("宋体"), "WenQuanYi Micro Hei");
}

}  // namespace

SynopticscaleToolbox::SynopticscaleToolbox(QWidget* parent)
    : QDialog(parent), ui(new Ui::SynopticscaleToolBox) {
    // Registered before any icon is loaded, since a resource path cannot be resolved until then.
    init_dialog_resources();
    substitute_chinese_font();
    ui->setupUi(this);
    for (int i = 0; i < 60; ++i) {
        const tagToolButton& row = kSynopticTools[i];
        tagDrawingTool& record = tools_[i];
        // At most 31 characters are copied. strncpy writes no terminator when it cuts a name, so
        // the next line sets the last byte.
        std::strncpy(record.name, row.name, sizeof record.name - 1);
        record.name[sizeof record.name - 1] = '\0';
        record.color = row.color;
        record.size = 2;
        record.style = 0;
        // The grid: five a row, a pitch of 38 pixels from (2, 2).
        QPushButton* button = new QPushButton(this);
        button->setObjectName(row.object_name);
        // Button 7 lands in column 2 of row 1, at (78, 40); its 36 pixels leave a gap of 2 to the
        // next one.
        button->setGeometry(2 + 38 * (i % 5), 2 + 38 * (i / 5), 36, 36);
        button->setIcon(QIcon(row.icon));
        button->setIconSize(QSize(30, 30));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromUtf8(row.tip));
        // Copied so that the lambda holds the number itself and not a reference that ends with
        // this loop pass.
        const int code = row.code;
        connect(button, &QPushButton::clicked, this, [this, code] { tool_clicked(code); });
        buttons_[i] = button;
    }
    // Starts with no name and all property controls hidden, as no tool is current yet.
    setupPropertyControls(nullptr, false, 0, false, 0, false, 0);
}

SynopticscaleToolbox::~SynopticscaleToolbox() { delete ui; }

QPushButton* SynopticscaleToolbox::toolButton(int code) const {
    return code >= 101 && code <= 160 ? buttons_[code - 101] : nullptr;
}

// Setting the slider or the list can fire their change slots, which write into current_. The
// caller must therefore make the new tool current first, or its size and style would land in the
// previous tool's record. A hidden control keeps its old value.
void SynopticscaleToolbox::setupPropertyControls(const char* name, bool showColor, unsigned color,
                                                 bool showSize, int size, bool showStyle,
                                                 int style) {
    ui->label_currentSelection->setText(name ? QString::fromLatin1(name) : QString());
    if (showColor) style_.show(ui->pushButton_symbolColor, color, palette());
    ui->label_color->setVisible(showColor);
    ui->pushButton_symbolColor->setVisible(showColor);
    if (showSize) ui->horizontalSlider_symbolSize->setValue(size);
    ui->label_size->setVisible(showSize);
    ui->horizontalSlider_symbolSize->setVisible(showSize);
    if (showStyle) ui->comboBox_symbolStyle->setCurrentIndex(style);
    ui->label_style->setVisible(showStyle);
    ui->comboBox_symbolStyle->setVisible(showStyle);
}

void SynopticscaleToolbox::hand_line_attributes() const {
    // Null until the first colour or line tool is clicked.
    if (!current_) return;
    if (dialog_shell().set_line_attributes)
        dialog_shell().set_line_attributes(current_->color, current_->size, current_->style);
}

void SynopticscaleToolbox::tool_clicked(int code) {
    const tagToolButton& row = kSynopticTools[code - 101];
    // Returns before the draw state changes, so the tool selected earlier stays active.
    if (row.kind == toolKind::symbolButton) return;  // the symbol button does nothing at all
    if (dialog_shell().change_draw_state) dialog_shell().change_draw_state(code);
    tagDrawingTool& record = tools_[code - 101];
    switch (row.kind) {
        case toolKind::colour:
            current_ = &record;
            setupPropertyControls(record.name, true, record.color, false, 0, false, 0);
            break;
        case toolKind::line:
            current_ = &record;
            hand_line_attributes();
            setupPropertyControls(record.name, true, record.color, false, 0, false, 0);
            break;
        case toolKind::fullLine:
            current_ = &record;
            hand_line_attributes();
            setupPropertyControls(record.name, true, record.color, true, record.size, true,
                                  record.style);
            break;
        // These tools have nothing to edit: current_ stays on the last colour or line tool, while
        // the hidden controls give no way to change it.
        default: setupPropertyControls(row.name, false, 0, false, 0, false, 0); break;
    }
}

void SynopticscaleToolbox::on_pushButton_symbolColor_clicked() {
    unsigned int picked = 0;
    if (!style_.pick(ui->pushButton_symbolColor, palette(), picked)) return;
    if (current_) current_->color = picked;
    hand_line_attributes();
}

void SynopticscaleToolbox::on_horizontalSlider_symbolSize_valueChanged(int value) {
    if (!current_) return;
    current_->size = value;
    hand_line_attributes();
}

void SynopticscaleToolbox::on_comboBox_symbolStyle_currentIndexChanged(int index) {
    // A list without a selection reports -1, which must not be stored as a style.
    if (!current_ || index < 0) return;
    current_->style = index;
    hand_line_attributes();
}
