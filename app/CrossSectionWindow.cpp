// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"
#include "mgral/mgral_toolkit.h"

#include "app/CrossSectionWindow.h"

#include <QOpenGLContext>
#include <QVBoxLayout>

#include "graphics/mGraphicComponent.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "mgral/opengl3/GLCoreContext.h"
#include "mgral/offscreenFrame.h"

namespace {

// Kept outside the class because the base class is constructed from this context before the canvas
// has members of its own.
QOpenGLContext* made_context = nullptr;  // from GLCoreContext::create to the canvas being built

// The flat view of the section canvas, and what it changes of the main canvas's.
class FlatCanvasScope {
  public:
    // These values are shared with the main canvas, so the initialisers save them before the body
    // overwrites them.
    FlatCanvasScope(int width, int height)
        : dimension_(mGraphicComponent::dimension),
          toolkitDimension_(mgral::_instance ? mgral::_instance->getDimension() : 0),
          scale_(mGraphicComponent::scale),
          offsetx_(mGraphicComponent::offsetx),
          offsety_(mGraphicComponent::offsety) {
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = 1;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = 0;
        mgral::setDimension(0);
        mgral::setupProjectionViewport(width, height);
        mgral::setupModelView(0, 0, 1, 1);
    }
    // Viewport, projection and model view stay as the constructor set them; the main canvas sets
    // its own at each paint.
    ~FlatCanvasScope() {
        mGraphicComponent::dimension = dimension_;
        mGraphicComponent::scale = scale_;
        mGraphicComponent::offsetx = offsetx_;
        mGraphicComponent::offsety = offsety_;
        mgral::setDimension(toolkitDimension_);
    }

  private:
    GRAPHICS_DIMENSION dimension_;
    int toolkitDimension_;
    float scale_, offsetx_, offsety_;
};

}  // namespace

crossSectionCanvas::crossSectionCanvas(const QGLWidget* shareWith, QWidget* parent)
    : QGLWidget(GLCoreContext::create(shareWith->format(), &made_context, shareWith), parent,
                shareWith) {
    // A child goes after the QGLWidget destructor has released the QGLContext wrapping it.
    if (made_context) made_context->setParent(this);
    // Cleared so that the next canvas cannot take over this one's context.
    made_context = nullptr;
}

void crossSectionCanvas::setSection(mGraphicLayerCrossSection* section) {
    section_ = section;
    // A canvas without an area passes no size yet; resizeGL delivers it later.
    if (section_ && width() > 0 && height() > 0) section_->SetCanvasSize(width(), height());
}

void crossSectionCanvas::initializeGL() {
    if (mgral::_instance) mgral::setupSharedContext();
    // Lets captureFrame skip the set-up when Qt has already run it.
    initialised_ = true;
}

void crossSectionCanvas::resizeGL(int w, int h) {
    // captureFrame comes through here each time, so an unchanged size is not passed on again.
    if (section_ && (section_->canvas_width != w || section_->canvas_height != h))
        section_->SetCanvasSize(w, h);
}

void crossSectionCanvas::drawSection() {
    // Declared first and alive to the end of the function, so the section draws in the flat state
    // and the main canvas's values return afterwards.
    FlatCanvasScope flat(width(), height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (section_) section_->DrawCrossSectionGraphics();
}

void crossSectionCanvas::paintGL() {
    if (mgral::_instance) drawSection();
}

QImage crossSectionCanvas::captureFrame() {
    makeCurrent();
    if (!mgral::_instance) return QImage();
    // A canvas that was never shown has had no initializeGL call from Qt, so the set-up is made
    // here, after makeCurrent has given it a context and before the size is passed on.
    if (!initialised_) initializeGL();
    resizeGL(width(), height());
    return render_offscreen_frame(width(), height(), [this] { drawSection(); });
}

CrossSectionWindow::CrossSectionWindow(QGLWidget* mainCanvas, QWidget* parent)
    : QWidget(parent, Qt::Window), canvas_(new crossSectionCanvas(mainCanvas, this)) {
    setWindowTitle(tr("Cross Section"));
    setObjectName("crossSectionWindow");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    resize(800, 600);
}

// The canvas keeps a plain pointer, so null has to be set here before the layer is deleted.
void CrossSectionWindow::setSection(mGraphicLayerCrossSection* section) {
    canvas_->setSection(section);
    redraw();
}

mGraphicLayerCrossSection* CrossSectionWindow::section() const { return canvas_->section(); }

void CrossSectionWindow::redraw() {
    const mGraphicLayerCrossSection* shown = section();
    const QString what = shown ? QString::fromLocal8Bit(shown->title().c_str()) : QString();
    setWindowTitle(what.isEmpty() ? tr("Cross Section") : tr("Cross Section - %1").arg(what));
    // Only schedules the paint, so several calls before the next turn of the event loop cost one
    // drawing.
    canvas_->update();
}
