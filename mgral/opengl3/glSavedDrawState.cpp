/*
 * Reads a set of GL state in the constructor and writes it back in the destructor, so a scope
 * around a draw is enough to protect it.
 */
#include "mgral/opengl3/glSavedDrawState.h"

#include <GL/glew.h>

namespace {

void set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }

}  // namespace

glSavedDrawState::glSavedDrawState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &m_unit);
    // The binding query answers for the active unit, so unit 0 is made active for a moment.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
    glActiveTexture(GLenum(m_unit));
    glGetIntegerv(GL_DEPTH_FUNC, &m_depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &m_depthMask);
    m_depthTest = glIsEnabled(GL_DEPTH_TEST);
    m_blend = glIsEnabled(GL_BLEND);
    m_cull = glIsEnabled(GL_CULL_FACE);
}

glSavedDrawState::~glSavedDrawState() {
    // Binding a deleted name is a GL error, so 0 is bound instead.
    glBindVertexArray(glIsVertexArray(GLuint(m_vertexArray)) ? GLuint(m_vertexArray) : 0);
    glUseProgram(glIsProgram(GLuint(m_program)) ? GLuint(m_program) : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(m_texture));
    // Comes after the texture, which belongs to unit 0.
    glActiveTexture(GLenum(m_unit));
    glDepthFunc(GLenum(m_depthFunc));
    glDepthMask(m_depthMask);
    set(GL_DEPTH_TEST, m_depthTest);
    set(GL_BLEND, m_blend);
    set(GL_CULL_FACE, m_cull);
}
