// The three tabs of the soundings window: the diagram canvas, the physics canvas and the
// strata table.
#ifndef TALVIX_SOUNDING_SOUNDINGSDISPLAYWIDGET_H
#define TALVIX_SOUNDING_SOUNDINGSDISPLAYWIDGET_H

#include <QTabWidget>

class QGLWidget;
class mGraphicTlogp;
class physicsAnalysisWidget;
class stratumDataWidget;
class tlogpDiagramWidget;

class SoundingsDisplayWidget : public QTabWidget {
    Q_OBJECT
  public:
    SoundingsDisplayWidget(mGraphicTlogp* diagram, QGLWidget* mainCanvas, QWidget* parent);
    void update();  // repaints both canvases at once and rebuilds the strata table
    void setTlogpGraphics(mGraphicTlogp* diagram);
    mGraphicTlogp* diagram() const { return diagram_; }
    tlogpDiagramWidget* diagramCanvas() const { return diagramCanvas_; }
    physicsAnalysisWidget* physicsCanvas() const { return physicsCanvas_; }
    stratumDataWidget* strataTable() const { return strata_; }

  private:
    mGraphicTlogp* diagram_;
    tlogpDiagramWidget* diagramCanvas_;
    physicsAnalysisWidget* physicsCanvas_;
    stratumDataWidget* strata_;
};

#endif
