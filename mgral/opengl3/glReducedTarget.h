#ifndef MGRAL_OPENGL3_GLREDUCEDTARGET_H
#define MGRAL_OPENGL3_GLREDUCEDTARGET_H

#include <memory>

// A framebuffer at a fraction of the viewport's resolution that volumes are
// drawn into while the view moves, then blended over the viewport, stretched:
// the same picture from a quarter of the fragments. It starts with the scene's
// depth (and stencil), so what stands in front of a volume still hides it.
// Drawing inside blends as the backend does, with the alpha accumulated for
// the blend over the scene. Needs the context current.
class glShaderManager;
class glContextVertexArray;

class glReducedTarget {
  public:
    // A reduction of factor on each axis; the shader manager builds the blending program.
    glReducedTarget(glShaderManager* shaders, int factor = 2);
    ~glReducedTarget();

    // Binds the cleared reduced framebuffer with the scene's depth and its viewport; false,
    // nothing changed, when it cannot be had (the caller draws at full resolution then).
    bool begin();
    // Blends the picture over the viewport of the framebuffer bound at begin, binds that again
    // and puts back the viewport and the state begin changed.
    void end();

    int factor() const { return m_factor; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    unsigned pictures() const { return m_pictures; }  // blended so far, for the tests

  private:
    glReducedTarget(const glReducedTarget&) = delete;
    glReducedTarget& operator=(const glReducedTarget&) = delete;
    bool prepare(int width, int height, unsigned depthFormat);
    bool preparePicture();
    void release();
    void refuse(const char* why);
    // The depth buffer format the bound draw framebuffer's depth blits into; 0 when none does.
    static unsigned matchingDepthFormat(unsigned framebuffer);

    glShaderManager* m_shaders;
    int m_factor;
    unsigned m_fbo = 0, m_color = 0, m_depth = 0, m_depthFormat = 0;
    unsigned m_program = 0;
    std::shared_ptr<glContextVertexArray> m_vao;  // none bound, but core draws need one
    int m_width = 0, m_height = 0;
    unsigned m_pictures = 0;
    bool m_active = false, m_refused = false;
    // What begin found: the framebuffer, the viewport, the blending and the clear colour.
    int m_target = 0, m_viewport[4] = {0, 0, 0, 0};
    int m_blend[4] = {0, 0, 0, 0};
    float m_clear[4] = {0, 0, 0, 0};
};

#endif
