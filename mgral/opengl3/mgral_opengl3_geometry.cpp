/*
 * Turns points or whole vertex records into items of the list builder. Quads, quad strips and
 * polygons are first rewritten as vertex orders that GL can draw. During a recording an item joins
 * the open list; otherwise list 0 is built, ended and called at once. Tessellated polygons use the
 * same list but spread over several calls: newTesselation, then addTesselationPolygon for each
 * polygon, then endTesselation.
 */
#include <GL/glew.h>

#include <cstdio>
#include <new>
#include <vector>

#include "mgral/opengl3/GLU_Tessellation.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/mgral_opengl3.h"

// Points, lines, triangles, quads and polygons; the primitive kinds the core
// profile lacks become triangles first.

namespace {

// GL primitive of each kind 0..9.
const unsigned int kPrimitive[10] = {0, 1, 2, 3, 4, 5, 6, 4, 5, 6};

// Vertices of one kind in the order the GL primitive needs; false when the
// kind has no sensible array for this count.
template <class V, class Centre>
bool convertKind(int kind, const V* in, int count, std::vector<V>* out, Centre centre) {
    switch (kind) {
        case 7:
            // Each quad becomes the triangles p0 p1 p2 and p0 p2 p3. An incomplete last quad is
            // dropped: 10 points give two quads, so 12 vertices.
            for (int q = 0; q + 3 < count; q += 4) {
                const V* p = in + q;
                V tri[6] = {p[0], p[1], p[2], p[0], p[2], p[3]};
                out->insert(out->end(), tri, tri + 6);
            }
            return true;
        case 8:
            // Quad strips swap each pair: p1 p0 p3 p2 ...
            if (count < 4 || (count % 2) != 0) return false;
            // The swap reverses the winding that the strip would have in input order, which
            // decides its front side.
            for (int i = 0; i + 1 < count; i += 2) {
                out->push_back(in[i + 1]);
                out->push_back(in[i]);
            }
            return true;
        case 9:
            if (count < 1) return false;
            // The centre opens a fan and the repeated first point closes it, so n points give n +
            // 2 vertices: a square gives 6 vertices and 4 triangles. The fan fits outlines whose
            // edges can all be seen from the centroid, such as convex ones.
            out->push_back(centre(in, count));
            out->insert(out->end(), in, in + count);
            out->push_back(in[0]);
            return true;
        default: out->assign(in, in + count); return true;
    }
}

tag_mpoint centroid(const tag_mpoint* p, int n) {
    float x = 0, y = 0, z = 0;
    for (int i = 0; i < n; ++i) {
        x += p[i].x;
        y += p[i].y;
        z += p[i].z;
    }
    // n is at least 1 here, because convertKind returns on an empty polygon before it asks for the
    // centre.
    return {x / n, y / n, z / n};
}

mVertexData centroidRecord(const mVertexData* p, int n) {
    // Fields other than position and normal come from the first record. The averaged normal is not
    // brought back to unit length.
    mVertexData c = p[0];
    for (int k = 0; k < 3; ++k) {
        float s = 0, t = 0;
        for (int i = 0; i < n; ++i) {
            s += p[i].position[k];
            t += p[i].normal[k];
        }
        c.position[k] = s / n;
        c.normal[k] = t / n;
    }
    return c;
}

}  // namespace

void mgral_opengl3::drawGeometricObject(int kind, tag_mpoint* points, int count) {
    drawGeometricObject(kind, points, count, nullptr, 0);
}

