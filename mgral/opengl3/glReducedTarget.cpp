/*
 * Copies the scene's depth under the current viewport into a smaller framebuffer, sends the
 * drawing there, and later composites the colour over the scene. begin() records the GL state it
 * is about to change, builds the program and buffers on demand, blits the depth and switches over;
 * end() goes back to the recorded framebuffer and draws one textured quad. The two must be paired,
 * since end() relies on what begin() recorded. A failure to build or to blit is remembered and
 * turns the reduction off for the life of the object, while an unsuitable viewport or framebuffer
 * only skips that one begin().
 */
#include "mgral/opengl3/glReducedTarget.h"

#include <GL/glew.h>

#include <cstdio>

#include "mgral/opengl3/glContextVertexArray.h"
#include "mgral/opengl3/glSavedDrawState.h"
#include "mgral/opengl3/glShaderManager.h"

namespace {

// The viewport's quad from the vertex number, and the picture stretched over it.
const char* const kVertexStage =
    "out vec2 uv;\n"
    "void main() {\n"
    "    uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
    "    gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);\n"
    "}\n";
const char* const kFragmentStage =
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "uniform sampler2D picture;\n"
    "void main() { fragColor = texture(picture, uv); }\n";

// Decides both the attachment point in prepare() and the blit mask in begin(), which have to agree
// on whether a stencil is there.
bool hasStencil(unsigned format) {
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8;
}

}  // namespace

// A factor of 1 or less would reduce nothing or divide by zero in begin(), so it becomes 2.
glReducedTarget::glReducedTarget(glShaderManager* shaders, int factor)
    : m_shaders(shaders), m_factor(factor > 1 ? factor : 2) {}

glReducedTarget::~glReducedTarget() {
    release();
    if (m_program) glDeleteProgram(m_program);
}

// Zeroed names mean "none", so calling this twice does no harm. The program and vertex array stay,
// as they do not depend on the size.
void glReducedTarget::release() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteTextures(1, &m_color);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    m_fbo = m_color = m_depth = m_depthFormat = 0;
    m_width = m_height = 0;
}

// Gives up for good: begin() returns false from now on, and the message is printed only once.
void glReducedTarget::refuse(const char* why) {
    if (!m_refused)
        std::fprintf(stderr, "glReducedTarget: %s; volumes are drawn at full resolution\n", why);
    m_refused = true;
    release();
}

