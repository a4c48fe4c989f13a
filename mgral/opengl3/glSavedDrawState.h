#ifndef MGRAL_OPENGL3_GLSAVEDDRAWSTATE_H
#define MGRAL_OPENGL3_GLSAVEDDRAWSTATE_H

// The GL state a draw of its own program changes (program, vertex array, unit 0's 2D texture
// and the active unit, depth function, mask and test, blending and culling), read when made
// and put back as it was when destroyed. A program deleted while it was current is not put
// back.
class glSavedDrawState {
  public:
    glSavedDrawState();
    ~glSavedDrawState();

  private:
    glSavedDrawState(const glSavedDrawState&) = delete;
    glSavedDrawState& operator=(const glSavedDrawState&) = delete;
    int m_program = 0, m_vertexArray = 0, m_unit = 0, m_texture = 0, m_depthFunc = 0;
    unsigned char m_depthMask = 1, m_depthTest = 0, m_blend = 0, m_cull = 0;
};

#endif
