#ifndef TESTS_SUPPORT_GLTEST_CONTEXT_H
#define TESTS_SUPPORT_GLTEST_CONTEXT_H

#include <QImage>
#include <string>

class QGLWidget;

// An OpenGL 3.2 core-profile context for tests: a hidden QGLWidget (needs an
// X display: run under xvfb-run) with GLEW initialised, plus an offscreen
// framebuffer (RGBA8 colour, 24-bit depth, 8-bit stencil) to draw into.
class GLTestContext {
  public:
    // The process's one context, made current; null (with a line on stderr)
    // when no 3.2 core context can be had.
    static GLTestContext* get();

    void makeCurrent();
    QGLWidget* widget() const { return m_widget; }  // the hidden widget holding the context
    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }

    // Binds an offscreen framebuffer of this size for drawing and reading and
    // sets the viewport to it. False when the framebuffer is incomplete.
    bool bindFramebuffer(int width, int height);
    void unbindFramebuffer();  // back to the widget's own framebuffer
    unsigned int framebuffer() const { return m_fbo; }

  private:
    GLTestContext();
    bool init();
    void releaseFramebuffer();

    QGLWidget* m_widget;
    int m_major, m_minor;
    unsigned int m_fbo, m_color, m_depthStencil;
    int m_width, m_height;
};

// Pixels of the bound read framebuffer, top row first (RGBA8888).
QImage gltest_read_pixels(int x, int y, int width, int height);

// The test output folder (made when missing): the build's test-output/, or its gl32/
// below for the run held to GL 3.2, which goes at the same time as the plain one.
std::string gltest_output_dir();

// Writes the image as <name>.png into the test output folder and returns the
// path (empty on failure). For a person to look at, beside a real check.
std::string gltest_save_png(const QImage& image, const std::string& name);

// Pixels whose red, green and blue each lie within tolerance of want.
int gltest_count_near(const QImage& image, QRgb want, int tolerance);

// Drains the GL error queue; returns the first error found (0 when none).
unsigned int gltest_drain_errors();

#endif
