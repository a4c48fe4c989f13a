/*
 * Redirects drawing into a temporary framebuffer, reads the pixels back and turns them into an
 * image that can be saved by suffix. render_offscreen_frame flips and converts what
 * read_offscreen_frame returns, and save_frame_picture is a separate step that needs no OpenGL. An
 * empty vector or null image carries failure from one step to the next. FrameTarget ties the
 * redirection to a scope, so early returns also put the previous framebuffers and viewport back.
 */
#include <GL/glew.h>

#include "mgral/offscreenFrame.h"

#include <QFileInfo>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mgral/mgral.h"

namespace {

// A framebuffer object with RGBA8 colour and a packed depth-stencil buffer,
// bound for drawing and reading while it lives.
class FrameTarget {
  public:
    FrameTarget(int width, int height) {
        // The old bindings are read before anything is bound; draw and read framebuffers can
        // differ, so both are kept.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read_);
        glGetIntegerv(GL_VIEWPORT, previous_viewport_);
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_stencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_stencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // Bound before the attachments, which go to whichever framebuffer is current.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_stencil_);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Binding a framebuffer leaves the viewport alone, so it is set to the new size here.
        glViewport(0, 0, width, height);
    }
    ~FrameTarget() {
        // Restored before the deletion, so the framebuffer being deleted is no longer bound.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous_draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous_read_));
        glViewport(previous_viewport_[0], previous_viewport_[1], previous_viewport_[2],
                   previous_viewport_[3]);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_stencil_);
    }
    // The object owns its GL names; a copy would delete them a second time.
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;
    bool complete() const { return complete_; }

  private:
    GLuint fbo_ = 0, color_ = 0, depth_stencil_ = 0;
    GLint previous_draw_ = 0, previous_read_ = 0;
    GLint previous_viewport_[4] = {0, 0, 0, 0};
    bool complete_ = false;
};

}  // namespace

std::vector<unsigned char> read_offscreen_frame(int width, int height,
                                                const std::function<void()>& draw) {
    std::vector<unsigned char> frame;
    if (!mgral::_instance || width <= 0 || height <= 0) {
        std::fprintf(stderr, "read_offscreen_frame(): no toolkit or an empty frame\n");
        return frame;
    }
    // Lives until the function returns, so the pixels are read while it is still bound.
    FrameTarget target(width, height);
    if (!target.complete()) {
        std::fprintf(stderr, "read_offscreen_frame(): no framebuffer of %d x %d\n", width, height);
        return frame;
    }
    // Calling an empty std::function would throw, so it is skipped.
    if (draw) draw();
    unsigned char* rgba = nullptr;
    int w = 0, h = 0;
    // A frame of another size counts as a failure, since callers index the bytes by the width and
    // height they asked for.
    if (mgral::getFramePixels(&w, &h, &rgba) != 0 || w != width || h != height) {
        std::fprintf(stderr, "read_offscreen_frame(): the frame cannot be read\n");
    } else {
        // Widened to size_t before multiplying, so a large frame does not overflow int.
        frame.assign(rgba, rgba + size_t(w) * size_t(h) * 4);
    }
    // The pixel buffer belongs to this function on both branches; free accepts null if none was
    // handed over.
    std::free(rgba);
    return frame;
}

QImage render_offscreen_frame(int width, int height, const std::function<void()>& draw) {
    const std::vector<unsigned char> rgba = read_offscreen_frame(width, height, draw);
    if (rgba.empty()) return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return QImage();
    // Rows come bottom-up; the window shows the frame opaque, and so does the picture.
    for (int row = 0; row < height; ++row) {
        // At height 600, picture row 0 copies buffer row 599, which starts at byte 599 * width *
        // 4.
        const unsigned char* in = rgba.data() + size_t(height - 1 - row) * size_t(width) * 4;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < width; ++x, in += 4) out[x] = qRgb(in[0], in[1], in[2]);
    }
    return image;
}

QString picture_type_of(const QString& path) {
    // Only the text after the last dot counts, so "globe.v2.PNG" gives "PNG".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "png") return "PNG";
    if (suffix == "jpg" || suffix == "jpeg") return "JPG";
    return QString();
}

bool save_frame_picture(const QImage& frame, const QString& path, QString* why) {
    const QString type = picture_type_of(path);
    // Returns false so that a failing check can report and leave in one statement.
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        std::fprintf(stderr, "save_frame_picture(): %s\n", reason.toLocal8Bit().constData());
        return false;
    };
    if (type.isEmpty())
        return refuse(QString("%1: the file name needs the suffix png, jpg or jpeg").arg(path));
    if (frame.isNull()) return refuse(QString("%1: there is no picture of the canvas").arg(path));
    // Created after the checks, so a refused call does not touch the file. The type is passed
    // explicitly to keep it in step with picture_type_of.
    QImageWriter writer(path, type.toLatin1());
    if (type == "JPG") writer.setQuality(95);
    if (!writer.write(frame)) return refuse(QString("%1: %2").arg(path, writer.errorString()));
    return true;
}
