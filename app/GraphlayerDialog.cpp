// glew.h comes before any Qt GL header (through the soundings window, which includes mgral).
#include "mgral/mgral.h"

#include "ui_GraphlayerDialog.h"

#include "app/GraphlayerDialog.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/layerListWindow.h"
#include "app/layerOptions.h"
#include "app/windowSeams.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicLayer.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/model/mGraphicLayerModelBase.h"
#include "sounding/SoundingWindow.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "util/mTime.h"

namespace {

// Text colour of a row that is hidden, has no layer object, or whose entry can no longer be found.
const QColor kHiddenGrey(128, 128, 128);

// What a row stands for, stored in its item as one number. sub 0 is the top-level row itself and
// sub n is the dataset's sub-layer at index n - 1. Both are positions in the lists and not lasting
// identities, so a key holds only until a slot is removed or moved.
struct tagRowKey {
    int layer, sub;
};

// The row's key, or false when the item carries none.
bool read_key(const QModelIndex& index, tagRowKey& key) {
    // ok stays false for an invalid index, and toInt clears it for an item without the number. The
    // caller's key is left as it was in both cases.
    bool ok = false;
    const int value = index.isValid() ? index.data(Qt::UserRole).toInt(&ok) : 0;
    if (!ok || value < 0) return false;
    // The upper 16 bits are the layer and the lower 16 the sub: 131075 is 2 * 65536 + 3, so layer
    // 2, sub 3.
    key = {value >> 16, value & 0xFFFF};
    return true;
}

// The entry of (layer, sub), or null.
const tag_graphics_layer* find_entry(int layer, int sub) {
    // The result points into the manager's own list, so callers look an entry up again after an
    // action instead of keeping the pointer across it.
    if (layer < 0 || layer >= gl_man.layer_count()) return nullptr;
    const tag_graphics_layer& top = gl_man.graphics_layers[layer];
    if (sub == 0) return &top;
    graphicsLayerManager* subs = top.layer ? top.layer->sub_layers() : nullptr;
    // sub counts from one, so it may equal the count: with three sub-layers, sub 3 reads index 2
    // and sub 4 gives null.
    if (!subs || sub > subs->layer_count()) return nullptr;
    return &subs->graphics_layers[sub - 1];
}

// The layer's colour, or the list's text colour where the layer's would not show on the
// list's background (a white isosurface on the white tree).
QColor shown_colour(const tag_graphics_layer& entry, const QWidget* list) {
    if (!entry.visible || !entry.layer) return kHiddenGrey;
    const QColor colour(QRgb(entry.layer->color()));  // opaque
    const QPalette& palette = list->palette();
    const QRgb base = palette.color(QPalette::Base).rgb();
    // Only brightness is compared, on qGray's scale of 0 to 255. On a white base (255), yellow has
    // grey 215 and keeps its colour at a distance of 40, while a light grey of 230 is only 25 away
    // and becomes the text colour. A different hue of nearly the base's brightness is replaced
    // too.
    if (std::abs(qGray(colour.rgb()) - qGray(base)) < 32) return palette.color(QPalette::Text);
    return colour;
}

// Layer names come from GBK data files; each is decoded on its own, no process-wide codec.
QString gbk_text(const std::string& bytes) {
    // Looked up once, on the first call. Qt owns the codec, so it is not deleted here; a Qt
    // without GBK leaves null, and the bytes are then read in the local encoding.
    static QTextCodec* gbk = QTextCodec::codecForName("GBK");
    return gbk ? gbk->toUnicode(bytes.c_str()) : QString::fromLocal8Bit(bytes.c_str());
}

const char* sub_layer_kind(int type) {
    switch (type) {
        case 4: return "Contour";
        case 11: return "Wind";
        case 13: return "Raster";
        case 120: return "Volume";
        case 121: return "Isosurface";
        case 123: return "Flow";
        default: return "Layer";
    }
}

// A dataset's sub-layer by its kind, element, level and time, from its field index:
// "Contour: T 500 hPa 2024-01-15_00:00:00". A volume, isosurface or flow takes every level.
QString sub_layer_text(const mGraphicLayerModelBase& model, const tag_graphics_layer& entry) {
    // The text grows as far as the data allow: the kind alone without a layer object, kind and
    // layer name when the model knows no field for the entry, otherwise kind, field name, level if
    // there is one, and time.
    QString text = sub_layer_kind(entry.layer_type);
    if (!entry.layer) return text;
    mGraphicLayerModelBase::ShownField f;
    if (!model.shown_field(entry, &f)) return text + ": " + gbk_text(entry.layer->name());
    text += ": " + gbk_text(f.name);
    if (!f.level.empty()) text += " " + gbk_text(f.level);
    char when[32];
    text +=
        QString(" ") + mGetPrintTime(when, f.year, f.month, f.day, f.hour, f.minute, f.second, 1);
    return text;
}

// Null for a bad index, another layer type or an empty slot, so callers can pass any top-level
// row. A layer that is found may still have no diagram, which they test separately.
mGraphicLayerTlogp* sounding_layer(int layer) {
    if (layer < 0 || layer >= gl_man.layer_count() ||
        gl_man.graphics_layers[layer].layer_type != kSoundingLayerType)
        return nullptr;
    return dynamic_cast<mGraphicLayerTlogp*>(gl_man.graphics_layers[layer].layer);
}

// Writes no line end: the callers print the heading before the first key, then end the line and
// flush after the last.
void print_row(const tagRowKey& key) { std::printf("(%5d, %5d), ", key.layer, key.sub); }

}  // namespace

