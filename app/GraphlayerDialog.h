#pragma once
// The layer manager window: the layers of gl_man as a tree (a model layer's sub-layers under
// it), the buttons acting on the selected rows, check boxes showing and hiding a row, a double
// click opening the row's option dialog, and a context menu giving the page's title or legend
// to a layer. Modeless; the main window makes it once and asks it to rebuild after every
// change of the layer list.
#include <QDialog>

#include "ui_GraphlayerDialog.h"

class LayerListWindow;
class QMenu;
class QAction;
class QStandardItemModel;
class QStandardItem;
struct tag_graphics_layer;

class GraphlayerDialog : public QDialog, public Ui_GraphlayerDialog {
    Q_OBJECT
  public:
    // Actions of manageLayers, in button order.
    enum { kShow = 0, kHide, kModify, kView, kDelete, kReload, kProperties };

    GraphlayerDialog(LayerListWindow* window, QWidget* parent);
    ~GraphlayerDialog() override;

    // Row keys: (layer << 16) | sub, sub 0 for a layer and j + 1 for sub-layer j of a model layer.
    static int row_key(int layer, int sub) { return (layer << 16) | sub; }
    QStandardItemModel* model() const { return model_; }

    void updateGraphicsLayers();  // rebuilds the tree from gl_man
    void showOneGraphicsLayer(int layer, int sub);
    void hideOneGraphicsLayer(int layer, int sub);
    void deleteOneGraphicsLayer(int layer, int sub);
    void reloadOneGraphicsLayer(int layer, int sub);
    void modifyOneGraphicsLayer(int layer, int sub);
    void setupOneGraphicsLayer(int layer, int sub);  // the row's option dialog, modal
    void manageLayers(int action);                   // over the selected rows
    void manageCommon(int action);                   // the follow-up of every action

    using QDialog::setWindowTitle;

  public slots:
    void on_pushButton_Graphlayer_Show_clicked();
    void on_pushButton_Graphlayer_Hide_clicked();
    void on_pushButton_Graphlayer_Modify_clicked();
    void on_pushButton_Graphlayer_View_clicked();
    void on_pushButton_Graphlayer_Delete_clicked();
    void on_pushButton_Graphlayer_Reload_clicked();
    void on_pushButton_Graphlayer_Properties_clicked();
    // Declared before the check-box slot: connected by name in this order, so a click first
    // hands the tree's selection to the layer list.
    void on_treeView_graphicsLayers_clicked();
    void on_treeView_graphicsLayers_clicked(const QModelIndex& index);
    void on_treeView_graphicsLayers_doubleClicked(const QModelIndex& index);
    // A box toggled otherwise than by a click (the space bar) shows or hides its layer too.
    void followCheckBox(QStandardItem* item);
    void showContextMenu(const QPoint& at);
    void setWindowTitle();     // the current row's layer titles the page
    void setWindowLegend();    // the current row's colour bar is the page legend
    void startCrossSection();  // the section line over the current row's model layer

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void addItemToTree(const tag_graphics_layer& entry, int key, bool isDrawingLayer,
                       QStandardItem* parent);
    // The chart of the row may go: true unless it has unsaved edits and the user says No.
    bool may_drop_chart(int layer, const char* what);
    bool showCrossSection(int layer, int sub);  // false for a row of any other kind
    // Shows or hides the row's layer as its box says, and greys or colours its text.
    void apply_check_box(QStandardItem* item, int layer, int sub);
    void follow_entry(QStandardItem* item, const tag_graphics_layer& entry);

    LayerListWindow* main_;      // not owned
    QStandardItemModel* model_;  // owned, no parent
    QMenu* context_menu_;
    QAction* title_action_;
    QAction* section_action_;
    int context_layer_ = -1;  // the row the context menu was opened on
    QAction* legend_action_;
};
