#ifndef MGRAL_OPENGL3_GLCORECONTEXT_H
#define MGRAL_OPENGL3_GLCORECONTEXT_H

#include <QGLContext>

class QGLWidget;
class QOpenGLContext;

// A QGLContext over a core-profile QOpenGLContext that keeps the deprecated entry points (a
// forward-compatible context refuses lines wider than one pixel), optionally sharing textures,
// programs and buffers with another canvas's context. The wrapper does not own what it wraps:
// the QOpenGLContext made is returned through made, for the caller to own.
class GLCoreContext {
  public:
    static QGLContext* create(const QGLFormat& format, QOpenGLContext** made = nullptr,
                              const QGLWidget* shareWith = nullptr);
};

#endif
