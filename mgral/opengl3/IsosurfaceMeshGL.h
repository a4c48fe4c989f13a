#ifndef MGRAL_OPENGL3_ISOSURFACEMESHGL_H
#define MGRAL_OPENGL3_ISOSURFACEMESHGL_H

#include <cstdint>
#include <memory>
#include <vector>

struct IsosurfaceMesh;
class RegularGrid;
struct glUniformBuffer;
class glShaderManager;

// An isosurface extracted once per grid and level and kept in a vertex
// buffer, drawn in its colour, lit like the ray caster's surface (the
// gradient turned towards the viewer, ambient, diffuse and specular).
class IsosurfaceMeshGL {
  public:
    explicit IsosurfaceMeshGL(glShaderManager* shaders);
    ~IsosurfaceMeshGL();

    bool holds(std::uint64_t gridSerial, float level) const {
        return m_filled && m_serial == gridSerial && m_level == level;
    }
    void fill(const IsosurfaceMesh& mesh, std::uint64_t gridSerial, float level);
    // With depth test and writes on, as a solid surface; the GL state is restored.
    void draw(const glUniformBuffer& uniforms, const float* rgba, bool lighting);
    unsigned vertexCount() const { return m_count; }
    bool usable() const { return m_program != 0; }

  private:
    IsosurfaceMeshGL(const IsosurfaceMeshGL&) = delete;
    IsosurfaceMeshGL& operator=(const IsosurfaceMeshGL&) = delete;
    glShaderManager* m_shaders;
    unsigned m_program = 0, m_vao = 0, m_buffer = 0, m_count = 0;
    std::uint64_t m_serial = 0;
    float m_level = 0;
    bool m_filled = false;

  public:
    std::uint64_t lastUse = 0;
};

// The surfaces of the last few grid and level pairs drawn, so that layers drawn
// in one frame keep theirs; the least recently used one takes a new pair.
class IsosurfaceMeshCache {
  public:
    IsosurfaceMeshCache(glShaderManager* shaders, size_t capacity)
        : m_shaders(shaders), m_capacity(capacity ? capacity : 1) {}
    // The surface of the grid at the level (in the grid's units), extracted on a miss.
    IsosurfaceMeshGL* get(const RegularGrid& grid, float level);
    unsigned extractions() const { return m_extractions; }

  private:
    glShaderManager* m_shaders;
    size_t m_capacity;
    std::vector<std::unique_ptr<IsosurfaceMeshGL>> m_meshes;
    std::uint64_t m_clock = 0;
    unsigned m_extractions = 0;
};

#endif
