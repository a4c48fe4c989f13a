#ifndef MGRAL_OPENGL3_GLMULTISAMPLETARGET_H
#define MGRAL_OPENGL3_GLMULTISAMPLETARGET_H

// A multisampled framebuffer (4 samples) that a frame is drawn into and then
// resolved, by a blit, into the framebuffer that was bound when it began
// (through a plain one when that is multisampled too):
// anti-aliased edges at the cost of aliased lines. Where the context offers
// no multisampling the frame is drawn aliased into that framebuffer, and a
// line on stderr says so once. Needs the context current.
class glMultisampleTarget {
  public:
    glMultisampleTarget();
    ~glMultisampleTarget();

    // Binds the multisampled framebuffer of the viewport's size; false when
    // the frame goes aliased into the bound framebuffer instead.
    bool begin();
    void resolve();  // copies the picture into the target; drawing may go on
    void end();      // resolves and binds the target again
    bool active() const { return m_active; }
    unsigned int target() const { return m_target; }
    // Where the last resolve left a plain picture to read pixels from.
    unsigned int resolved() const {
        return m_targetSamples > 0 && m_resolveFbo ? m_resolveFbo : m_target;
    }
    // A test seam: a limit of 1 stands for a context without multisampling.
    void setSampleLimit(int samples) { m_limit = samples; }
    // Suspended, the frames that begin go aliased into the bound framebuffer (quick frames
    // while the view moves); the buffers are kept for the next multisampled one.
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool suspended() const { return m_suspended; }
    int samples() const { return m_samples; }

  private:
    bool prepare(int width, int height);
    bool prepareResolve();
    void release();
    void refuse(const char* why);

    unsigned int m_fbo, m_color, m_depthStencil;
    unsigned int m_resolveFbo, m_resolveColor;  // for a multisampled target
    unsigned int m_target;
    int m_targetSamples;
    int m_width, m_height, m_samples, m_limit;
    bool m_active, m_refused, m_resolved, m_suspended;
    bool m_multisampleWasOn;  // GL_MULTISAMPLE before the frame
};

#endif
