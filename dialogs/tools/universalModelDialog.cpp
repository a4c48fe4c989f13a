/*
 * Lets the user choose an element, times and levels of a model layer, makes sub-layers from the
 * choice and exports a sub-layer to a file. The tree items carry the element's common index, and
 * the list rows carry positions within the element's times and levels; together they are what the
 * creation functions need. A click in the tree refills both lists, the button's menu starts a
 * creation, and finishCreation then reloads the list of sub-layers and repaints.
 */
#include "dialogs/tools/universalModelDialog.h"

#include <QAction>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QStandardItemModel>

#include <string>

#include "data/UniversalModel.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/modelLayerExport.h"
#include "dialogs/tools/modelSubLayerCreation.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/model/mGraphicLayerModelBase.h"
#include "ui_universalModelDialog.h"
#include "util/mTime.h"

// The library is static: its icons are registered on first use.
static void load_dialog_resources() { Q_INIT_RESOURCE(dialogs); }

namespace {

// Branch and "Derived" items name no element.
const int kNoElement = -1;

// The entry's layer must not be null here. The result is a common index, which
// InterpretCommonIndex splits into element, level type, time and level.
int id_of(const tag_graphics_layer& entry) {
    return int(static_cast<unsigned int>(entry.layer->id));
}

QString print_time(int year, int month, int day, int hour, int minute) {
    char text[32] = {0};
    mGetPrintTime(text, year, month, day, hour, minute, 0, 1);
    return QString::fromLatin1(text);
}

// The row of one time. The readers keep an accumulation's period in hours in the time's
// seconds and its time at the period's end: the row reads start " - " end.
QString time_row(const tagUniversalModelTemporalData& t) {
    const QString end = print_time(t.year, t.month, t.day, t.hour, t.minute);
    if (t.second <= 0) return end;
    // Copies, because mTimeSub changes its arguments. An end of 03:00 with second = 6 gives a
    // start of 21:00 on the day before; a value of 0 or less means a single moment and has
    // returned above.
    int y = t.year, mo = t.month, d = t.day, h = t.hour, mi = t.minute, s = 0;
    mTimeSub(y, mo, d, h, mi, s, unsigned(t.second), MTIME_HOUR);
    return print_time(y, mo, d, h, mi) + QStringLiteral(" - ") + end;
}

}  // namespace

universalModelDialog::universalModelDialog(mGraphicLayerModelBase* layer, QWidget* parent)
    : QDialog(parent),
      ui(new Ui::universalModelDialog),
      modelLayer(layer),
      subLayers(layer->sub_layers()),
      oaParam(_upperair_oa_param) {
    // setupUi also connects slots named after a widget and its signal, such as
    // on_treeView_gridFields_clicked, so there is no connect call for them here. Their names must
    // follow the widget names in the form.
    ui->setupUi(this);
    // The :/images paths resolve only once the resources are registered, so this precedes the
    // first icon.
    load_dialog_resources();
    icons[0] = QIcon(QStringLiteral(":/images/stock-object2d.png"));
    icons[1] = QIcon(QStringLiteral(":/images/stock-object3d.png"));
    icons[2] = QIcon(QStringLiteral(":/images/stock-object4d.png"));
    icons[3] = QIcon(QStringLiteral(":/images/stock-function.png"));
    ui->pushButton_elementSearchButton->setIcon(QIcon(QStringLiteral(":/images/icon-search.png")));
    treeModel = new QStandardItemModel(this);
    layersModel = new QStandardItemModel(this);

    QTreeView* tree = ui->treeView_gridFields;
    tree->setModel(treeModel);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setHeaderHidden(true);
    tree->header()->setStretchLastSection(true);
    tree->setUniformRowHeights(true);
    ui->listWidget_times->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->listWidget_levels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->listView_graphicsLayers->setModel(layersModel);
    ui->listView_graphicsLayers->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The order matters: setTreeViewSelection searches the items made by the first call, and it
    // fills the time and level lists itself.
    updateTreeViewContent();
    setTreeViewSelection();
    updateLayersList();

    menu = new QMenu(this);
    struct {
        const char* text;
        void (universalModelDialog::*slot)();
    } const actions[] = {
        {QT_TR_NOOP("Contour"), &universalModelDialog::createContour},
        {QT_TR_NOOP("Raster Image"), &universalModelDialog::createRasterImage},
        {QT_TR_NOOP("Volume Rendering"), &universalModelDialog::createVolumeRendering},
        {QT_TR_NOOP("Isosurface"), &universalModelDialog::createIsosurface},
        {QT_TR_NOOP("Flow"), &universalModelDialog::createFlow}};
    for (const auto& a : actions) {
        QAction* action = new QAction(tr(a.text), this);
        connect(action, &QAction::triggered, this, a.slot);
        menu->addAction(action);
    }
    ui->pushButton_createLayer->setMenu(menu);
}

