#pragma once
// "Graph Layer Manager": the layers of gl_man in drawing order, each model layer followed by
// its sub-layers (indented); a double click on one opens its option dialog. A plain list until the layer manager window with its tree takes over.
#include <QDialog>

class QListWidget;
class QListWidgetItem;

class layerListWindow : public QDialog {
    Q_OBJECT
public:
    explicit layerListWindow(QWidget* parent);

    QListWidget* list() const { return list_; }

public slots:
    void refresh();  // one line per layer and sub-layer: its name and type code

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void open_options(QListWidgetItem* item);

private:
    QListWidget* list_;
};
