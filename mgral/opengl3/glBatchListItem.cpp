/*
 * Turns vertex data into GL buffers plus a vertex array, keeps processor copies for picking and
 * merging, and draws the result. Both init methods check their input, call begin, then add
 * attribute buffers, vertex copies, line distances and indices in that order; the grid and
 * rectangle builders only prepare arrays for the first init. Failing to create a vertex array,
 * attribute or index buffer fails the init, while the processor copies and line distances are
 * optional.
 */
#include "mgral/opengl3/glBatchListItem.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <new>

#include "mgral/opengl3/glShaderManager.h"

namespace {

glBatchListItem::Handle bufferHandle(GLuint name) {
    // The deleter runs when the last copy of the handle goes, and glDeleteBuffers needs a current
    // GL context at that moment.
    return glBatchListItem::Handle(new unsigned int(name), [](unsigned int* n) {
        glDeleteBuffers(1, n);
        delete n;
    });
}

}  // namespace

unsigned long glBatchListItem::drawCalls = 0;
unsigned long glBatchListItem::drawnVertices = 0;
glBatchListItem::DrawObserver glBatchListItem::observer = nullptr;

glBatchListItem::glBatchListItem() : mode(0), color{0, 0, 0, 0}, vertexCount(0), indexCount(0) {}

// Has to succeed before addBuffer or addIndices, which both use vertexArray without checking it.
bool glBatchListItem::begin(unsigned int m, int count) {
    mode = m;
    vertexCount = count;
    vertexArray = glContextVertexArray::create();
    return vertexArray != nullptr;
}

bool glBatchListItem::addBuffer(Handle* handle, const void* data, long bytes, int location,
                                int stride, long offset) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    // The name stays 0 when GL supplies none, and the handle is then left empty.
    if (name == 0) return false;
    *handle = bufferHandle(name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
    // Every attribute but the line distance is read as three floats, even the colour of
    // mVertexData, which has room for four (floats 6 to 9).
    const int size = location == GLT_ATTRIBUTE_LINE_DISTANCE ? 1 : 3;
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    // GL contexts can share buffers but not vertex arrays, so the layout is also recorded for
    // setting up the attribute in another context.
    vertexArray->addAttribute(*handle, location, size, stride, offset);
    return true;
}

// Index buffer, then the client-side copies that picking reads.
bool glBatchListItem::addIndices(const unsigned int* indices, int n, const float* xyz, int count,
                                 int stride) {
    // Having no indices counts as success; draw then sends the vertices in order.
    if (!indices || n <= 0) return true;
    indexCount = n;
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (name == 0) return false;
    indexBuffer = bufferHandle(name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(n) * sizeof(unsigned int), indices,
                 GL_STATIC_DRAW);
    vertexArray->setElementBuffer(indexBuffer);
    try {
        // Packs positions to three floats per vertex, with stride counted in floats: at stride 13,
        // vertex 2 is read from float 26 and stored at 6 to 8.
        auto pos = std::make_shared<std::vector<float>>(static_cast<size_t>(count) * 3);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k) (*pos)[3 * i + k] = xyz[i * stride + k];
        auto idx = std::make_shared<std::vector<unsigned int>>(indices, indices + n);
        positionCopy = pos;
        indexCopy = idx;
        triangleRuns.reset();
        // GL_TRIANGLES is 4, so strips and fans pass this test too, while points and lines get no
        // runs.
        if (mode >= GL_TRIANGLES)
            triangleRuns =
                std::make_shared<std::vector<glTriangleRun>>(makeTriangleRuns(*idx, *pos));
    } catch (const std::bad_alloc&) {
        // The three copies are dropped together so that no reader finds only some of them; the
        // item can still be drawn.
        positionCopy.reset();
        indexCopy.reset();
        triangleRuns.reset();
    }
    return true;
}