universalModelDialog::~universalModelDialog() {}

void universalModelDialog::updateTreeViewContent() {
    UniversalModel& model = modelLayer->model;
    if (model.elements.empty()) return;
    static const char* const branches[] = {"2D grid", "3D grid", "4D grid"};
    // One branch for each dimension that has elements; an element whose dimension is not 2, 3 or 4
    // gets no item. The first pass only finds out whether the branch and its "Derived" item are
    // needed. d - 2 picks both title and icon: dimension 3 gives "3D grid" and icon 1.
    for (int d = 2; d <= 4; ++d) {
        bool any = false, any_derived = false;
        for (const tagUniversalModelElement& e : model.elements) {
            if (e.dimension != d) continue;
            any = true;
            any_derived = any_derived || e.derived;
        }
        if (!any) continue;
        const QModelIndex branch = AddItemToTreeView(0, branches[d - 2], d - 2, kNoElement);
        auto add_elements = [&](bool derived, int level, int icon) {
            for (const tagUniversalModelElement& e : model.elements) {
                if (e.dimension != d || bool(e.derived) != derived) continue;
                const std::string text = std::string(e.long_name) + " @ " + e.level_type_name;
                AddItemToTreeView(level, text.c_str(), icon,
                                  model.MakeCommonIndex(e.id, e.level_type, 0, 0));
            }
        };
        // The derived elements come first: they hang on the last level 1 item, and the other
        // elements, added at level 1 themselves, would take its place.
        if (any_derived) {
            AddItemToTreeView(1, "Derived", 3, kNoElement);
            add_elements(true, 2, 3);
        }
        add_elements(false, 1, d - 2);
        ui->treeView_gridFields->expand(branch);
    }
}

QModelIndex universalModelDialog::AddItemToTreeView(int level, const char* text, int iconIndex,
                                                    int commonIndex) {
    const QString shown = decode_data_text(text);
    QStandardItem* item = new QStandardItem(shown);
    item->setToolTip(shown);
    item->setIcon(icons[iconIndex]);
    item->setData(commonIndex, Qt::UserRole);
    item->setEditable(false);
    // An item goes under the last item of the level above, or to the top when there is none. The
    // model takes ownership of it.
    if (level == 0 || !lastItem[level - 1]) treeModel->appendRow(item);
    else lastItem[level - 1]->appendRow(item);
    if (level < 2) lastItem[level] = item;
    // A new branch forgets the level 1 item of the previous one, so that no level 2 item can end
    // up under the wrong branch.
    if (level == 0) lastItem[1] = nullptr;
    return item->index();
}

// Starts the dialog on the element of the first sub-layer. Only element and level type are
// compared, since the tree items are built with time 0 and level 0. Without sub-layers nothing is
// selected.
void universalModelDialog::setTreeViewSelection() {
    if (!subLayers || subLayers->graphics_layers.empty() ||
        !subLayers->graphics_layers.front().layer)
        return;
    UniversalModel& model = modelLayer->model;
    int element, level_type, time_index, level_index;
    model.InterpretCommonIndex(id_of(subLayers->graphics_layers.front()), element, level_type,
                               time_index, level_index);
    for (int top = 0; top < treeModel->rowCount(); ++top) {
        QStandardItem* branch = treeModel->item(top);
        for (int row = 0; row < branch->rowCount(); ++row) {
            const int value = branch->child(row)->data(Qt::UserRole).toInt();
            if (value == kNoElement) continue;
            int e, lt, t, k;
            model.InterpretCommonIndex(value, e, lt, t, k);
            if (e != element || lt != level_type) continue;
            currentElement = branch->child(row)->index();
            ui->treeView_gridFields->setCurrentIndex(currentElement);
            ui->treeView_gridFields->scrollTo(currentElement, QAbstractItemView::EnsureVisible);
            // setCurrentIndex does not emit clicked, so the lists are filled here directly.
            updateTimesList(currentElement);
            updateLevelsList(currentElement);
            return;
        }
    }
}

