// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "sounding/SoundingsDisplayWidget.h"

#include "sounding/stratumDataWidget.h"
#include "sounding/tlogpCanvases.h"

// Holds the two canvases and the strata table of one diagram as tabs 0, 1 and 2, an order
// SoundingWindow relies on; setTlogpGraphics only hands the diagram on, so a caller follows it
// with update to show the new data.
SoundingsDisplayWidget::SoundingsDisplayWidget(mGraphicTlogp* diagram, QGLWidget* mainCanvas,
                                               QWidget* parent)
    : QTabWidget(parent), diagram_(diagram) {
    setTabPosition(QTabWidget::North);
    setGeometry(0, 0, 540, 400);
    diagramCanvas_ = new tlogpDiagramWidget(diagram, mainCanvas, this);
    physicsCanvas_ = new physicsAnalysisWidget(diagram, mainCanvas, this);
    strata_ = new stratumDataWidget(diagram, this);
    addTab(diagramCanvas_, "T-LogP Diagram");
    addTab(physicsCanvas_, "Physics Analysis");
    addTab(strata_, "Strata Data");
    setCurrentIndex(0);
}

void SoundingsDisplayWidget::update() {
    for (QWidget* canvas :
         {static_cast<QWidget*>(diagramCanvas_), static_cast<QWidget*>(physicsCanvas_)}) {
        canvas->update();
        // Unlike update, repaint paints before it returns; Qt skips it for a canvas on a hidden
        // tab.
        canvas->repaint();
    }
    strata_->update();
}

void SoundingsDisplayWidget::setTlogpGraphics(mGraphicTlogp* diagram) {
    diagram_ = diagram;
    diagramCanvas_->setTlogpGraphics(diagram);
    strata_->setTlogpGraphics(diagram);
    physicsCanvas_->setTlogpGraphics(diagram);
}