// Distance along the line in model units, read by the dashing line shaders:
// restarts at every pair for separate segments, accumulates along strips and loops.
void glBatchListItem::addLineDistances(const float* xyz, int count, int stride) {
    if (!isLine() || count < 2) return;
    std::vector<float> d(static_cast<size_t>(count), 0.0f);
    // The sum is kept in double so that rounding does not build up along a long strip.
    double total = 0.0;
    for (int i = 1; i < count; ++i) {
        const float* a = xyz + (i - 1) * stride;
        const float* b = xyz + i * stride;
        double len =
            std::sqrt(double(b[0] - a[0]) * (b[0] - a[0]) + double(b[1] - a[1]) * (b[1] - a[1]) +
                      double(b[2] - a[2]) * (b[2] - a[2]));
        // In GL_LINES an even vertex starts a new pair. Points at x 0, 3, 10, 14 give distances 0,
        // 3, 0, 4, whereas a strip gives 0, 3, 10, 14.
        if (mode == 1 && (i % 2) == 0) {
            total = 0.0;
        } else {
            total += len;
        }
        d[i] = static_cast<float>(total);
    }
    // The result is ignored, so a missing distance buffer does not fail the item.
    addBuffer(&distanceBuffer, d.data(), static_cast<long>(count) * sizeof(float),
              GLT_ATTRIBUTE_LINE_DISTANCE, 0, 0);
    // The swap must follow the upload, which reads d, and keepVertices must have run earlier for
    // there to be a copy to receive it.
    if (vertices) vertices->distance.swap(d);
}

// Processor copy of the attributes, floats counted from base; an offset
// below 0 leaves that attribute out.
void glBatchListItem::keepVertices(const float* base, int count, int stride, int normalAt,
                                   int colorAt, int texcoordAt) {
    try {
        auto copy = std::make_shared<glBatchVertexCopy>();
        auto take = [&](std::vector<float>& out, int at) {
            if (at < 0) return;
            out.resize(static_cast<size_t>(count) * 3);
            for (int i = 0; i < count; ++i)
                for (int k = 0; k < 3; ++k) out[3 * i + k] = base[i * stride + at + k];
        };
        take(copy->xyz, 0);
        take(copy->normal, normalAt);
        take(copy->color, colorAt);
        take(copy->texcoord, texcoordAt);
        // Assigned only once every attribute is filled, so a failed allocation never leaves a
        // partial copy visible.
        vertices = copy;
    } catch (const std::bad_alloc&) {
        vertices.reset();
    }
}

bool glBatchListItem::init(unsigned int m, const tag_mpoint* positions, const tag_mpoint* colors,
                           const tag_mpoint* texcoords, int count, const unsigned int* indices,
                           int n) {
    // An empty item may come with null positions; a positive count may not.
    if (count < 0 || (count > 0 && !positions)) return false;
    if (!begin(m, count)) return false;
    const long bytes = static_cast<long>(count) * sizeof(tag_mpoint);
    // Attribute locations are 0 for position, 1 for colour, 2 for normal and 3 for texture
    // coordinates.
    bool ok = addBuffer(&positionBuffer, positions, bytes, 0, 0, 0);
    if (ok && colors) ok = addBuffer(&colorBuffer, colors, bytes, 1, 0, 0);
    if (ok && texcoords) ok = addBuffer(&texcoordBuffer, texcoords, bytes, 3, 0, 0);
    // Reading the points as a plain float array relies on tag_mpoint being exactly three packed
    // floats.
    const float* xyz = reinterpret_cast<const float*>(positions);
    if (ok) {
        // Colours and texture coordinates live in arrays of their own, so no offset from the
        // positions reaches them; they are copied separately below.
        keepVertices(xyz, count, 3, -1, -1, -1);
        if (vertices && colors) vertices->color.assign(&colors[0].x, &colors[0].x + 3 * count);
        if (vertices && texcoords)
            vertices->texcoord.assign(&texcoords[0].x, &texcoords[0].x + 3 * count);
    }
    if (ok) addLineDistances(xyz, count, 3);
    if (ok) ok = addIndices(indices, n, xyz, count, 3);
    // Unbinding keeps later element buffer bindings from changing this item's vertex array.
    glBindVertexArray(0);
    return ok;
}

