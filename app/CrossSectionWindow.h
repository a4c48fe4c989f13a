// The cross-section window: a window of its own with one OpenGL canvas that
// draws a cross-section layer's section (its sub-layers, frame and axes) in
// a context sharing the main canvas's textures, programs and buffers.
#ifndef TALVIX_APP_CROSSSECTIONWINDOW_H
#define TALVIX_APP_CROSSSECTIONWINDOW_H

#include <QGLWidget>
#include <QImage>
#include <QWidget>

class mGraphicLayerCrossSection;

class crossSectionCanvas : public QGLWidget {
    Q_OBJECT
  public:
    crossSectionCanvas(const QGLWidget* shareWith, QWidget* parent);
    // The layer drawn (not owned); it takes the canvas's size at once.
    void setSection(mGraphicLayerCrossSection* section);
    mGraphicLayerCrossSection* section() const { return section_; }
    // The section drawn into a framebuffer of the canvas's size; null when it cannot be drawn.
    QImage captureFrame();

  protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

  private:
    void drawSection();
    mGraphicLayerCrossSection* section_ = nullptr;
    bool initialised_ = false;
};

class CrossSectionWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CrossSectionWindow(QGLWidget* mainCanvas, QWidget* parent = nullptr);
    void setSection(mGraphicLayerCrossSection* section);
    mGraphicLayerCrossSection* section() const;
    crossSectionCanvas* canvas() const { return canvas_; }
    // The section drawn again (new sub-layers, another time or level).
    void redraw();

  private:
    crossSectionCanvas* canvas_;
};

#endif
