/*
 * Lists the layers of gl_man with their sub-layers indented below them, and opens a layer's
 * options on a double click. Rows hold positions, not pointers, so the list is rebuilt each time
 * it is shown and after each double click.
 */
#include "app/layerListWindow.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "app/layerOptions.h"
#include "dialogs/dialogText.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"

layerListWindow::layerListWindow(QWidget* parent) : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(tr("Graph Layer Manager"));
    list_->setObjectName("listWidget_layers");
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    resize(320, 360);
    connect(list_, &QListWidget::itemDoubleClicked, this, &layerListWindow::open_options);
}

namespace {

// Each row keeps its layer and sub-layer position (0: the layer itself).
const int kLayerRole = Qt::UserRole, kSubLayerRole = Qt::UserRole + 1;

// An entry without a layer still gets a row, with an empty name and its type code.
void add_row(QListWidget* list, const tag_graphics_layer& e, int layer, int sub) {
    const QString name = e.layer ? decode_data_text(e.layer->name().c_str()) : QString();
    QListWidgetItem* item =
        new QListWidgetItem(QStringLiteral("%1%2  [%3]").arg(sub ? "    " : "").arg(name).arg(e.layer_type), list);
    item->setData(kLayerRole, layer);
    item->setData(kSubLayerRole, sub);
}

}  // namespace

void layerListWindow::refresh() {
    list_->clear();
    for (int i = 0; i < gl_man.layer_count(); ++i) {
        const tag_graphics_layer& e = gl_man.graphics_layers[i];
        add_row(list_, e, i, 0);
        graphicsLayerManager* subs = e.layer ? e.layer->sub_layers() : nullptr;
        // Sub-layers count from 1 because 0 stands for the layer itself: the third sub-layer of
        // layer 2 is kept as (2, 3).
        for (int k = 0; subs && k < subs->layer_count(); ++k) add_row(list_, subs->graphics_layers[k], i, k + 1);
    }
}

void layerListWindow::showEvent(QShowEvent* event) {
    refresh();
    QDialog::showEvent(event);
}

void layerListWindow::open_options(QListWidgetItem* item) {
    if (!item) return;
    // Returns only after the dialog has closed. The refresh that follows deletes every row, so
    // item must not be used after it.
    setupOneGraphicsLayer(item->data(kLayerRole).toInt(), item->data(kSubLayerRole).toInt(), this);
    refresh();
}
