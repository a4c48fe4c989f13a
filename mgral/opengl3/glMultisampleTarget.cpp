/*
 * Redirects a frame into multisampled renderbuffers and copies the averaged picture back to the
 * framebuffer that was bound before. begin() notes that target and its sample count, has prepare()
 * make or reuse the buffers, and binds them; resolve() blits and lets drawing go on; end()
 * resolves a last time and restores the target and the GL_MULTISAMPLE state. A failure to make the
 * buffers or to resolve goes through refuse(), after which begin() returns false for the life of
 * the object.
 */
#include "mgral/opengl3/glMultisampleTarget.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

glMultisampleTarget::glMultisampleTarget()
    : m_fbo(0),
      m_color(0),
      m_depthStencil(0),
      m_resolveFbo(0),
      m_resolveColor(0),
      m_target(0),
      m_targetSamples(0),
      m_width(0),
      m_height(0),
      m_samples(0),
      m_limit(4),
      m_active(false),
      m_refused(false),
      m_resolved(false),
      m_suspended(false),
      m_multisampleWasOn(true) {}

glMultisampleTarget::~glMultisampleTarget() { release(); }

void glMultisampleTarget::release() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
    if (m_resolveFbo) glDeleteFramebuffers(1, &m_resolveFbo);
    if (m_resolveColor) glDeleteRenderbuffers(1, &m_resolveColor);
    // Zeroed names make a second release harmless and tell prepare() and prepareResolve() to build
    // anew.
    m_fbo = m_color = m_depthStencil = m_resolveFbo = m_resolveColor = 0;
    m_width = m_height = m_samples = 0;
}

void glMultisampleTarget::refuse(const char* why) {
    if (!m_refused)
        std::fprintf(stderr, "mgral_opengl3: %s; lines and edges are drawn aliased\n", why);
    m_refused = true;
    release();
}

bool glMultisampleTarget::prepare(int width, int height) {
    // Buffers are reused while the size holds, so a new sample limit takes effect only when they
    // are next made.
    if (m_fbo && width == m_width && height == m_height) return true;
    release();
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // The least of 4, the limit and what the context offers; below 2 there is nothing to average.
    const int samples = std::min(std::min(4, m_limit), static_cast<int>(most));
    if (samples < 2) {
        refuse("the context offers no multisampling");
        return false;
    }
    glGenFramebuffers(1, &m_fbo);
    glGenRenderbuffers(1, &m_color);
    glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    // Colour and depth need the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_depthStencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The target is bound again before refuse() can delete m_fbo, since deleting a bound
    // framebuffer would leave framebuffer 0 bound. begin() must have set m_target by now.
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    if (!complete || glGetError() != GL_NO_ERROR) {
        refuse("no multisampled framebuffer could be had");
        return false;
    }
    m_width = width;
    m_height = height;
    m_samples = samples;
    return true;
}

bool glMultisampleTarget::begin() {
    if (m_active) return true;
    if (m_refused || m_suspended) return false;
    GLint bound = 0, vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, vp);
    // Another target may have another format, so its first resolve is checked afresh.
    if (static_cast<unsigned int>(bound) != m_target) m_resolved = false;
    m_target = static_cast<unsigned int>(bound);
    GLint targetSamples = 0;
    glGetIntegerv(GL_SAMPLES, &targetSamples);  // of the bound draw framebuffer
    m_targetSamples = targetSamples;
    // The buffers reach from the origin to the viewport's far corner, so viewport and blit need no
    // offset: a viewport at 10, 20 of 300 by 200 gives 310 by 220.
    const int width = vp[0] + vp[2], height = vp[1] + vp[3];
    // An empty viewport only skips this frame; nothing is refused and a later begin() tries again.
    if (width <= 0 || height <= 0 || !prepare(width, height)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // Qt turns multisampling off in a context whose own framebuffer has none.
    m_multisampleWasOn = glIsEnabled(GL_MULTISAMPLE) == GL_TRUE;
    glEnable(GL_MULTISAMPLE);
    m_active = true;
    return true;
}

// A plain framebuffer the picture is resolved into first when the target is
// multisampled itself: a blit between two multisampled buffers copies the
// samples, and a window's own multisampling may never average them.
bool glMultisampleTarget::prepareResolve() {
    // Made on first need and deleted by release() with the other buffers, so its size stays that
    // of m_fbo.
    if (m_resolveFbo) return true;
    glGenFramebuffers(1, &m_resolveFbo);
    glGenRenderbuffers(1, &m_resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, m_resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              m_resolveColor);
    return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void glMultisampleTarget::resolve() {
    if (!m_active) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    // The first blit averages the samples into the plain framebuffer, which then becomes the
    // source of the second.
    if (m_targetSamples > 0 && prepareResolve()) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_target);
    // Only colour is copied; the target's depth and stencil stay untouched. Source and destination
    // rectangles are equal, as a multisampled blit requires.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // The first resolve into a target shows whether its format takes one.
    const bool failed = !m_resolved && glGetError() != GL_NO_ERROR;
    m_resolved = true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    if (failed) {
        // The target's format cannot take the resolve: draw into it directly from now on.
        glBindFramebuffer(GL_FRAMEBUFFER, m_target);
        // The state end() would restore is put back here, because clearing m_active makes end()
        // return early.
        if (!m_multisampleWasOn) glDisable(GL_MULTISAMPLE);
        m_active = false;
        refuse("the picture cannot be resolved into the window's framebuffer");
    }
}

void glMultisampleTarget::end() {
    if (!m_active) return;
    resolve();
    // A failed resolve has already bound the target and deleted the buffers.
    if (!m_active) return;
    glBindFramebuffer(GL_FRAMEBUFFER, m_target);
    if (!m_multisampleWasOn) glDisable(GL_MULTISAMPLE);
    m_active = false;
}