// The row icons of visible and hidden layers are the dialogs library's.
static void init_row_icons() { Q_INIT_RESOURCE(dialogs); }

// window may be null: the methods test main_ before each use, and the dialog then works on the
// layer list alone. The model gets no parent, so the destructor has to delete it.
GraphlayerDialog::GraphlayerDialog(LayerListWindow* window, QWidget* parent)
    : QDialog(parent), main_(window), model_(new QStandardItemModel) {
    // Resources in a statically linked library are not registered by themselves, so this runs
    // before any row asks for an icon. The helper stands outside the unnamed namespace because
    // Q_INIT_RESOURCE cannot be used inside one.
    init_row_icons();
    setupUi(this);
    title_action_ = new QAction(tr("Use layer title as window &title"), this);
    legend_action_ = new QAction(tr("Use layer colorbar as window &legend"), this);
    connect(title_action_, SIGNAL(triggered()), this, SLOT(setWindowTitle()));
    connect(legend_action_, SIGNAL(triggered()), this, SLOT(setWindowLegend()));
    context_menu_ = new QMenu(this);
    context_menu_->addAction(title_action_);
    context_menu_->addAction(legend_action_);
    section_action_ = new QAction(tr("Cross Section"), this);
    connect(section_action_, SIGNAL(triggered()), this, SLOT(startCrossSection()));
    context_menu_->addAction(section_action_);
    treeView_graphicsLayers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(treeView_graphicsLayers, SIGNAL(customContextMenuRequested(QPoint)), this,
            SLOT(showContextMenu(QPoint)));
    treeView_graphicsLayers->setModel(model_);
    // This signal comes for every change to an item in the model, a new text colour included, so
    // the slot itself has to pick out the changes of the check box.
    connect(model_, &QStandardItemModel::itemChanged, this, &GraphlayerDialog::followCheckBox);
    // A click adds a row to the selection or takes it out, so that one button can act on several
    // rows.
    treeView_graphicsLayers->setSelectionMode(QAbstractItemView::MultiSelection);
    treeView_graphicsLayers->setHeaderHidden(true);
    // A double click opens the row's section or settings, so it must not fold the dataset as well.
    treeView_graphicsLayers->setExpandsOnDoubleClick(false);
}

GraphlayerDialog::~GraphlayerDialog() {
    // The tree is a child widget and is destroyed only after this body, so it lets go of the model
    // before the model is deleted.
    treeView_graphicsLayers->setModel(nullptr);
    delete model_;
}

// The form places its widgets for 510 x 300; a larger window gives the tree the room.
void GraphlayerDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // At the form's 510 x 300 this gives 491 x 281, a margin of 10 at the left and top and 9 at
    // the right and bottom. qMax keeps a tiny window from giving a negative size.
    horizontalLayoutWidget->setGeometry(10, 10, qMax(width() - 19, 0), qMax(height() - 19, 0));
}

// ---- tree

