/*
 * Lets the user pick a palette for an image layer while the layer itself stays untouched until the
 * choice is applied. The choice lives in theme and index: the constructors load it from the layer,
 * a family button refills the list, and a list selection updates the index. The palette delegate
 * shares both values through pointers. For a multichannel layer, channelPalettes holds a working
 * copy for the channels, and switching channel reloads the choice from it. applyChanges writes the
 * result back and asks the layer to rebuild only when the palette differs.
 */
#include "dialogs/layers2d/nephogramOptionDialog.h"

#include <QPushButton>

#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/ColorRampDelegate.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"
#include "layers/images/mGraphicLayerNephogram.h"
#include "ui_nephogramOptionDialog.h"

namespace {

// Indexed by family code, so the order must match the codes of these four families. The valued
// family has no prefix here and gets its single row separately.
const char* const kFamilyPrefix[] = {"I", "R", "V", "W"};

}  // namespace

nephogramOptionDialog::nephogramOptionDialog(mGraphicLayerNephogram* layer, QWidget* parent)
    : QDialog(parent), ui(new Ui::nephogramOptionDialog), single(layer) {
    edit(layer->param);
    build_form();
    ui->comboBox_shownChannel->setEnabled(false);
    check_family(theme);
    setPaletteList();
}

nephogramOptionDialog::nephogramOptionDialog(mGraphicLayerMultichannelNephogram* layer,
                                             QWidget* parent)
    : QDialog(parent), ui(new Ui::nephogramOptionDialog), multi(layer), multichannel(true) {
    channelPalettes = layer->param.palettes;
    shownChannel = selectedChannel = layer->param.shown;
    // With a shown channel outside the list, the choice stays at the member defaults, family 0 and
    // palette 0.
    if (shownChannel >= 0 && shownChannel < static_cast<int>(channelPalettes.size()))
        edit(channelPalettes[shownChannel]);
    build_form();
    ui->comboBox_shownChannel->setEnabled(true);
    {
        // The names go in first; the channel is then selected once.
        const QSignalBlocker quiet(ui->comboBox_shownChannel);
        for (int i = 0; i < static_cast<int>(channelPalettes.size()); ++i) {
            char name[kChannelNameSize] = "";
            const char* got = layer->getChannelName(name, sizeof name, i);
            ui->comboBox_shownChannel->addItem(decode_data_text(got ? got : ""));
        }
    }
    // This emits a change only when shownChannel differs from the row the combo took while it was
    // being filled. For channel 0 the slot normally stays silent, so the two calls below fill the
    // list themselves.
    ui->comboBox_shownChannel->setCurrentIndex(shownChannel);
    check_family(theme);
    setPaletteList();
}

nephogramOptionDialog::~nephogramOptionDialog() = default;

void nephogramOptionDialog::build_form() {
    ui->setupUi(this);
    delegate = new ColorRampNephogram(this);
    // The delegate gets the addresses of the members, not their values, so later edits reach it
    // without another call.
    delegate->paletteTheme = &theme;
    delegate->paletteIndex = &index;
    ui->listWidget_paletteList->setItemDelegate(delegate);
    connect(ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &nephogramOptionDialog::apply);
}

tagGraphicNephogramParam nephogramOptionDialog::edited() const {
    return tagGraphicNephogramParam(enum_palette_theme(theme), static_cast<unsigned int>(index));
}

// Changes the members only. Callers follow it with check_family and then setPaletteList, in that
// order, because the list is built from the checked button.
void nephogramOptionDialog::edit(const tagGraphicNephogramParam& choice) {
    theme = choice.family;
    index = static_cast<int>(choice.index);
}

QRadioButton* nephogramOptionDialog::family_button(int family) const {
    switch (family) {
        case PALETTE_THEME_INFRARED: return ui->radioButton_palInfrored;
        case PALETTE_THEME_RADAR: return ui->radioButton_palRadar;
        case PALETTE_THEME_VISIBILITY: return ui->radioButton_palVisibility;
        case PALETTE_THEME_WATERVAPOUR: return ui->radioButton_palWaterVapor;
        case PALETTE_THEME_VALUED: return ui->radioButton_palBD2E;
        default: return nullptr;
    }
}

// A family without a button leaves the present check mark as it was. setChecked emits no clicked
// signal, so the family slots do not run and the caller has to refill the list.
void nephogramOptionDialog::check_family(int family) {
    if (QRadioButton* b = family_button(family)) b->setChecked(true);
}