bool glBatchListItem::init(unsigned int m, int layout, const mVertexData* v, int count,
                           const unsigned int* indices, int n) {
    if (!(layout & MVERTEX_POSITION)) return false;
    if (count < 0 || (count > 0 && !v)) return false;
    if (!begin(m, count)) return false;
    const long bytes = static_cast<long>(count) * sizeof(mVertexData);
    const int stride = sizeof(mVertexData);
    bool ok = addBuffer(&positionBuffer, v, bytes, 0, stride, 0);
    // Each attribute uploads the whole interleaved array to its own buffer and selects its member
    // by byte offset. Offsets 12, 24 and 40 are floats 3, 6 and 10 of the 13 passed to
    // keepVertices, so both sets must follow any change to mVertexData.
    if (ok && (layout & MVERTEX_NORMAL)) ok = addBuffer(&normalBuffer, v, bytes, 2, stride, 12);
    if (ok && (layout & MVERTEX_COLOR)) ok = addBuffer(&colorBuffer, v, bytes, 1, stride, 24);
    if (ok && (layout & MVERTEX_TEXCOORD)) ok = addBuffer(&texcoordBuffer, v, bytes, 3, stride, 40);
    const float* xyz = reinterpret_cast<const float*>(v);
    if (ok)
        keepVertices(xyz, count, 13, (layout & MVERTEX_NORMAL) ? 3 : -1,
                     (layout & MVERTEX_COLOR) ? 6 : -1, (layout & MVERTEX_TEXCOORD) ? 10 : -1);
    if (ok) addLineDistances(xyz, count, 13);
    if (ok) ok = addIndices(indices, n, xyz, count, 13);
    glBindVertexArray(0);
    return ok;
}

bool glBatchListItem::initGrid(unsigned int m, float** xy, float** uv, int rows, int columns) {
    if (rows < 1 || columns < 1 || !xy || !uv) return false;
    // Strips share their inner edges, so rows strips need rows + 1 lines of points: 2 strips of 3
    // columns give 9 points and 24 indices.
    const int points = (rows + 1) * columns;
    std::vector<tag_mpoint> pos, tex;
    std::vector<unsigned int> idx;
    try {
        pos.resize(points);
        tex.resize(points);
        idx.reserve(static_cast<size_t>(rows) * (columns - 1) * 6);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Memory allocation error in glBatchListItem::init()\n");
        return false;
    }
    for (int r = 0; r <= rows; ++r) {
        const int strip = r < rows ? r : rows - 1;
        const int half = r < rows ? 0 : 1;
        for (int j = 0; j < columns; ++j) {
            const float* p = xy[strip] + 6 * j + 3 * half;
            const float* t = uv[strip] + 4 * j + 2 * half;
            pos[r * columns + j] = {p[0], p[1], p[2]};
            tex[r * columns + j] = {t[0], t[1], 0.0f};
        }
    }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j + 1 < columns; ++j) {
            unsigned int e = static_cast<unsigned>(i * columns + j),
                         M = static_cast<unsigned>(columns);
            // Two triangles with the same winding share the cell's diagonal: with 3 columns, the
            // first cell gives 0 3 1 and 1 3 4.
            unsigned int tri[6] = {e, e + M, e + 1, e + 1, e + M, e + M + 1};
            idx.insert(idx.end(), tri, tri + 6);
        }
    return init(m, pos.data(), nullptr, tex.data(), points, idx.data(),
                static_cast<int>(idx.size()));
}

bool glBatchListItem::initRect(unsigned int m, float x0, float y0, float x1, float y1, float s0,
                               float t0, float s1, float t1) {
    // Corners 0 and 1 lie on y0, 2 and 3 on y1. The triangles share the diagonal from 1 to 2 and
    // wind the same way.
    tag_mpoint pos[4] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
    tag_mpoint tex[4] = {{s0, t0, 0}, {s1, t0, 0}, {s0, t1, 0}, {s1, t1, 0}};
    unsigned int idx[6] = {0, 1, 2, 2, 1, 3};
    return init(m, pos, nullptr, tex, 4, idx, 6);
}

void glBatchListItem::draw() const {
    // An item without a vertex array draws nothing and is not counted.
    if (!vertexArray) return;
    vertexArray->bind();
    ++drawCalls;
    drawnVertices += static_cast<unsigned long>(indexBuffer ? indexCount : vertexCount);
    if (observer)
        observer(mode, positionBuffer ? *positionBuffer : 0, vertexCount,
                 indexBuffer ? *indexBuffer : 0, indexBuffer ? indexCount : vertexCount);
    // The null pointer is a byte offset of 0 into the bound element buffer, not a client array.
    if (indexBuffer) glDrawElements(mode, indexCount, GL_UNSIGNED_INT, nullptr);
    else glDrawArrays(mode, 0, vertexCount);
    glBindVertexArray(0);
}