void GraphlayerDialog::addItemToTree(const tag_graphics_layer& entry, int key, bool isDrawingLayer,
                                     QStandardItem* parent) {
    // Only a sub-layer's row has a parent. Its dataset is found through the key's upper half,
    // which must therefore index the manager's list; it is needed because the dataset, not the
    // sub-layer, knows which field is shown.
    const auto* model = parent ? dynamic_cast<const mGraphicLayerModelBase*>(
                                     gl_man.graphics_layers[size_t(key >> 16)].layer)
                               : nullptr;
    QStandardItem* item = new QStandardItem(model         ? sub_layer_text(*model, entry)
                                            : entry.layer ? gbk_text(entry.layer->name())
                                                          : QString());
    item->setEditable(false);
    // The item gets its key, colour and box before it joins the model, so filling it sends no
    // itemChanged and followCheckBox is not called for rows being built.
    item->setData(key, Qt::UserRole);
    item->setForeground(shown_colour(entry, treeView_graphicsLayers));
    item->setCheckable(true);
    item->setCheckState(entry.visible ? Qt::Checked : Qt::Unchecked);
    // The drawing layer's icon takes precedence over the visible and hidden ones; whether that
    // layer is shown can still be read from its box and colour.
    const char* icon = isDrawingLayer  ? ":images/stock-edit.png"
                       : entry.visible ? ":images/stock-dnd.png"
                                       : ":images/stock-dnd-empty.png";
    item->setIcon(QIcon(icon));
    if (parent) parent->appendRow(item);
    else model_->appendRow(item);
}

// Builds the whole tree anew from the manager's lists. This drops the selection, the current row
// and every model index, so callers read the keys they need beforehand.
void GraphlayerDialog::updateGraphicsLayers() {
    model_->clear();
    for (int i = 0; i < gl_man.layer_count(); ++i) {
        const tag_graphics_layer& entry = gl_man.graphics_layers[i];
        if (!IsUniversalModelLayer(entry.layer_type)) {
            addItemToTree(entry, row_key(i, 0), i == gl_man.drawing_layer, nullptr);
            continue;
        }
        addItemToTree(entry, row_key(i, 0), false, nullptr);
        // The dataset's row was appended just now, so it is the last one.
        QStandardItem* top = model_->item(model_->rowCount() - 1);
        graphicsLayerManager* subs = entry.layer ? entry.layer->sub_layers() : nullptr;
        // j + 1, because sub 0 already means the dataset itself. A dataset without a sub-layer
        // list simply gets no child rows.
        for (int j = 0; subs && j < subs->layer_count(); ++j)
            addItemToTree(subs->graphics_layers[j], row_key(i, j + 1), false, top);
        // Clearing the model also forgot which rows were open.
        treeView_graphicsLayers->expand(top->index());
    }
}

// ---- selection and check boxes

