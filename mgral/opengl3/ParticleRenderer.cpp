/*
 * Turns live particles into 40-byte instance records and draws them as two-part quads in one
 * instanced call. The base classes hold the matrices, set the blending and build programs from
 * shader files; the streamline renderer adds the buffers and the packing. Update decides how many
 * records are drawn and UpdateMVP supplies their transform, so both come before Render, which
 * draws whatever was last packed. When instancing or the program is unavailable, Render does
 * nothing. Construction, drawing and destruction need a current GL context.
 */
#include "mgral/opengl3/ParticleRenderer.h"

#include <GL/glew.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "mgral/opengl3/ParticleSystem.h"
#include "mgral/opengl3/glShaderManager.h"
#include "util/mResource.h"

namespace {

const float kQuad[30] = {-1, -1, 0, 0, 0,    1,  -1, 0, 1, 0, -1, 0, 0, 0, 0.5f,
                         1,  0,  0, 1, 0.5f, -1, 1,  0, 0, 1, 1,  1, 0, 1, 1};
// Two triangles for the lower half (corners 0 to 3) and two for the upper (2 to 5). Both halves
// share corners 2 and 3, so the quad can bend there without a gap.
const unsigned int billboard_index_data[12] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};

bool shaderCompiled(GLuint shader) {
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "%s\n", log);
    return false;
}

void setDivisor(GLuint index, GLuint divisor) {
    if (glVertexAttribDivisor) glVertexAttribDivisor(index, divisor);
    else if (glVertexAttribDivisorARB) glVertexAttribDivisorARB(index, divisor);
}

}  // namespace

void ParticleRenderer::UpdateMVP(const Matrix& model, const Matrix& view,
                                 const Matrix& projection) {
    m_model = model;
    m_view = view;
    m_projection = projection;
}

// ---- GL base

ParticleRendererGL::ParticleRendererGL(int blendMode, int particleCount, unsigned int texture)
    : m_texture(texture),
      m_blendMode(blendMode),
      m_particleCount(particleCount > 0 ? particleCount : 0) {}