// A depth blit needs the same format on both sides, so the format is worked out from the sizes and
// types of the scene's attachments. The default framebuffer names its buffers GL_DEPTH and
// GL_STENCIL, other framebuffers use attachment points.
unsigned glReducedTarget::matchingDepthFormat(unsigned framebuffer) {
    const GLenum depth = framebuffer ? GL_DEPTH_ATTACHMENT : GL_DEPTH;
    const GLenum stencil = framebuffer ? GL_STENCIL_ATTACHMENT : GL_STENCIL;
    auto query = [](GLenum attachment, GLenum what) {
        GLint value = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, what, &value);
        return value;
    };
    // The type comes first, because asking for the size of an attachment that is not there is a GL
    // error.
    if (query(depth, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE) return 0;
    const GLint bits = query(depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    const bool floating = query(depth, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_FLOAT;
    const bool withStencil = query(stencil, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE &&
                             query(stencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8;
    if (floating)
        return bits == 32 ? (withStencil ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F) : 0;
    // Only 24-bit fixed depth has a packed format with stencil; with 16 or 32 bits the stencil is
    // left behind.
    switch (bits) {
        case 16: return GL_DEPTH_COMPONENT16;
        case 24: return withStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
        case 32: return GL_DEPTH_COMPONENT32;
        default: return 0;
    }
}

// Keeps the buffers while size and format stay the same, otherwise makes them all anew. The size
// is recorded only on success; after a failure the caller's refuse() frees what was made.
bool glReducedTarget::prepare(int width, int height, unsigned depthFormat) {
    if (m_fbo && width == m_width && height == m_height && depthFormat == m_depthFormat)
        return true;
    release();
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGenTextures(1, &m_color);
    glBindTexture(GL_TEXTURE_2D, m_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter wants mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps the linear filter from mixing in the opposite edge at the border of the stretched
    // picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, hasStencil(depthFormat) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
        GL_RENDERBUFFER, m_depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // begin() has set m_target before calling, so the scene's framebuffer is bound again either
    // way.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_target));
    if (!complete) return false;
    m_width = width;
    m_height = height;
    m_depthFormat = depthFormat;
    return true;
}

// Made at the first begin() and kept. The 0 says that no attributes follow, as the vertex stage
// works from gl_VertexID alone.
bool glReducedTarget::preparePicture() {
    if (!m_program && m_shaders)
        m_program = m_shaders->LoadShaderPairSrcWithAttributes(kVertexStage, kFragmentStage, 0);
    if (m_program && !m_vao) {
        // The caller's vertex array is bound again whatever create() leaves bound.
        GLint vao = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        m_vao = glContextVertexArray::create();
        glBindVertexArray(GLuint(vao));
    }
    return m_program && m_vao;
}

bool glReducedTarget::begin() {
    // A second begin() before end() changes nothing, and a single end() closes both.
    if (m_active) return true;
    if (m_refused) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_target);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    const int w = m_viewport[2], h = m_viewport[3];
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // A multisampled scene's depth cannot be blitted to another size: full resolution then.
    const unsigned depthFormat = matchingDepthFormat(unsigned(m_target));
    // Returns without refuse(), since the next call may find another viewport or framebuffer that
    // suits.
    if (w <= 0 || h <= 0 || samples > 0 || depthFormat == 0) return false;
    if (!preparePicture()) {
        refuse("the blending program could not be made");
        return false;
    }
    // Must be read before prepare(), which overwrites both values.
    const bool first = m_fbo == 0 || depthFormat != m_depthFormat;
    // Rounds up, so 801 pixels at factor 2 give (801 + 1) / 2 = 401, and a width of 1 still gives
    // 1 rather than 0.
    if (!prepare((w + m_factor - 1) / m_factor, (h + m_factor - 1) / m_factor, depthFormat)) {
        refuse("no reduced framebuffer could be had");
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_target));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
    const GLbitfield buffers =
        GL_DEPTH_BUFFER_BIT | (hasStencil(m_depthFormat) ? GL_STENCIL_BUFFER_BIT : 0);
    // Depth and stencil can only be blitted with GL_NEAREST.
    glBlitFramebuffer(m_viewport[0], m_viewport[1], m_viewport[0] + w, m_viewport[1] + h, 0, 0,
                      m_width, m_height, buffers, GL_NEAREST);
    // The first blit of a format shows whether the scene's depth takes one.
    if (first && glGetError() != GL_NO_ERROR) {
        // Only the framebuffer bindings have changed so far, so nothing else needs putting back.
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_target));
        refuse("the scene's depth cannot be copied");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_width, m_height);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clear);
    // Zero alpha means no coverage: pixels that no volume touches leave the scene as it is.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
    // Colours blend as the backend blends them; alpha adds up the coverage for the blend over
    // the scene, so the colour is left premultiplied.
    glGetIntegerv(GL_BLEND_SRC_RGB, &m_blend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &m_blend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_blend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &m_blend[3]);
    // Two layers of alpha 0.5 give 0.5 + 0.5 * (1 - 0.5) = 0.75, the share of the scene they hide
    // together.
    glBlendFuncSeparate(GLenum(m_blend[0]), GLenum(m_blend[1]), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_active = true;
    return true;
}

void glReducedTarget::end() {
    if (!m_active) return;
    m_active = false;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_target));
    glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    {
        // Lives only in this block, so its state is back before the blend factors, which it does
        // not hold, are restored below.
        glSavedDrawState saved;
        // The quad lies at one fixed depth and would otherwise be hidden by nearer parts of the
        // scene.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The colour already carries its alpha, so a source factor of GL_SRC_ALPHA would darken it
        // a second time.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glShaderManager::SetClipDistances(false);  // the program writes none
        glUseProgram(m_program);
        glUniform1i(glGetUniformLocation(m_program, "picture"), 0);
        glBindTexture(GL_TEXTURE_2D, m_color);
        m_vao->bind();
        // Vertices 0 to 3 give uv (0,0), (1,0), (0,1), (1,1), which the vertex stage maps to the
        // corners from -1 to 1.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBlendFuncSeparate(GLenum(m_blend[0]), GLenum(m_blend[1]), GLenum(m_blend[2]),
                        GLenum(m_blend[3]));
    ++m_pictures;
}
