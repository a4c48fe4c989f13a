// The "Strata Data" tab: the per-level physics of the diagram's current station, one row per
// level, a blank row, then the eight special levels.
#ifndef TALVIX_SOUNDING_STRATUMDATAWIDGET_H
#define TALVIX_SOUNDING_STRATUMDATAWIDGET_H

#include <QStandardItemModel>
#include <QWidget>

class QTableView;
class mGraphicTlogp;
struct tag_physics_layer;

// Every cell and header left-aligned.
class leftAlignItemModel : public QStandardItemModel {
    Q_OBJECT
  public:
    explicit leftAlignItemModel(QObject* parent = nullptr) : QStandardItemModel(parent) {}
    leftAlignItemModel(int rows, int columns, QObject* parent = nullptr)
        : QStandardItemModel(rows, columns, parent) {}
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class stratumDataWidget : public QWidget {
    Q_OBJECT
  public:
    stratumDataWidget(mGraphicTlogp* diagram, QWidget* parent);
    void update();                                  // rebuilds all rows (hides QWidget::update)
    void setTlogpGraphics(mGraphicTlogp* diagram);  // empties the table
    leftAlignItemModel* model() const { return model_; }
    QTableView* view() const { return view_; }

    static const int kColumns = 22;

  private:
    void setupUi();
    void addModelItem(const tag_physics_layer* layer, const QString& label);
    mGraphicTlogp* diagram_;
    QTableView* view_ = nullptr;
    leftAlignItemModel* model_ = nullptr;
    int columnCount_ = kColumns;
};

#endif