void ParticleRendererGL::Render() {
    glEnable(GL_BLEND);
    if (m_blendMode == 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void ParticleRendererGL::GetVersionDirectiveString(char* buffer) {
    // A context older than GL 3.0 does not know these queries and leaves both values at 0, which
    // is then what VersionDirective receives.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glShaderManager::VersionDirective(major, minor, buffer);
}

bool ParticleRendererGL::LoadShaderFile(const char* path, unsigned int shader) {
    std::string text;
    if (!ReadShaderFileText(path, kShaderFileLimit, "ParticleRendererGL", &text)) return false;
    char version[32];
    GetVersionDirectiveString(version);
    // The directive goes in front because GLSL accepts nothing but comments and white space before
    // #version. c_str() ends the text at its first zero byte. GL copies the source, so the local
    // string may go out of scope afterwards.
    const std::string source = std::string(version) + text.c_str();
    const char* src = source.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    return true;
}

unsigned int ParticleRendererGL::LoadShaders(const char* vertexPath, const char* fragmentPath) {
    GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    if (!LoadShaderFile(vertexPath, vs)) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        std::fprintf(stderr, "The shader file %s could not be found.\n", vertexPath);
        return 0;
    }
    if (!LoadShaderFile(fragmentPath, fs)) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        std::fprintf(stderr, "The shader file %s  could not be found.\n", fragmentPath);
        return 0;
    }
    // The fragment shader is not compiled when the vertex shader fails, so the log then shows the
    // vertex errors alone.
    if (!shaderCompiled(vs) || !shaderCompiled(fs)) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A linked program no longer needs its shader objects; detaching them first lets the deletes
    // below free them at once.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// ---- streamline particles

ParticleRendererGLStreamline::ParticleRendererGLStreamline(int blendMode, int particleCount,
                                                           unsigned int texture)
    : ParticleRendererGL(blendMode, particleCount, texture),
      m_instances(size_t(m_particleCount), InstanceData{}) {
    // GLEW leaves an entry point null when the driver lacks it. Returning early keeps the buffer,
    // vertex array and program names at 0, which Update, Render and the destructor all allow for.
    m_instancing = glVertexAttribDivisor != nullptr || glVertexAttribDivisorARB != nullptr;
    if (!m_instancing) {
        std::fprintf(stderr,
                     "ParticleRendererGLStreamline: no instanced vertex attributes (GL 3.3 or "
                     "ARB_instanced_arrays); particles are not drawn\n");
        return;
    }
    char vertexPath[260], fragmentPath[260];
    absoluteBundleResourcePath("ParticleStreamline.vsh", nullptr, vertexPath);
    absoluteBundleResourcePath("ParticleStreamline.fsh", nullptr, fragmentPath);
    m_program = LoadShaders(vertexPath, fragmentPath);
    if (m_program) {
        m_mvpLocation = glGetUniformLocation(m_program, "mvpMatrix");
        m_sizeLocation = glGetUniformLocation(m_program, "particleSize");
        m_samplerLocation = glGetUniformLocation(m_program, "textureSampler");
    }
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glGenBuffers(1, &m_indexBuffer);
    // The element buffer binding belongs to the bound vertex array, so Render gets the indices
    // back with it. Unbinding this buffer before the vertex array would lose them.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof billboard_index_data, billboard_index_data,
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m_instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_particleCount) * 40, nullptr, GL_STREAM_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

ParticleRendererGLStreamline::~ParticleRendererGLStreamline() {
    const GLuint buffers[3] = {m_quadBuffer, m_instanceBuffer, m_indexBuffer};
    // GL ignores zero names here, so a renderer without buffers needs no test. The texture given
    // to the constructor is deleted too: the renderer owns it, and it must not be shared with
    // another owner.
    glDeleteBuffers(3, buffers);
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
    if (m_program) glDeleteProgram(m_program);
    if (m_texture) glDeleteTextures(1, &m_texture);
}

void ParticleRendererGLStreamline::UpdateMVP(const Matrix& model, const Matrix& view,
                                             const Matrix& projection) {
    ParticleRenderer::UpdateMVP(model, view, projection);
    // Applied to column vectors, so the model transform comes first and the projection last.
    m_mvp = projection * view * model;
}

// Packs the live particles (lifetime above 0) and draws exactly those.
void ParticleRendererGLStreamline::Update(ParticleData* data) {
    m_drawn = 0;
    if (!data || !data->lifetimes) return;
    // m_instances has m_particleCount records; a larger particle set is cut to that, which keeps
    // the packing below within the vector.
    const int n = std::min(data->count, m_particleCount);
    for (int i = 0; i < n; ++i) {
        if (data->lifetimes[i] <= 0) continue;
        // Live records are packed without gaps: lifetimes 3, 0, 5 put particles 0 and 2 into slots
        // 0 and 1 and leave m_drawn at 2. The point and colour arrays must be allocated, as
        // lifetimes is the one array tested above.
        InstanceData& r = m_instances[size_t(m_drawn++)];
        std::memcpy(r.trailing, data->trailing[i], sizeof r.trailing);
        std::memcpy(r.middle, data->middle[i], sizeof r.middle);
        std::memcpy(r.leading, data->leading[i], sizeof r.leading);
        // Copies the bytes in memory order, so on a little-endian machine the lowest byte of the
        // colour becomes red.
        std::memcpy(r.color, &data->colors[i], 4);
    }
    if (!m_instanceBuffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // Giving the buffer new storage first lets the driver keep the old block for draws still in
    // flight instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_particleCount) * 40, nullptr, GL_STREAM_DRAW);
    if (m_drawn > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_drawn) * 40, m_instances.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleRendererGLStreamline::Render() {
    if (m_drawn == 0 || m_program == 0 || !m_instancing) return;
    ParticleRendererGL::Render();
    GLint winding = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &winding);
    glFrontFace(GL_CW);
    glUseProgram(m_program);
    glShaderManager::SetClipDistances(false);  // its shader writes none
    glUniformMatrix4fv(m_mvpLocation, 1, GL_TRUE, m_mvp.data());
    // Without a sprite unit 0 is emptied, so the shader draws its own wedge
    // instead of sampling whatever texture was bound last.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glUniform1i(m_samplerLocation, 0);
    glUniform2f(m_sizeLocation, m_size[0], m_size[1]);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glEnableVertexAttribArray(0);
    // An attribute pointer captures the array buffer bound at the call, so the quad buffer has to
    // be bound here and the instance buffer before attributes 2 to 5. The stride is 5 floats, 20
    // bytes; u, v start after 3 floats, at 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    for (GLuint a = 2; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        // Attributes 2, 3 and 4 read the trailing, middle and leading points at byte offsets 0, 12
        // and 24.
        glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 40,
                              reinterpret_cast<void*>(size_t(12 * (a - 2))));
    }
    glEnableVertexAttribArray(5);
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, 40, reinterpret_cast<void*>(36));
    const GLuint divisors[6] = {0, 0, 1, 1, 1, 1};
    // Divisor 0 advances an attribute per corner, 1 per instance: the six corners of a quad share
    // one record's points and colour.
    for (GLuint a = 0; a < 6; ++a) setDivisor(a, divisors[a]);
    glDrawElementsInstanced(GL_TRIANGLES, 12, GL_UNSIGNED_INT, nullptr, m_drawn);
    for (GLuint a = 0; a < 6; ++a) {
        setDivisor(a, 0);
        glDisableVertexAttribArray(a);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glFrontFace(GLenum(winding));
}
