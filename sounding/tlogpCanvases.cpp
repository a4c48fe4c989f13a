// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "sounding/tlogpCanvases.h"

#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>

#include "mgral/opengl3/GLCoreContext.h"
#include "mgral/offscreenFrame.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/soundingsStatusbar.h"

namespace {

QGLFormat canvasFormat() {
    QGLFormat format;
    format.setVersion(3, 2);
    format.setProfile(QGLFormat::CoreProfile);
    format.setSampleBuffers(false);
    format.setDepth(true);
    format.setStencil(true);
    format.setStencilBufferSize(8);
    return format;
}

QOpenGLContext* made_context = nullptr;  // from GLCoreContext::create to the canvas being built

}  // namespace

tlogpCanvas::tlogpCanvas(mGraphicTlogp* diagram, const QGLWidget* shareWith, QWidget* parent)
    : QGLWidget(GLCoreContext::create(shareWith ? shareWith->format() : canvasFormat(),
                                      &made_context, shareWith),
                parent, shareWith),
      diagram_(diagram) {
    // A child goes after the QGLWidget destructor has released the QGLContext wrapping it.
    if (made_context) made_context->setParent(this);
    made_context = nullptr;
    setMouseTracking(true);
}

void tlogpCanvas::setTlogpGraphics(mGraphicTlogp* diagram) {
    diagram_ = diagram;
    // A diagram handed over takes the shown canvas's geometry at once, not at the next
    // resize; a canvas behind its tab leaves it alone (the diagram's size is shared).
    if (diagram_ && isVisible() && width() > 0 && height() > 0)
        diagram_->setSize(width(), height());
}

void tlogpCanvas::initializeGL() {
    if (mgral::_instance) mgral::setupSharedContext();
    initialised_ = true;
}

void tlogpCanvas::resizeGL(int w, int h) {
    if (diagram_) diagram_->setSize(w, h);
    if (mgral::_instance) mgral::setupProjectionViewport(w, h);
}

void tlogpCanvas::useOwnViewState() {
    mgral::setDimension(0);
    mgral::setupProjectionViewport(width(), height());
    mgral::setupModelView(0, 0, 1, 1);
}

void tlogpCanvas::paintGL() {
    if (!mgral::_instance) return;
    useOwnViewState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!diagram_) return;
    // Both canvases draw the one diagram: each frame is laid out for the canvas drawing it.
    diagram_->setSize(width(), height());
    diagram_->Draw();
}

QImage tlogpCanvas::captureFrame() {
    makeCurrent();
    if (!mgral::_instance) return QImage();
    if (!initialised_) initializeGL();  // a tab never shown yet
    if (diagram_) diagram_->setSize(width(), height());
    return render_offscreen_frame(width(), height(), [this] { paintGL(); });
}

QString tlogpCanvas::readout(int x, int y) {
    if (!diagram_ || !mgral::_instance) return QString();
    makeCurrent();
    useOwnViewState();
    float tx = 0, ty = 0;
    mgral::convertCoordDev2Toolkit(x, y, &tx, &ty);
    return QString::asprintf("(x = %d, y = %d), (t = %.1f, p = %.1f)", x, y, temperatureAt(tx, ty),
                             diagram_->y2p(ty));
}

void tlogpCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!diagram_) return;
    const QString text = readout(event->x(), event->y());
    if (soundingsStatusbar && !text.isEmpty()) soundingsStatusbar->setText(text);
}

float tlogpDiagramWidget::temperatureAt(float tx, float ty) const {
    return diagram()->skewAbscissa ? diagram()->x2t_skew(tx, ty) : diagram()->x2t(tx);
}

float physicsAnalysisWidget::temperatureAt(float tx, float) const { return diagram()->x2t(tx); }