void GraphlayerDialog::on_treeView_graphicsLayers_clicked() {
    const QModelIndexList rows = treeView_graphicsLayers->selectionModel()->selectedIndexes();
    // The list's selection follows the tree's, also when its last row was deselected.
    gl_man.deselect_all_layers();
    if (rows.isEmpty()) return;
    std::printf("Selected Indexes:");
    for (const QModelIndex& row : rows) {
        tagRowKey key;
        if (!read_key(row, key)) continue;
        // Toggling amounts to selecting here, because everything was deselected above and each row
        // comes only once.
        gl_man.toggle_layer_selection_state(key.layer, key.sub);
        print_row(key);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Applies the box's state on any click in the row, even one that left the box alone. A click on a
// sounding that is already shown thus brings back its window after the user closed it.
void GraphlayerDialog::on_treeView_graphicsLayers_clicked(const QModelIndex& index) {
    QStandardItem* item = model_->itemFromIndex(index);
    tagRowKey key;
    if (!item || !read_key(index, key)) return;
    apply_check_box(item, key.layer, key.sub);
}

// Catches a box changed without a click, as with the space bar. The comparison with the entry also
// ends the chain of signals: once a layer is shown, the new text colour calls this again, but box
// and entry now agree and nothing happens.
void GraphlayerDialog::followCheckBox(QStandardItem* item) {
    tagRowKey key;
    if (!item || !item->isCheckable() || !read_key(item->index(), key)) return;
    const tag_graphics_layer* entry = find_entry(key.layer, key.sub);
    if (entry && entry->visible != (item->checkState() == Qt::Checked))
        apply_check_box(item, key.layer, key.sub);
}

void GraphlayerDialog::apply_check_box(QStandardItem* item, int layer, int sub) {
    if (item->checkState() == Qt::Checked) showOneGraphicsLayer(layer, sub);
    else hideOneGraphicsLayer(layer, sub);
    // Looked up after the action, so that the colour follows the entry's new state and not the one
    // before the click.
    const tag_graphics_layer* entry = find_entry(layer, sub);
    item->setForeground(entry ? shown_colour(*entry, treeView_graphicsLayers) : kHiddenGrey);
    // A sub-layer shown shows its dataset: the dataset's row says so.
    const tag_graphics_layer* dataset = sub > 0 ? find_entry(layer, 0) : nullptr;
    if (dataset && item->parent()) follow_entry(item->parent(), *dataset);
    if (main_) main_->layerShownChanged();
}

// The row's box and colour as its entry is shown or hidden; the box's change finds the entry
// as it is and does nothing more.
void GraphlayerDialog::follow_entry(QStandardItem* item, const tag_graphics_layer& entry) {
    item->setCheckState(entry.visible ? Qt::Checked : Qt::Unchecked);
    item->setForeground(shown_colour(entry, treeView_graphicsLayers));
}

void GraphlayerDialog::on_treeView_graphicsLayers_doubleClicked(const QModelIndex& index) {
    tagRowKey key;
    // The key is read first because manageCommon rebuilds the tree, after which index is no longer
    // valid.
    if (!read_key(index, key)) return;
    if (!showCrossSection(key.layer, key.sub)) setupOneGraphicsLayer(key.layer, key.sub);
    manageCommon(kProperties);
}

// ---- one row

// A sounding shown opens the soundings window on it when the window is not in sight, built
// first when no sounding was opened before (a restored one).
void GraphlayerDialog::showOneGraphicsLayer(int layer, int sub) {
    // The manager counts sub-layers from zero and has a separate overload for a whole layer, hence
    // sub - 1 here and in the hide and delete methods.
    if (sub > 0) gl_man.show_layer(layer, sub - 1);
    else gl_man.show_layer(layer);
    mGraphicLayerTlogp* tlogp = sub == 0 ? sounding_layer(layer) : nullptr;
    if (!main_ || !tlogp || !tlogp->diagram) return;
    SoundingWindow* soundings = main_->soundingWindow();
    // A window in sight keeps the diagram it has, even if that belongs to another sounding.
    if (soundings && soundings->isVisible()) return;
    if (!soundings) soundings = main_->makeSoundingWindow(tlogp->diagram);
    // A window that was only hidden may still hold another sounding's diagram, so it is set in
    // every case before the window appears.
    soundings->setTlogpGraphics(tlogp->diagram);
    soundings->show();
}

void GraphlayerDialog::hideOneGraphicsLayer(int layer, int sub) {
    if (sub > 0) gl_man.hide_layer(layer, sub - 1);
    else gl_man.hide_layer(layer);
    SoundingWindow* soundings = main_ ? main_->soundingWindow() : nullptr;
    mGraphicLayerTlogp* tlogp = sub == 0 ? sounding_layer(layer) : nullptr;
    // The window is hidden only if it shows this very diagram; another sounding's window stays
    // open. It keeps its diagram, since the layer still exists.
    if (soundings && tlogp && tlogp->diagram && soundings->diagram() == tlogp->diagram)
        soundings->hide();
}

// True when the layer may go: at once for anything but a synoptic chart with unsaved edits,
// otherwise as the user answers. what is the verb that opens the second sentence, as in "Reload it
// anyway?". Both texts go into one arg call, so a "%2" within the chart's name is not taken for a
// placeholder.
bool GraphlayerDialog::may_drop_chart(int layer, const char* what) {
    const tag_graphics_layer* entry = find_entry(layer, 0);
    auto* chart = entry ? dynamic_cast<mGraphicSynopticChart*>(entry->layer) : nullptr;
    if (!chart || !chart->is_unsaved()) return true;
    const QString name = gbk_text(chart->name());
    return window_seams().ask_yes_no(
        this, tr("Unsaved chart"),
        tr("The synoptic chart \"%1\" has edits that are not saved. %2 it anyway?")
            .arg(name, tr(what)),
        true, false);
}

// The slots stay in the list until the follow-up drops them, so the other rows' keys hold.
void GraphlayerDialog::deleteOneGraphicsLayer(int layer, int sub) {
    if (sub > 0) {
        // The layout takes the one-based sub and the manager the zero-based index. A sub-layer
        // goes without a question.
        gMainWindowLayoutMan.RemoveGraphicsLayer(layer, sub, false);
        gl_man.remove_layer(layer, sub - 1, true);
        return;
    }
    // The question comes before anything is changed, so a refusal leaves the layer, the layout and
    // the soundings window as they were.
    if (!find_entry(layer, 0) || !may_drop_chart(layer, "Delete")) return;
    SoundingWindow* soundings = main_ ? main_->soundingWindow() : nullptr;
    mGraphicLayerTlogp* tlogp = sounding_layer(layer);
    if (soundings && tlogp && tlogp->diagram && soundings->diagram() == tlogp->diagram) {
        // Unlike hiding, deleting also takes the diagram out of the window, so that it holds no
        // pointer into a layer that is being removed.
        soundings->setTlogpGraphics(nullptr);
        soundings->hide();
    }
    gMainWindowLayoutMan.RemoveGraphicsLayer(layer, 0, false);
    gl_man.remove_layer(layer, true);
}

// Opened again in replace mode, as File > Open would; the soundings window follows a replaced
// diagram through the list's leaving hook.
void GraphlayerDialog::reloadOneGraphicsLayer(int layer, int sub) {
    if (sub != 0 || layer < 0 || layer >= gl_man.layer_count()) return;
    gl_man.current_layer = layer;
    // A copy of the path, because the layer it was read from may be replaced while the file is
    // opened.
    const std::string path = gl_man.get_layer_filename(layer);
    if (path.empty() || !may_drop_chart(layer, "Reload")) return;
    if (main_) {
        main_->openFile(QFile::decodeName(path.c_str()),
                        false);  // a failure shows in the status bar
        return;
    }
    process_micaps_file(path.c_str(), false);
}

// The layer takes what the drawing tools make; the status bar says so, or why not.
void GraphlayerDialog::modifyOneGraphicsLayer(int layer, int sub) {
    if (sub != 0 || !find_entry(layer, 0)) return;
    // The manager may decline the layer, so success is read back below by comparing drawing_layer
    // with the row's layer.
    gl_man.set_drawing_layer(layer);
    if (!main_) return;
    const QString name =
        QFileInfo(QFile::decodeName(gl_man.get_layer_filename(layer).c_str())).fileName();
    const QString shown = name.isEmpty() ? tr("the new chart") : name;
    main_->showLayerListMessage(
        gl_man.drawing_layer == layer
            ? tr("The drawing tools draw into %1").arg(shown)
            : tr("%1 cannot be drawn into: only a synoptic chart takes drawn elements").arg(shown));
}

// The leading :: calls the free function of the same name; without it the name would find this
// method, which does not take three arguments.
void GraphlayerDialog::setupOneGraphicsLayer(int layer, int sub) {
    ::setupOneGraphicsLayer(layer, sub, this);
}

// ---- the buttons

void GraphlayerDialog::manageLayers(int action) {
    const QModelIndexList rows = treeView_graphicsLayers->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return;
    std::vector<tagRowKey> keys;  // read first: a dialog or a reload may touch the tree
    for (const QModelIndex& row : rows) {
        tagRowKey key;
        if (read_key(row, key)) keys.push_back(key);
    }
    std::printf("Selected Indexes:");
    for (const tagRowKey& key : keys) {
        print_row(key);
        // Each action works on one key and leaves the tree alone. With rows (1, 0) and (3, 0)
        // deleted together, the slot of layer 1 is still there when the second key is used, so 3
        // still means the same layer.
        switch (action) {
            case kShow: showOneGraphicsLayer(key.layer, key.sub); break;
            case kHide: hideOneGraphicsLayer(key.layer, key.sub); break;
            case kModify: modifyOneGraphicsLayer(key.layer, key.sub); break;
            case kView: {
                // A cross section has its own window, so its file is not opened in the text
                // viewer.
                if (showCrossSection(key.layer, key.sub)) break;
                const std::string path = key.sub == 0 && find_entry(key.layer, 0) &&
                                                 gl_man.graphics_layers[key.layer].layer
                                             ? gl_man.graphics_layers[key.layer].layer->filename()
                                             : std::string();
                // A sub-layer, or a layer without a file name, leaves the path empty and starts no
                // viewer.
                if (!path.empty())
                    window_seams().launch(QByteArray(textViewer), QByteArray(path.c_str()));
                break;
            }
            case kDelete: deleteOneGraphicsLayer(key.layer, key.sub); break;
            case kReload: reloadOneGraphicsLayer(key.layer, key.sub); break;
            case kProperties: setupOneGraphicsLayer(key.layer, key.sub); break;
            default: break;
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    // The follow-up runs once, after the last key, because it removes the deleted slots and so
    // shifts the positions that the keys stand for.
    manageCommon(action);
}

// Finishes an action on the list: after a delete the layout and then the manager drop what was
// marked, and only then are the layers counted and the tree rebuilt, so both see the final
// positions. The main window is told last.
void GraphlayerDialog::manageCommon(int action) {
    if (action == kDelete) {
        gMainWindowLayoutMan.RemoveGraphicsLayer(0, 0, true);
        gl_man.remove_zombie_layers(false);
        // The message of a deleted layer goes with it.
        const int left = gl_man.layer_count();
        if (main_)
            main_->showLayerListMessage(left == 0   ? tr("No layers")
                                        : left == 1 ? tr("1 layer")
                                                    : tr("%1 layers").arg(left));
    }
    updateGraphicsLayers();
    mGraphicLayer* drawing = gl_man.get_drawing_graphics();
    const std::string name = drawing ? drawing->filename() : std::string();
    // Strictly smaller, to leave a byte for the closing zero. A longer path is dropped whole,
    // since a shortened one would name a different file. Without a drawing layer the name becomes
    // empty as well.
    if (name.size() < sizeof editFilename)
        std::snprintf(editFilename, sizeof editFilename, "%s", name.c_str());
    else editFilename[0] = '\0';  // too long to keep: Save asks for a name
    if (main_) main_->layersChanged();
}

// Each button only chooses the action. setupUi connects these slots by their names, so renaming a
// slot or its button in the form breaks the connection without a compile error.
void GraphlayerDialog::on_pushButton_Graphlayer_Show_clicked() { manageLayers(kShow); }
void GraphlayerDialog::on_pushButton_Graphlayer_Hide_clicked() { manageLayers(kHide); }
void GraphlayerDialog::on_pushButton_Graphlayer_Modify_clicked() { manageLayers(kModify); }
void GraphlayerDialog::on_pushButton_Graphlayer_View_clicked() { manageLayers(kView); }
void GraphlayerDialog::on_pushButton_Graphlayer_Delete_clicked() { manageLayers(kDelete); }
void GraphlayerDialog::on_pushButton_Graphlayer_Reload_clicked() { manageLayers(kReload); }
void GraphlayerDialog::on_pushButton_Graphlayer_Properties_clicked() { manageLayers(kProperties); }

// ---- context menu

void GraphlayerDialog::showContextMenu(const QPoint& at) {
    tagRowKey key;
    const bool row = read_key(treeView_graphicsLayers->indexAt(at), key);
    // Remembered for startCrossSection, because popup returns at once and the action is triggered
    // later. It is -1 beside the rows and on a sub-layer. The title and legend actions use the
    // tree's current row instead.
    context_layer_ = row && key.sub == 0 ? key.layer : -1;
    section_action_->setEnabled(context_layer_ >= 0 &&
                                IsUniversalModelLayer(gl_man.get_layer_type(context_layer_)));
    context_menu_->popup(treeView_graphicsLayers->viewport()->mapToGlobal(at));
}

void GraphlayerDialog::startCrossSection() {
    // Tested again although the menu disables the action, since the list may have changed while
    // the menu was open.
    if (!main_ || context_layer_ < 0 ||
        !IsUniversalModelLayer(gl_man.get_layer_type(context_layer_)))
        return;
    main_->startCrossSection(gl_man.graphics_layers[size_t(context_layer_)].layer);
}

// A cross-section row's section is shown in its own window.
bool GraphlayerDialog::showCrossSection(int layer, int sub) {
    // True means that the row was dealt with here, and the callers then skip their own action, the
    // settings or the text viewer.
    if (sub != 0 || !main_ || gl_man.get_layer_type(layer) != kCrossSectionLayerType) return false;
    main_->crossSectionOpen(gl_man.graphics_layers[layer].layer);
    return true;
}

void GraphlayerDialog::setWindowTitle() {
    tagRowKey key;
    if (!read_key(treeView_graphicsLayers->currentIndex(), key)) return;
    gMainWindowLayoutMan.SetTitleGraphicsLayerIndex(key.layer, key.sub);
    if (main_) main_->updateWindow();
}

// Only a contour or model layer has a colour bar to lend.
void GraphlayerDialog::setWindowLegend() {
    tagRowKey key;
    if (!read_key(treeView_graphicsLayers->currentIndex(), key)) return;
    // The type is the top-level layer's, so a sub-layer's row qualifies through its dataset. For
    // other types the legend stays as it was.
    const int type = gl_man.get_layer_type(key.layer);
    if (IsContourGraphicsLayer(type) || IsUniversalModelLayer(type))
        gMainWindowLayoutMan.LegendLayerIndex = row_key(key.layer, key.sub);
    if (main_) main_->updateWindow();
}