// Keeps the palette row when the checked family is the one already in theme, and otherwise starts
// at row 0. With palette 7 chosen, a refill of the same family selects row 7 again; going to
// another family and back gives row 0, since theme and index were overwritten on the way.
void nephogramOptionDialog::setPaletteList() {
    const int remembered = theme, rememberedIndex = index;
    // Filled quietly: the list's own current-row moves would overwrite the choice.
    QSignalBlocker quiet(ui->listWidget_paletteList);
    ui->listWidget_paletteList->clear();
    int family = -1;
    // Every code in this range needs a button in family_button, as the result is used directly.
    for (int f = PALETTE_THEME_INFRARED; f <= PALETTE_THEME_VALUED; ++f)
        if (family_button(f)->isChecked()) family = f;
    // With no family checked the list stays empty and the choice is kept.
    if (family < 0) return;
    theme = family;
    if (family == PALETTE_THEME_VALUED) {
        QListWidgetItem* item = new QListWidgetItem(QStringLiteral("BD-2E"));
        item->setData(Qt::UserRole, 0);
        ui->listWidget_paletteList->addItem(item);
    } else {
        // Palette 7 under the prefix "R" is listed as "R-07"; the number is also stored in the
        // item, and that is what the selection slot reads.
        for (int i = 0; i < kPalettesPerTheme; ++i) {
            QListWidgetItem* item =
                new QListWidgetItem(QString::asprintf("%s-%02d", kFamilyPrefix[family], i));
            item->setData(Qt::UserRole, i);
            ui->listWidget_paletteList->addItem(item);
        }
    }
    int row = family == remembered ? rememberedIndex : 0;
    // A remembered index beyond the list, such as 3 when the valued family has one row, falls back
    // to the first row.
    if (row < 0 || row >= ui->listWidget_paletteList->count()) row = 0;
    ui->listWidget_paletteList->setCurrentRow(row);
    quiet.unblock();
    // The blocked list sent no selection signal, so the slot is called by hand to bring index in
    // line with the selected row.
    on_listWidget_paletteList_itemSelectionChanged();
}

void nephogramOptionDialog::on_radioButton_palInfrored_clicked() { setPaletteList(); }
void nephogramOptionDialog::on_radioButton_palRadar_clicked() { setPaletteList(); }
void nephogramOptionDialog::on_radioButton_palVisibility_clicked() { setPaletteList(); }
void nephogramOptionDialog::on_radioButton_palWaterVapor_clicked() { setPaletteList(); }
void nephogramOptionDialog::on_radioButton_palBD2E_clicked() { setPaletteList(); }

void nephogramOptionDialog::on_listWidget_paletteList_itemSelectionChanged() {
    if (QListWidgetItem* item = ui->listWidget_paletteList->currentItem())
        index = item->data(Qt::UserRole).toInt();
}

void nephogramOptionDialog::on_comboBox_shownChannel_currentIndexChanged(int channel) {
    if (!multichannel || channel < 0 || channel >= static_cast<int>(channelPalettes.size())) return;
    selectedChannel = channel;
    edit(channelPalettes[channel]);  // an unapplied choice of the previous channel is dropped
    check_family(theme);
    setPaletteList();
}

// Compares before writing, since after the assignment the old palette is gone. In the multichannel
// case only the selected channel needs comparing, because channelPalettes is altered nowhere else
// after construction. A change of shown channel alone is stored without a call to
// OnPaletteChanged.
void nephogramOptionDialog::applyChanges() {
    if (!multichannel) {
        if (single->param == edited()) return;
        single->param = edited();
        single->GenBatchList();
        return;
    }
    if (selectedChannel < 0 || selectedChannel >= static_cast<int>(channelPalettes.size())) return;
    shownChannel = selectedChannel;
    channelPalettes[selectedChannel] = edited();
    const bool changed = selectedChannel >= static_cast<int>(multi->param.palettes.size()) ||
                         multi->param.palettes[selectedChannel] != edited();
    multi->param.palettes = channelPalettes;
    multi->param.shown = shownChannel;
    if (changed) multi->OnPaletteChanged(selectedChannel);
}

void nephogramOptionDialog::apply() {
    applyChanges();
    dialog_repaint();
}

void nephogramOptionDialog::accept() {
    applyChanges();
    QDialog::accept();
}
