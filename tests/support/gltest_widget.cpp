// Kept apart from the GLEW code: Qt's context header may not follow glew.h.
#include <QGLWidget>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// A hidden widget on a 3.2 core-profile context. The context is made here,
// not by QGLWidget, so that it is not forward-compatible: such a context
// refuses lines wider than one pixel.
QGLWidget* gltest_create_widget() {
    QGLFormat format;
    format.setVersion(3, 2);
    format.setProfile(QGLFormat::CoreProfile);
    format.setSampleBuffers(true);
    format.setDepth(true);
    format.setStencil(true);
    format.setStencilBufferSize(8);
    format.setDoubleBuffer(true);
    QSurfaceFormat surface = QGLFormat::toSurfaceFormat(format);
    surface.setOption(QSurfaceFormat::DeprecatedFunctions);
    QOpenGLContext* context = new QOpenGLContext;
    context->setFormat(surface);
    if (!context->create()) {
        delete context;
        return nullptr;
    }
    QGLWidget* widget = new QGLWidget(QGLContext::fromOpenGLContext(context));
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->resize(64, 64);
    widget->show();
    return widget;
}
