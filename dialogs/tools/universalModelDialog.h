#pragma once
// "Universal Model Options": the browser of one gridded model dataset. The tree shows its
// elements by number of dimensions, the lists the times and levels of the picked element and
// the sub-layers the model layer holds. "Create Graphics" makes sub-layers of the picked
// element, times and levels; "Export Layer" writes the one selected sub-layer to a data file.
// Every action takes effect at once; there is nothing to apply or cancel.
#include <QDialog>
#include <QIcon>
#include <QModelIndex>
#include <memory>
#include <vector>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"

class QMenu;
class QStandardItem;
class QStandardItemModel;
class QListWidget;
class graphicsLayerManager;
class mGraphicLayerModelBase;
struct tagUniversalModelElement;

namespace Ui {
class universalModelDialog;
}

class universalModelDialog : public QDialog {
    Q_OBJECT
  public:
    // The layer must outlive the dialog.
    universalModelDialog(mGraphicLayerModelBase* layer, QWidget* parent);
    ~universalModelDialog() override;

    QMenu* createMenu() const { return menu; }

  private slots:
    void on_treeView_gridFields_clicked(const QModelIndex& index);
    void on_listWidget_times_itemSelectionChanged();
    void on_listWidget_levels_itemSelectionChanged();
    void on_pushButton_createLayer_clicked();  // nothing: the button shows its menu
    void on_pushButton_exportLayer_clicked();
    void createContour();
    void createRasterImage();
    void createVolumeRendering();
    void createIsosurface();
    void createFlow();

  private:
    void updateTreeViewContent();
    QModelIndex AddItemToTreeView(int level, const char* text, int iconIndex, int commonIndex);
    void setTreeViewSelection();
    void updateTimesList(const QModelIndex& index);
    void updateLevelsList(const QModelIndex& index);
    void updateLayersList();
    void createPlanerGraphics(int kind);
    QString rasterRefusal(const tagUniversalModelElement& element) const;
    void createVolumeGraphics(int kind);
    void finishCreation();  // the sub-layer list again, and a repaint
    // Fills the times or the levels list for a tree item; left empty when it names no element.
    void fillList(QListWidget* list, const QModelIndex& index, bool levels);
    // The user values of the selected rows, in the order the list reports them.
    static std::vector<int> selectedValues(const QListWidget* list);
    // The element of the current element item; null for a branch or "Derived" item.
    const tagUniversalModelElement* pickedElement() const;

    std::unique_ptr<Ui::universalModelDialog> ui;
    mGraphicLayerModelBase* modelLayer;
    graphicsLayerManager* subLayers;
    QIcon icons[4];
    QStandardItemModel* treeModel;
    QStandardItem* lastItem[2] = {nullptr, nullptr};  // the last items added at levels 0 and 1
    QStandardItemModel* layersModel;
    QModelIndex currentElement;
    QMenu* menu;
    obj_analysis_param oaParam;
    isoline_analysis_param iaParam;
};