// Fills the list of times or of levels for a tree item and picks a row to start with. The list is
// emptied first, so a branch item or an unknown element leaves it empty.
void universalModelDialog::fillList(QListWidget* list, const QModelIndex& index, bool levels) {
    list->clear();
    const int value = index.isValid() ? index.data(Qt::UserRole).toInt() : kNoElement;
    if (value == kNoElement) return;
    UniversalModel& model = modelLayer->model;
    const tagUniversalModelElement* element = model.FindModelElement(value);
    if (!element) return;
    int id, level_type, time_index, level_index;
    model.InterpretCommonIndex(value, id, level_type, time_index, level_index);
    if (levels) {
        // The levels are those of the time in the item's index, which is 0 for the items of this
        // tree, so the first time's levels are listed. An element without times ends here.
        if (time_index < 0 || time_index >= int(element->times.size())) return;
        for (size_t k = 0; k < element->times[time_index].levels.size(); ++k) {
            const QString text = QString::asprintf("%d ", element->times[time_index].levels[k]) +
                                 decode_data_text(element->level_unit);
            QListWidgetItem* row = new QListWidgetItem(text, list);
            // The row keeps its position, not the level's value: a third row "500 hPa" holds 2,
            // which MakeCommonIndex takes as the level index.
            row->setData(Qt::UserRole, int(k));
        }
    } else {
        for (size_t i = 0; i < element->times.size(); ++i) {
            QListWidgetItem* row = new QListWidgetItem(time_row(element->times[i]), list);
            row->setData(Qt::UserRole, int(i));
        }
    }
    // The rows of the sub-layers that show this element; the last one stays current.
    int remembered = 0;
    if (subLayers)
        for (const tag_graphics_layer& entry : subLayers->graphics_layers) {
            if (!entry.layer) continue;
            int e, lt, t, k;
            model.InterpretCommonIndex(id_of(entry), e, lt, t, k);
            if (e != id || lt != level_type) continue;
            remembered = levels ? k : t;
            if (remembered < list->count())
                list->setCurrentRow(remembered, QItemSelectionModel::ClearAndSelect);
        }
    // Covers an element without sub-layers: the first row is selected, which the create button
    // needs.
    if (remembered == 0 && list->count() > 0)
        list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    // A single row leaves no choice: it stays selected and the list is disabled.
    list->setEnabled(list->count() > 1);
}

void universalModelDialog::updateTimesList(const QModelIndex& index) {
    fillList(ui->listWidget_times, index, false);
}

void universalModelDialog::updateLevelsList(const QModelIndex& index) {
    fillList(ui->listWidget_levels, index, true);
}

void universalModelDialog::on_treeView_gridFields_clicked(const QModelIndex& index) {
    currentElement = index;
    updateTimesList(index);
    updateLevelsList(index);
}

void universalModelDialog::on_listWidget_times_itemSelectionChanged() {
    // Both lists must have a selected row, also for volumes and flows, which use the times alone.
    ui->pushButton_createLayer->setEnabled(!ui->listWidget_times->selectedItems().isEmpty() &&
                                           !ui->listWidget_levels->selectedItems().isEmpty());
}

void universalModelDialog::on_listWidget_levels_itemSelectionChanged() {
    on_listWidget_times_itemSelectionChanged();
}

// Empty because the button's menu starts the creation.
void universalModelDialog::on_pushButton_createLayer_clicked() {}

void universalModelDialog::updateLayersList() {
    // Fetched again, since a creation may have changed what the layer returns. Each entry gets a
    // row, even one without a layer, because the export uses the row number as the index into
    // graphics_layers.
    subLayers = modelLayer->sub_layers();
    layersModel->clear();
    if (!subLayers) return;
    static const QIcon shown(QStringLiteral(":/images/stock-dnd.png"));
    static const QIcon hidden(QStringLiteral(":/images/stock-dnd-empty.png"));
    for (const tag_graphics_layer& entry : subLayers->graphics_layers) {
        QStandardItem* item = new QStandardItem(
            entry.layer ? decode_data_text(entry.layer->name().c_str()) : QString());
        const QColor colour = entry.visible && entry.layer
                                  ? QColor(QRgb(entry.layer->color() | 0xff000000u))
                                  : QColor(QRgb(0xff808080u));
        item->setData(QBrush(colour), Qt::ForegroundRole);
        item->setIcon(entry.visible ? shown : hidden);
        item->setEditable(false);
        layersModel->appendRow(item);
    }
}

std::vector<int> universalModelDialog::selectedValues(const QListWidget* list) {
    std::vector<int> values;
    for (const QListWidgetItem* item : list->selectedItems())
        values.push_back(item->data(Qt::UserRole).toInt());
    return values;
}

// Follows currentElement, set by a click in the tree or at the start, and not the tree's
// selection. Null for a branch item or when no element has been picked yet.
const tagUniversalModelElement* universalModelDialog::pickedElement() const {
    const int value =
        currentElement.isValid() ? currentElement.data(Qt::UserRole).toInt() : kNoElement;
    return value == kNoElement ? nullptr : modelLayer->model.FindModelElement(value);
}

