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

void layerListWindow::refresh() {
    list_->clear();
    for (const tag_graphics_layer& e : gl_man.graphics_layers) {
        const QString name = e.layer ? decode_data_text(e.layer->name().c_str()) : QString();
        list_->addItem(QStringLiteral("%1  [%2]").arg(name).arg(e.layer_type));
    }
}

void layerListWindow::showEvent(QShowEvent* event) {
    refresh();
    QDialog::showEvent(event);
}

void layerListWindow::open_options(QListWidgetItem* item) {
    const int row = list_->row(item);
    if (row < 0) return;
    setupOneGraphicsLayer(row, 0, this);
    refresh();
}
