// The soundings window: tool bar, options pane, the three display tabs, the wind pane and the
// index table of one diagram, with a cursor readout at the bottom. It holds no data: every
// pane reads the diagram handed over, which belongs to its sounding layer.
#ifndef TALVIX_SOUNDING_SOUNDINGWINDOW_H
#define TALVIX_SOUNDING_SOUNDINGWINDOW_H

#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QGLWidget;
class QLabel;
class QToolBar;
class PhysicsEstimationTable;
class SoundingsDisplayWidget;
class TlogpOptionsWidget;
class WindDisplayWidget;
class mGraphicTlogp;

// What the window asks of the user, replaceable in tests.
struct soundingWindowSeams {
    std::function<QString(QWidget* parent, const QString& caption, const QString& directory,
                          const QString& filter)>
        saveFileName;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warning;
};
soundingWindowSeams& sounding_window_seams();

class SoundingWindow : public QWidget {
    Q_OBJECT
  public:
    SoundingWindow(mGraphicTlogp* diagram, QGLWidget* mainCanvas, QWidget* parent = nullptr);
    ~SoundingWindow() override;

    void update();  // the display, the wind pane and the index table (hides QWidget::update)
    // Hands a diagram (or none) to every pane, refills the station list and applies its current
    // entry to the diagram. Refreshes nothing.
    void setTlogpGraphics(mGraphicTlogp* diagram);
    mGraphicTlogp* diagram() const { return diagram_; }

    // Writes the canvas of the current tab (the physics canvas for the strata tab) to a picture
    // in the format of the suffix; false with the reason when it cannot.
    bool exportAsImageTo(const QString& path, QString* why = nullptr);

    QAction* action(const QString& text) const;  // by its text; null when none
    QComboBox* stationList() const { return stationList_; }
    QComboBox* topPressureList() const { return topPressureList_; }
    QLabel* statusLabel() const { return status_; }
    TlogpOptionsWidget* optionsPane() const { return options_; }
    SoundingsDisplayWidget* display() const { return display_; }
    WindDisplayWidget* windPane() const { return wind_; }
    PhysicsEstimationTable* indexTable() const { return indices_; }

  public slots:
    void showTlogpOptionsWidget();
    void showWindDisplayWidget();
    void showPhysicsEstimationTable();
    void toggleSkewAbscissa();
    void toggleFoldOrdinate();
    void toggleBackgroundColor();
    void onCurrentStationChanged(int index);
    void exportAsImage();
    void onUpperPressureChanged(int index);
    void onCurrentDisplayWidgetChanged(int index);

  private:
    void createToolBars();
    void setupUi(QGLWidget* mainCanvas);
    void updateStationIdList();
    void updateMaxOrdinateList();
    void createConnections();
    void refreshPanes();
    void applyCurrentStation();
    void alignDiagramBit();

    mGraphicTlogp* diagram_;
    QToolBar* toolBar_ = nullptr;
    QComboBox* stationList_ = nullptr;
    QComboBox* topPressureList_ = nullptr;
    QLabel* status_ = nullptr;
    QList<QAction*> actions_;
    TlogpOptionsWidget* options_ = nullptr;
    SoundingsDisplayWidget* display_ = nullptr;
    WindDisplayWidget* wind_ = nullptr;
    PhysicsEstimationTable* indices_ = nullptr;
};

#endif
