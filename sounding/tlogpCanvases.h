// The two OpenGL tabs of the soundings window: the diagram canvas and the physics-profile
// canvas. Both paint the window's diagram through the process-wide toolkit, in contexts that
// share the main canvas's textures, programs and buffers.
#ifndef TALVIX_SOUNDING_TLOGPCANVASES_H
#define TALVIX_SOUNDING_TLOGPCANVASES_H

#include <QGLWidget>
#include <QImage>

class mGraphicTlogp;

class tlogpCanvas : public QGLWidget {
    Q_OBJECT
  public:
    tlogpCanvas(mGraphicTlogp* diagram, const QGLWidget* shareWith, QWidget* parent);
    void setTlogpGraphics(mGraphicTlogp* diagram);
    mGraphicTlogp* diagram() const { return diagram_; }
    // The canvas drawn into a framebuffer of its size; null when it cannot be drawn.
    QImage captureFrame();
    // The readout a mouse move at the pixel writes into the status label.
    QString readout(int x, int y);

  protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    virtual float temperatureAt(float tx, float ty) const = 0;

  private:
    void useOwnViewState();  // the toolkit's flat state at this canvas's size
    mGraphicTlogp* diagram_;
    bool initialised_ = false;
};

// "T-LogP Diagram": the skewed conversion when the diagram is skewed.
class tlogpDiagramWidget : public tlogpCanvas {
    Q_OBJECT
  public:
    tlogpDiagramWidget(mGraphicTlogp* diagram, const QGLWidget* mainCanvas, QWidget* parent)
        : tlogpCanvas(diagram, mainCanvas, parent) {}

  protected:
    float temperatureAt(float tx, float ty) const override;
};

// "Physics Analysis": always the unskewed profile axis.
class physicsAnalysisWidget : public tlogpCanvas {
    Q_OBJECT
  public:
    physicsAnalysisWidget(mGraphicTlogp* diagram, const QGLWidget* mainCanvas, QWidget* parent)
        : tlogpCanvas(diagram, mainCanvas, parent) {}

  protected:
    float temperatureAt(float tx, float ty) const override;
};

#endif
