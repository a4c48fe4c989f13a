// The index pane of the soundings window: the stability and convection indices of the
// diagram's current station on seven pages of a tool box.
#ifndef TALVIX_SOUNDING_PHYSICSESTIMATIONTABLE_H
#define TALVIX_SOUNDING_PHYSICSESTIMATIONTABLE_H

#include <QString>
#include <QToolBox>
#include <vector>

class QStandardItemModel;
class QTableView;
class mGraphicTlogp;

class PhysicsEstimationTable : public QToolBox {
    Q_OBJECT
  public:
    PhysicsEstimationTable(mGraphicTlogp* diagram, QWidget* parent);
    void update();  // rebuilds every page from the current station (hides QWidget::update)
    void setTlogpGraphics(mGraphicTlogp* diagram) { diagram_ = diagram; }
    static void addModelItem(QStandardItemModel* model, const QString& name, const QString& value,
                             const QString& description);
    QStandardItemModel* pageModel(int page) const { return models_[page]; }
    QTableView* pageView(int page) const { return views_[page]; }
    int pageCount() const { return int(models_.size()); }

  private:
    void setupUi();
    mGraphicTlogp* diagram_;
    std::vector<QTableView*> views_;
    std::vector<QStandardItemModel*> models_;
};

#endif
