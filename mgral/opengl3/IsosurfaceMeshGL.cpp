/*
 * Uploads isosurface triangles to a vertex buffer, draws them with a small program of its own, and
 * keeps a bounded set of such surfaces keyed by grid serial number and level. A request to the
 * cache finds a stored surface or extracts one and hands it to fill, which uploads it and records
 * its key; draw then reads the buffer through the vertex array set up in the constructor.
 * Creation, filling, drawing and destruction need a current GL context.
 */
#include "mgral/opengl3/IsosurfaceMeshGL.h"

#include <GL/glew.h>

#include <cstddef>

#include "mgral/IsosurfaceMesh.h"
#include "mgral/RegularGrid.h"
#include "mgral/opengl3/glSavedDrawState.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/glUniformBuffer.h"

namespace {

// vVertex is a vec4 fed with three floats; GL supplies w = 1, which the translation in mvpMatrix
// needs. The inverse transpose keeps normals perpendicular to the surface when mvMatrix scales
// unevenly.
const char* const kVertexStage =
    "in vec4 vVertex;\n"
    "in vec3 vNormal;\n"
    "uniform mat4 mvpMatrix;\n"
    "uniform mat4 mvMatrix;\n"
    "out vec3 eyeNormal;\n"
    "void main() {\n"
    "    eyeNormal = transpose(inverse(mat3(mvMatrix))) * vNormal;\n"
    "    gl_Position = mvpMatrix * vVertex;\n"
    "}\n";

// A normal no longer than 1e-9 leaves the plain colour, since normalising it would divide by
// almost zero. The highlight uses the half vector between the light and a viewer along +z: with n
// and toLight both (0, 0, 1), diffuse and h are 1, giving colour * (ambient + diffuse) + specular.
// Alpha passes through unchanged.
const char* const kFragmentStage =
    "in vec3 eyeNormal;\n"
    "out vec4 fragColor;\n"
    "uniform vec4 isocolor;\n"
    "uniform int lighting;\n"
    "uniform vec3 ambientColor;\n"
    "uniform vec3 diffuseColor;\n"
    "uniform vec3 specularColor;\n"
    "uniform float specularPower;\n"
    "uniform vec3 toLight;\n"
    "void main() {\n"
    "    vec4 color = isocolor;\n"
    "    if (lighting != 0 && length(eyeNormal) > 1e-9) {\n"
    "        vec3 n = normalize(eyeNormal);\n"
    "        if (n.z < 0.0) n = -n;\n"
    "        vec3 l = normalize(toLight);\n"
    "        float diffuse = max(dot(n, l), 0.0);\n"
    "        float h = max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0);\n"
    "        color.rgb = color.rgb * (ambientColor + diffuseColor * diffuse) +\n"
    "                    specularColor * pow(h, max(specularPower, 1.0));\n"
    "    }\n"
    "    fragColor = color;\n"
    "}\n";

const GLuint kPosition = 0, kNormal = 2;

}  // namespace

IsosurfaceMeshGL::IsosurfaceMeshGL(glShaderManager* shaders) : m_shaders(shaders) {
    if (!shaders) return;
    m_program = shaders->LoadShaderPairSrcWithAttributes(
        kVertexStage, kFragmentStage, 2, int(kPosition), "vVertex", int(kNormal), "vNormal");
    if (!m_program) return;
    GLint vao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_buffer);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const GLsizei stride = GLsizei(sizeof(IsosurfaceMesh::Vertex));
    glEnableVertexAttribArray(kPosition);
    // The vertex array records the buffer bound now, so draw needs no attribute setup and fill may
    // reallocate the storage under the same buffer name.
    glVertexAttribPointer(
        kPosition, 3, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(offsetof(IsosurfaceMesh::Vertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(IsosurfaceMesh::Vertex, normal)));
    glBindVertexArray(GLuint(vao));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

IsosurfaceMeshGL::~IsosurfaceMeshGL() {
    if (m_buffer) glDeleteBuffers(1, &m_buffer);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_program) glDeleteProgram(m_program);
}

void IsosurfaceMeshGL::fill(const IsosurfaceMesh& mesh, std::uint64_t gridSerial, float level) {
    // The key is stored even when there is no buffer, so holds answers true and the cache does not
    // repeat the extraction for a surface that cannot be drawn.
    m_serial = gridSerial;
    m_level = level;
    m_filled = true;
    m_count = 0;
    if (!m_buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(IsosurfaceMesh::Vertex)),
                 mesh.vertices.empty() ? nullptr : mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_count = unsigned(mesh.vertices.size());
}

void IsosurfaceMeshGL::draw(const glUniformBuffer& u, const float* rgba, bool lighting) {
    if (!m_program || !m_count) return;
    glSavedDrawState saved;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glShaderManager::SetClipDistances(false);  // the program writes none
    glUseProgram(m_program);
    auto at = [this](const char* name) { return glGetUniformLocation(m_program, name); };
    // GL_TRUE transposes on upload: the matrices are stored by rows, GLSL keeps columns.
    glUniformMatrix4fv(at("mvpMatrix"), 1, GL_TRUE, u.mvpMatrix.m);
    glUniformMatrix4fv(at("mvMatrix"), 1, GL_TRUE, u.mvMatrix.m);
    const float white[4] = {1, 1, 1, 1};
    glUniform4fv(at("isocolor"), 1, rgba ? rgba : white);
    glUniform1i(at("lighting"), lighting ? 1 : 0);
    glUniform3fv(at("ambientColor"), 1, u.ambientColor);
    glUniform3fv(at("diffuseColor"), 1, u.diffuseColor);
    glUniform3fv(at("specularColor"), 1, u.specularColor);
    glUniform1f(at("specularPower"), u.shininess);
    glUniform3fv(at("toLight"), 1, u.lightPosition);
    glBindVertexArray(m_vao);
    const int stock = m_shaders->currentStockShader();
    m_shaders->setCurrentStockShader(GLT_SHADER_LAST);  // our program draws
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_count));
    m_shaders->setCurrentStockShader(stock);
}

// With capacity 2 and requests A, B, A, C, the slot of B has the oldest stamp and is refilled with
// C. The cache keeps ownership of the returned surface, whose contents change once its slot is
// reused.
IsosurfaceMeshGL* IsosurfaceMeshCache::get(const RegularGrid& grid, float level) {
    ++m_clock;
    const std::uint64_t serial = grid.GetSerialNumber();
    IsosurfaceMeshGL* oldest = nullptr;
    for (auto& mesh : m_meshes) {
        if (mesh->holds(serial, level)) {
            mesh->lastUse = m_clock;
            return mesh.get();
        }
        if (!oldest || mesh->lastUse < oldest->lastUse) oldest = mesh.get();
    }
    IsosurfaceMeshGL* target = oldest;
    // The capacity is at least 1, so an empty cache always takes this branch and target is never
    // null below.
    if (m_meshes.size() < m_capacity) {
        m_meshes.emplace_back(new IsosurfaceMeshGL(m_shaders));
        target = m_meshes.back().get();
    }
    target->fill(extractIsosurface(grid, level), serial, level);
    target->lastUse = m_clock;
    ++m_extractions;
    return target;
}
