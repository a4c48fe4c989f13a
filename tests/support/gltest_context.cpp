/*
 * Gives the tests of a process one shared OpenGL context and an offscreen framebuffer, and reads,
 * saves and checks what was drawn there. GLTestContext::get creates the context on first use and
 * makes it current; bindFramebuffer must follow before drawing, since the pixel reads take
 * whatever framebuffer is bound. The drawn pixels then pass as a QImage to the PNG writer and the
 * colour counter. The GL calls here act on the current context, so they need a successful get
 * first.
 */
#include "support/gltest_context.h"

#include <GL/glew.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGLWidget>
#include <cstdio>
#include <cstdlib>

QGLWidget* gltest_create_widget();  // gltest_widget.cpp

namespace {

// QApplication keeps references to argc and argv, so they live as long as the process rather than
// on a stack.
int g_argc = 1;
char g_arg0[] = "gltest";
char* g_argv[] = {g_arg0, nullptr};

}  // namespace

GLTestContext::GLTestContext()
    : m_widget(nullptr),
      m_major(0),
      m_minor(0),
      m_fbo(0),
      m_color(0),
      m_depthStencil(0),
      m_width(0),
      m_height(0) {}

GLTestContext* GLTestContext::get() {
    static GLTestContext* context = nullptr;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is remembered: later calls return null at once
        // instead of trying again.
        tried = true;
        GLTestContext* c = new GLTestContext;
        if (c->init()) context = c;
        else delete c;
    }
    // Done on every call, as another context may have become current since the last one.
    if (context) context->makeCurrent();
    return context;
}

bool GLTestContext::init() {
    // Qt allows one application object per process and widgets need it, so an existing one is used
    // and a new one is left alive.
    if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    m_widget = gltest_create_widget();
    if (!m_widget || !m_widget->isValid()) {
        std::fprintf(stderr, "GLTestContext::init(): no valid OpenGL context\n");
        return false;
    }
    m_widget->makeCurrent();
    // Makes GLEW load every entry point it can find, even where its extension check, unreliable on
    // core profiles, would skip some. It must be set before glewInit.
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    gltest_drain_errors();  // glewInit leaves GL_INVALID_ENUM on core profiles
    if (err != GLEW_OK) {
        std::fprintf(stderr, "GLTestContext::init(): glewInit failed (%s)\n",
                     reinterpret_cast<const char*>(glewGetErrorString(err)));
        return false;
    }
    glGetIntegerv(GL_MAJOR_VERSION, &m_major);
    glGetIntegerv(GL_MINOR_VERSION, &m_minor);
    // The minor version counts only under major 3: 3.1 is refused, while 3.2 and 4.0 pass.
    if (m_major < 3 || (m_major == 3 && m_minor < 2)) {
        std::fprintf(stderr, "GLTestContext::init(): OpenGL %d.%d is below 3.2\n", m_major,
                     m_minor);
        return false;
    }
    return true;
}

void GLTestContext::makeCurrent() { m_widget->makeCurrent(); }

// The context must be current here. Zeroing the names and the size makes the next bindFramebuffer
// build everything anew.
void GLTestContext::releaseFramebuffer() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
    m_fbo = m_color = m_depthStencil = 0;
    m_width = m_height = 0;
}

bool GLTestContext::bindFramebuffer(int width, int height) {
    // With an unchanged size the old buffers are used again, still holding the last drawing until
    // the caller clears them.
    if (m_fbo == 0 || width != m_width || height != m_height) {
        releaseFramebuffer();
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glGenRenderbuffers(1, &m_color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
        glGenRenderbuffers(1, &m_depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
        // Depth and stencil share one packed buffer, attached to both points by the single call
        // below.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        m_width = width;
        m_height = height;
    }
    // Repeated outside the branch because a framebuffer in use again may have been unbound since,
    // and the viewport changed.
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GLTestContext::unbindFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

QImage gltest_read_pixels(int x, int y, int width, int height) {
    // This format holds bytes in the order R, G, B, A, just as GL_RGBA with GL_UNSIGNED_BYTE
    // delivers them, so rows are read straight into the image.
    QImage image(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    // GL rows run bottom-up; the image's top-down.
    for (int row = 0; row < height; ++row)
        glReadPixels(x, y + height - 1 - row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.scanLine(row));
    return image;
}

std::string gltest_output_dir() {
    QString path = QStringLiteral(TALVIX_TEST_OUTPUT_DIR);
    if (std::getenv("MESA_GL_VERSION_OVERRIDE")) path += QStringLiteral("/gl32");
    QDir().mkpath(path);
    return path.toStdString();
}

std::string gltest_save_png(const QImage& image, const std::string& name) {
    QDir dir(QString::fromStdString(gltest_output_dir()));
    if (!dir.exists()) return std::string();
    QString path = dir.filePath(QString::fromStdString(name) + QStringLiteral(".png"));
    // A name may hold a subfolder ("gl32/..." for the run held to GL 3.2).
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return std::string();
    if (!image.save(path, "PNG")) return std::string();
    return path.toStdString();
}

unsigned int gltest_drain_errors() {
    GLenum first = GL_NO_ERROR;
    // The limit ends the loop even if glGetError keeps reporting an error, as can happen with no
    // current context.
    for (int i = 0; i < 64; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = e;
    }
    return first;
}

// The tolerance is inclusive and applies to each channel by itself; alpha is ignored. A wanted 255
// with tolerance 40 accepts 215 to 255.
int gltest_count_near(const QImage& image, QRgb want, int tolerance) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = image.pixel(x, y);
            if (std::abs(qRed(c) - qRed(want)) <= tolerance &&
                std::abs(qGreen(c) - qGreen(want)) <= tolerance &&
                std::abs(qBlue(c) - qBlue(want)) <= tolerance)
                ++n;
        }
    return n;
}