void mgral_opengl3::drawGeometricObject(int kind, tag_mpoint* points, int count,
                                        unsigned int* indices, int indexCount) {
    // kind indexes kPrimitive below, so the range test has to come first.
    if (kind < 0 || kind > 9 || count < 0 || (count > 0 && !points)) return;
    std::vector<tag_mpoint> vertices;
    try {
        // Indices count in the caller's vertex order, so an indexed call keeps the vertices as
        // given, even for kinds 7 to 9.
        if (kind <= 6 || indexCount > 0) {
            vertices.assign(points, points + count);
        } else if (!convertKind(kind, points, count, &vertices, centroid)) {
            return;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Memory allocation error in mgral_opengl3::drawGeometricObject()\n");
        return;
    }
    GLint frontFace = GL_CCW;
    // The caller's front face is saved here and put back at the end; a return added in between
    // would have to restore it too.
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glFrontFace(GL_CCW);
    if (!m_recording) m_builder->glNewList(0, 1);
    m_builder->glNewListItem(kPrimitive[kind], vertices.data(), static_cast<int>(vertices.size()),
                             indexCount > 0 ? indices : nullptr, indexCount > 0 ? indexCount : 0);
    if (!m_recording) {
        m_builder->glEndList();
        m_builder->glCallList(0);
    }
    glFrontFace(frontFace);
}

void mgral_opengl3::drawGeometricObject(int kind, int layout, mVertexData* records, int count,
                                        unsigned int* indices, int indexCount) {
    // Same flow as the point form, but whole records are moved, so each normal stays with its
    // position.
    if (kind < 0 || kind > 9 || count < 0 || (count > 0 && !records)) return;
    std::vector<mVertexData> vertices;
    try {
        if (kind <= 6 || indexCount > 0) {
            vertices.assign(records, records + count);
        } else if (!convertKind(kind, records, count, &vertices, centroidRecord)) {
            return;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Memory allocation error in mgral_opengl3::drawGeometricObject()\n");
        return;
    }
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glFrontFace(GL_CCW);
    if (!m_recording) m_builder->glNewList(0, 1);
    m_builder->glNewListItem(kPrimitive[kind], layout, vertices.data(),
                             static_cast<int>(vertices.size()), indexCount > 0 ? indices : nullptr,
                             indexCount > 0 ? indexCount : 0);
    if (!m_recording) {
        m_builder->glEndList();
        m_builder->glCallList(0);
    }
    glFrontFace(frontFace);
}

void mgral_opengl3::newTesselation() {
    // List 0 stays open until endTesselation. An immediate drawGeometricObject in between would
    // begin that same list again.
    if (!m_recording) m_builder->glNewList(0, 1);
    GLU_Tessellation::StartTessellation();
}

void mgral_opengl3::addTesselationPolygon(tag_mpoint* points, int count) {
    if (!points || count <= 0) return;
    std::vector<glutessVertexRec> input(static_cast<size_t>(count)), output;
    for (int i = 0; i < count; ++i) input[i] = {points[i].x, points[i].y, points[i].z};
    // A polygon that yields no triangles adds no item, but the list is still open and
    // endTesselation is still due.
    if (!GLU_Tessellation::TessellateWithGLU(input, output) || output.empty()) return;
    std::vector<tag_mpoint> triangles;
    try {
        triangles.resize(output.size());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Memory allocation error in mgral_opengl3::addTesselationPolygon()\n");
        return;
    }
    for (size_t i = 0; i < output.size(); ++i)
        triangles[i] = {static_cast<float>(output[i].x), static_cast<float>(output[i].y),
                        static_cast<float>(output[i].z)};
    // The current colour is read for each polygon, so polygons of one tessellation can differ in
    // colour.
    const glUniformBuffer& u = m_uniforms;
    m_builder->glNewListItem(
        4, triangles.data(), static_cast<int>(triangles.size()), nullptr, 0,
        mRender::mVector4<float>{u.color[0], u.color[1], u.color[2], u.color[3]});
}

void mgral_opengl3::endTesselation() {
    GLU_Tessellation::EndTessellation();
    // m_recording must have the same value as in newTesselation, or the begin and end of list 0 do
    // not pair up.
    if (!m_recording) {
        m_builder->glEndList();
        m_builder->glCallList(0);
    }
}
