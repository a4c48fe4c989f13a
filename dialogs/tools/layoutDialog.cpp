/*
 * Runs a modal page-settings form on a private copy of the caller's layoutManager. The constructor
 * fills the copy, then the form from the copy, and only then creates the preview and connects the
 * spin boxes. From there each change of a spin box goes form to copy to preview, all through
 * dataExchange(false). The other inputs are picked up at the next such pass, at the latest in
 * accept(), which moves the edited values into the caller's layout. Closing the dialog any other
 * way leaves that layout untouched.
 */
#include "dialogs/tools/layoutDialog.h"

#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/layoutPreviewWidget.h"
#include "ui_layoutDialog.h"
#include "util/mBoundedText.h"

namespace {

// Everything but the canvas component, which the preview does not read: the copy records
// no mask of its own.
void copy_page(const layoutManager& from, layoutManager& to) {
    // Fields are copied one by one, so a field added to layoutManager must be added here too, or
    // the form and the preview will show the copy's default for it.
    to.LayoutView = from.LayoutView;
    to.LegendStyle = from.LegendStyle;
    to.UseGraphLayerTitle = from.UseGraphLayerTitle;
    to.UseMapGrid = from.UseMapGrid;
    to.RelayoutOnResize = from.RelayoutOnResize;
    to.CanvasRect = from.CanvasRect;
    to.TitleRect = from.TitleRect;
    to.LegendRect = from.LegendRect;
    to.WindowRect = from.WindowRect;
    to.map = from.map;
    to.layers = from.layers;
    to.TitleLayerIndex = from.TitleLayerIndex;
    to.LegendLayerIndex = from.LegendLayerIndex;
    to.removed_layers = from.removed_layers;
    std::memcpy(to.PrimaryTitle, from.PrimaryTitle, sizeof to.PrimaryTitle);
    std::memcpy(to.SecondaryTitle, from.SecondaryTitle, sizeof to.SecondaryTitle);
    std::memcpy(to.AbscissaText, from.AbscissaText, sizeof to.AbscissaText);
    std::memcpy(to.OrdinateText, from.OrdinateText, sizeof to.OrdinateText);
    std::memcpy(to.LegendUnit, from.LegendUnit, sizeof to.LegendUnit);
}

// The five page texts in the order of the form.
char* page_text(layoutManager& l, int i) {
    // Must keep the same order as the table in textEdit(), since both are read with the same
    // index. The index is not checked; valid values are 0 to 4.
    char* texts[5] = {l.PrimaryTitle, l.SecondaryTitle, l.AbscissaText, l.OrdinateText,
                      l.LegendUnit};
    return texts[i];
}

// QSpinBox::setValue clamps to the range set in the form, so a rectangle outside it is shown at
// the limit, and that limit is what a later dataExchange(false) reads back.
void show_rect(QSpinBox* x, QSpinBox* y, QSpinBox* w, QSpinBox* h, const tagLayoutRect& r) {
    y->setValue(r.y);
    x->setValue(r.x);
    h->setValue(r.height);
    w->setValue(r.width);
}

}  // namespace

// A null callerLayout is accepted: the form then opens on a default-constructed layout and
// accept() has nothing to write to. The order of the steps below matters, because setupUi()
// already connects the on_..._... slots by name while previewWidget is still null.
layoutDialog::layoutDialog(layoutManager* callerLayout, QWidget* parent)
    : QDialog(parent), layout(callerLayout), ui(new Ui::layoutDialog) {
    if (layout) copy_page(*layout, working);
    ui->setupUi(this);
    ui->tabWidget_layoutSetup->setTabText(0, QStringLiteral("Title"));
    ui->tabWidget_layoutSetup->setTabText(1, QStringLiteral("Canvas"));
    ui->tabWidget_layoutSetup->setTabText(2, QStringLiteral("Legend"));
    ui->tabWidget_layoutSetup->setCurrentIndex(0);
    dataExchange(true);
    // Taken from the edits after they are filled, not from the layout's bytes, so textEdited()
    // compares like with like even when decoding or the edit itself altered the text.
    for (int i = 0; i < 5; ++i) shownTexts[i] = textEdit(i)->text();
    previewWidget = new layoutPreviewWidget(&working, this);
    previewWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QVBoxLayout* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(previewWidget);
    ui->groupBox_preview->setLayout(box);
    QSpinBox* spins[12] = {
        ui->spinBox_titleLeftMargin, ui->spinBox_titleTopMargin,   ui->spinBox_titleWidth,
        ui->spinBox_titleHeight,     ui->spinBox_canvasLeftMargin, ui->spinBox_canvasTopMargin,
        ui->spinBox_canvasWidth,     ui->spinBox_canvasHeight,     ui->spinBox_legendLeftMargin,
        ui->spinBox_legendTopMargin, ui->spinBox_legendWidth,      ui->spinBox_legendHeight};
    // Connected only after dataExchange(true). Otherwise the first setValue() would run
    // previewLayout(), which reads the whole form back and would overwrite the rectangles not yet
    // shown with the form's initial values.
    for (QSpinBox* spin : spins)
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &layoutDialog::previewLayout);
}

// Defined here and not in the header because unique_ptr needs the complete Ui::layoutDialog to
// delete it, and the header only declares that class.
layoutDialog::~layoutDialog() {}