void universalModelDialog::finishCreation() {
    updateLayersList();
    dialog_repaint();
}

void universalModelDialog::createPlanerGraphics(int kind) {
    const tagUniversalModelElement* element = pickedElement();
    if (!element) return;
    const int before = subLayers ? subLayers->layer_count() : 0;
    // Each contour sub-layer takes its own grid's area, steps and range (iaParam is unset).
    const int asked =
        create_planar_sublayers(*modelLayer, *element, kind, selectedValues(ui->listWidget_times),
                                selectedValues(ui->listWidget_levels), oaParam, iaParam, this);
    finishCreation();
    // The warning comes only when something was asked for and no sub-layer at all was added. With
    // 4 fields asked and 1 made, the count rises from 5 to 6 and there is no message; if the
    // chosen fields are already shown, asked is 0 and there is none either.
    if (kind == kPlanarRaster && asked > 0 && subLayers && subLayers->layer_count() == before)
        dialog_seams().warning(rasterRefusal(*element));
}

// Why no raster image came of a field: rasters are drawn from longitude-latitude grids.
QString universalModelDialog::rasterRefusal(const tagUniversalModelElement& element) const {
    // One projected grid at any time of the element is enough for the first wording, whichever
    // times were asked for.
    bool projected = false;
    for (const tagUniversalModelTemporalData& t : element.times)
        for (const micaps_data4& g : t.grids) projected = projected || g.projection != 0;
    const QString name = QString::fromLocal8Bit(element.name);
    return projected ? tr("No raster image of %1: its grid lies on a map projection, and a raster "
                          "image is drawn from a longitude-latitude grid only. A contour can be "
                          "made of it.")
                           .arg(name)
                     : tr("No raster image of %1: its values cannot be read.").arg(name);
}

// kind 0 makes volumes, another value isosurfaces. The level rows are not read, as a volume takes
// the levels together.
void universalModelDialog::createVolumeGraphics(int kind) {
    const tagUniversalModelElement* element = pickedElement();
    if (!element) return;
    create_volume_sublayers(*modelLayer, *element,
                            kind == 0 ? kVolumeLayerType : kIsosurfaceLayerType,
                            selectedValues(ui->listWidget_times), this);
    finishCreation();
}

void universalModelDialog::createContour() { createPlanerGraphics(kPlanarContour); }
void universalModelDialog::createRasterImage() { createPlanerGraphics(kPlanarRaster); }
void universalModelDialog::createVolumeRendering() { createVolumeGraphics(0); }
void universalModelDialog::createIsosurface() { createVolumeGraphics(1); }

void universalModelDialog::createFlow() {
    // The tree's selection as it stands now, whether made by mouse or keyboard.
    std::vector<int> values;
    // The tree has one column, so each chosen item gives one index. The order in which they are
    // listed decides U, V and W; a branch item among three gives -1, which ends the request
    // without a message.
    for (const QModelIndex& index : ui->treeView_gridFields->selectionModel()->selectedIndexes())
        values.push_back(index.data(Qt::UserRole).toInt());
    const tagFlowComponents components = find_flow_components(modelLayer->model, values);
    if (!components.usable) {
        if (!components.warning.isEmpty()) dialog_seams().warning(components.warning);
        return;
    }
    create_flow_sublayers(*modelLayer, components, selectedValues(ui->listWidget_times), this);
    finishCreation();
}

void universalModelDialog::on_pushButton_exportLayer_clicked() {
    const QModelIndexList rows = ui->listView_graphicsLayers->selectionModel()->selectedRows();
    // One row is exported at a time. Its number is then checked against the current count, as the
    // list may be older than the sub-layers.
    if (rows.size() != 1 || !subLayers) return;
    const int row = rows.front().row();
    if (row < 0 || row >= subLayers->layer_count()) return;
    QString filter;
    const QString name = dialog_seams().save_file_name(
        this, tr("Export selected layer to a disk data file"), QStringLiteral("./"),
        tr("GrADS (*.ctl);;Talvora (*.bin);;MICAPS (*.000; *.*);;All Files (*.*)"), &filter);
    if (name.isEmpty()) return;
    // The format comes from the filter picked in the file dialog, not from the ending of the name.
    const tagModelExportResult result =
        export_model_sublayer(modelLayer->model, subLayers->graphics_layers[row],
                              file_name_bytes(name), model_export_format(filter));
    if (result == tagModelExportResult::projected)
        dialog_seams().warning(
            tr("The selected layer lies on a map projection: exported, its grid would read "
               "back as longitudes and latitudes. Nothing was written."));
    else if (result == tagModelExportResult::failed)
        dialog_seams().warning(tr("The selected layer could not be written to %1.").arg(name));
}
