/*
 * Creates a QOpenGLContext from a QGLFormat and wraps it in a QGLContext. If creation fails, it
 * returns a plain QGLContext of the requested format and made stays null.
 */
#include "mgral/opengl3/GLCoreContext.h"

#include <QGLWidget>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QGLContext* GLCoreContext::create(const QGLFormat& format, QOpenGLContext** made,
                                  const QGLWidget* shareWith) {
    if (made) *made = nullptr;
    QSurfaceFormat surface = QGLFormat::toSurfaceFormat(format);
    surface.setOption(QSurfaceFormat::DeprecatedFunctions);
    QOpenGLContext* context = new QOpenGLContext;
    context->setFormat(surface);
    // Sharing has to be set before create(), which fixes it.
    if (shareWith && shareWith->context())
        context->setShareContext(shareWith->context()->contextHandle());
    if (!context->create()) {
        delete context;
        return new QGLContext(format);
    }
    // The wrapper does not own the context it wraps.
    if (made) *made = context;
    return QGLContext::fromOpenGLContext(context);
}