// Both directions touch only the working copy, never the caller's layout, so this can run as often
// as the preview needs it.
void layoutDialog::dataExchange(bool toForm) {
    if (toForm) {
        show_rect(ui->spinBox_titleLeftMargin, ui->spinBox_titleTopMargin, ui->spinBox_titleWidth,
                  ui->spinBox_titleHeight, working.TitleRect);
        show_rect(ui->spinBox_canvasLeftMargin, ui->spinBox_canvasTopMargin,
                  ui->spinBox_canvasWidth, ui->spinBox_canvasHeight, working.CanvasRect);
        show_rect(ui->spinBox_legendLeftMargin, ui->spinBox_legendTopMargin,
                  ui->spinBox_legendWidth, ui->spinBox_legendHeight, working.LegendRect);
        for (int i = 0; i < 5; ++i) textEdit(i)->setText(decode_data_text(page_text(working, i)));
        ui->checkBox_useLayerTitle->setChecked(working.UseGraphLayerTitle);
        // Called by hand because setChecked() emits stateChanged only when the state really
        // changes. With a box already in the wanted state, the edits would otherwise keep the
        // enabled state they have in the form. The grid-value box below needs the same.
        on_checkBox_useLayerTitle_stateChanged(ui->checkBox_useLayerTitle->checkState());
        ui->checkBox_useGridLineValues->setChecked(working.UseMapGrid);
        on_checkBox_useGridLineValues_stateChanged(ui->checkBox_useGridLineValues->checkState());
        ui->comboBox_legendStyle->setCurrentIndex(working.LegendStyle);
        return;
    }
    working.TitleRect = {ui->spinBox_titleLeftMargin->value(), ui->spinBox_titleTopMargin->value(),
                         ui->spinBox_titleWidth->value(), ui->spinBox_titleHeight->value()};
    working.UseGraphLayerTitle = ui->checkBox_useLayerTitle->isChecked();
    // The copy's canvas component is not sized: only the caller's canvas is drawn.
    working.CanvasRect = {ui->spinBox_canvasLeftMargin->value(),
                          ui->spinBox_canvasTopMargin->value(), ui->spinBox_canvasWidth->value(),
                          ui->spinBox_canvasHeight->value()};
    working.UseMapGrid = ui->checkBox_useGridLineValues->isChecked();
    working.LegendRect = {ui->spinBox_legendLeftMargin->value(),
                          ui->spinBox_legendTopMargin->value(), ui->spinBox_legendWidth->value(),
                          ui->spinBox_legendHeight->value()};
    // A style outside the five items stays until one is chosen.
    if (ui->comboBox_legendStyle->currentIndex() >= 0)
        working.LegendStyle = ui->comboBox_legendStyle->currentIndex();
    // Texts go in as UTF-8, cut between characters to 127 bytes; a text left as it was shown
    // keeps its own bytes (a GBK layer name stays GBK).
    for (int i = 0; i < 5; ++i)
        if (textEdited(i))
            mCopyTextWhole(page_text(working, i), 128, textEdit(i)->text().toUtf8().constData());
}

QLineEdit* layoutDialog::textEdit(int i) const {
    QLineEdit* edits[5] = {ui->lineEdit_primaryTitle, ui->lineEdit_secondaryTitle,
                           ui->lineEdit_abscissaContent, ui->lineEdit_ordinateContent,
                           ui->lineEdit_legendUnit};
    return edits[i];
}

// Compares with the opening text, so typing something and then restoring it counts as not edited,
// and accept() leaves the caller's bytes alone.
bool layoutDialog::textEdited(int i) const { return textEdit(i)->text() != shownTexts[i]; }

// With a null layout nothing is written, but the dialog still repaints and closes.
void layoutDialog::accept() {
    // A last read of the form is needed because only the spin boxes trigger previewLayout();
    // changes to texts, check boxes and the legend style may not have reached the working copy
    // yet.
    dataExchange(false);
    if (layout) {
        layoutManager& l = *layout;
        l.SetTitleRect(working.TitleRect.x, working.TitleRect.y, working.TitleRect.width,
                       working.TitleRect.height);
        l.UseGraphLayerTitle = working.UseGraphLayerTitle;
        l.SetCanvasRect(working.CanvasRect.x, working.CanvasRect.y, working.CanvasRect.width,
                        working.CanvasRect.height);
        l.UseMapGrid = working.UseMapGrid;
        l.SetLegendRect(working.LegendRect.x, working.LegendRect.y, working.LegendRect.width,
                        working.LegendRect.height);
        l.LegendStyle = working.LegendStyle;
        // Unedited texts are skipped, so their original encoding survives. The copy moves 128
        // bytes whatever the text length, the same size dataExchange() passes as the limit, so
        // each text buffer must hold at least that many.
        for (int i = 0; i < 5; ++i)
            if (textEdited(i)) std::memcpy(page_text(l, i), page_text(working, i), 128);
    }
    dialog_repaint();
    QDialog::accept();
}

// The new value is ignored: the whole form is read again, so one slot serves all twelve spin
// boxes.
void layoutDialog::previewLayout(int) {
    dataExchange(false);
    if (previewWidget) previewWidget->update();
}

// Can be called from the constructor, before the preview exists, hence the null check; the preview
// then starts on its own default of 0, the tab the constructor selects. The tab order must match
// the rectangle order in layoutPreviewWidget::paintEvent().
void layoutDialog::on_tabWidget_layoutSetup_currentChanged(int index) {
    if (!previewWidget) return;
    previewWidget->currentTab = index;
    previewWidget->update();
}

// Disabling an edit only blocks typing. Its text stays, and dataExchange(false) still reads it, so
// titles typed before the box was ticked are kept.
void layoutDialog::on_checkBox_useLayerTitle_stateChanged(int state) {
    ui->lineEdit_primaryTitle->setEnabled(state != Qt::Checked);
    ui->lineEdit_secondaryTitle->setEnabled(state != Qt::Checked);
}

void layoutDialog::on_checkBox_useGridLineValues_stateChanged(int state) {
    ui->lineEdit_abscissaContent->setEnabled(state != Qt::Checked);
    ui->lineEdit_ordinateContent->setEnabled(state != Qt::Checked);
}
