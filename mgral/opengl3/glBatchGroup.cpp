/*
 * Merges consecutive batch items of one primitive kind and layout into shared GL buffers and draws
 * each run with one indexed call. merge gathers a run in Arrays, has cull chunks made, uploads
 * through finish and lets keepForDetail store processor copies for long strips and chunked runs.
 * draw asks cull for the visible chunks, or else picks one level for the whole run; both take
 * simplified indices from level, which makes them on first use. Vertices are uploaded once, and
 * only the index buffer differs between draws. Merging, drawing and releasing the last copy of a
 * group need the GL context current.
 */
#include "mgral/opengl3/glBatchGroup.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "mgral/opengl3/glLineSimplify.h"
#include "mgral/opengl3/glShaderManager.h"

namespace {

// Line loops are merged as strips that come back to their first vertex.
unsigned int mergedMode(unsigned int mode) { return mode == 2 ? 3 : mode; }

bool needsRestart(unsigned int mode) { return mode == 3 || mode == 5 || mode == 6; }

// Merged strips go to GL as separate segments: a software rasteriser sets up every run between
// restart indices as a draw of its own, so thousands of short rings cost more than their
// vertices. What the run keeps for simplifying and culling stays in strips.
unsigned int drawnMode(unsigned int mode) { return mode == 3 ? 1 : mode; }

// Turns line strips into vertex pairs and drops each pair that touches a restart index: 0 1 2 R 3
// 4 gives 0 1, 1 2, 3 4. Other modes come back as they are, restart indices included.
std::vector<unsigned int> drawnIndices(unsigned int mode,
                                       const std::vector<unsigned int>& indices) {
    if (mode != 3) return indices;
    std::vector<unsigned int> segments;
    segments.reserve(2 * indices.size());
    for (size_t i = 1; i < indices.size(); ++i) {
        if (indices[i - 1] == glBatchGroup::kRestartIndex ||
            indices[i] == glBatchGroup::kRestartIndex)
            continue;
        segments.push_back(indices[i - 1]);
        segments.push_back(indices[i]);
    }
    return segments;
}

// Items share a run only if this matches, since an uploaded attribute needs a value for every
// vertex. Item colours count as an attribute even where the item has no colour buffer.
int layoutOf(const glBatchListItem& item, bool itemColors) {
    const glBatchVertexCopy& v = *item.vertices;
    int layout = 0;
    if (!v.normal.empty()) layout |= glBatchGroup::NORMAL;
    if (itemColors || !v.color.empty()) layout |= glBatchGroup::COLOR;
    if (!v.texcoord.empty()) layout |= glBatchGroup::TEXCOORD;
    return layout;
}

// Vertices and indices of one run before they go to GL.
struct Arrays {
    // Parallel arrays: vertex i starts at 3i in xyz, normal and texcoord, at 4i in color and at i
    // in distance. Normals, colours or texture coordinates outside the layout stay empty.
    std::vector<float> xyz, normal, color, texcoord, distance;
    std::vector<unsigned int> indices;

    void addVertex(const glBatchListItem& item, int i, int layout, bool itemColors) {
        const glBatchVertexCopy& v = *item.vertices;
        xyz.insert(xyz.end(), &v.xyz[3 * i], &v.xyz[3 * i] + 3);
        if (layout & glBatchGroup::NORMAL)
            normal.insert(normal.end(), &v.normal[3 * i], &v.normal[3 * i] + 3);
        if (layout & glBatchGroup::TEXCOORD)
            texcoord.insert(texcoord.end(), &v.texcoord[3 * i], &v.texcoord[3 * i] + 3);
        if (layout & glBatchGroup::COLOR) {
            if (itemColors) {
                const float c[4] = {item.color.x, item.color.y, item.color.z, item.color.w};
                color.insert(color.end(), c, c + 4);
            } else {
                const float c[4] = {v.color[3 * i], v.color[3 * i + 1], v.color[3 * i + 2], 1.0f};
                color.insert(color.end(), c, c + 4);
            }
        }
        distance.push_back(v.distance.empty() ? 0.0f : v.distance[i]);
    }

    // The closing vertex of a loop: its first one, at the distance round the loop.
    void closeLoop(const glBatchListItem& item, int layout, bool itemColors) {
        // Taken before addVertex appends the copy; the pointer into xyz is formed after it, since
        // growth may move the storage. On a unit square the distances run 0, 1, 2, 3 and the
        // closing vertex gets 3 + 1 = 4. Going back to vertex 0 itself would make the last side
        // run from 3 to 0.
        const size_t last = xyz.size() / 3 - 1;
        const glBatchVertexCopy& v = *item.vertices;
        const int n = static_cast<int>(v.xyz.size() / 3);
        addVertex(item, 0, layout, itemColors);
        const float* a = &xyz[3 * last];
        const float* b = &v.xyz[0];
        const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        const float along = v.distance.empty() ? 0.0f : v.distance[n - 1];
        distance.back() = along + static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    }

    // Appends one item with its indices shifted by the vertices already there: with 4 vertices in
    // the run, the item's index 2 becomes 6. A loop without indices gets an extra vertex through
    // closeLoop, while an indexed loop repeats its first index.
    void add(const glBatchListItem& item, int layout, bool itemColors) {
        const unsigned int mode = mergedMode(item.mode);
        if (needsRestart(mode) && !indices.empty()) indices.push_back(glBatchGroup::kRestartIndex);
        const unsigned int base = static_cast<unsigned int>(xyz.size() / 3);
        const int n = static_cast<int>(item.vertices->xyz.size() / 3);
        for (int i = 0; i < n; ++i) addVertex(item, i, layout, itemColors);
        std::vector<unsigned int> own;
        if (item.indexCount > 0 && item.indexCopy) {
            // An index past the item's own vertices would, once base is added, reach into the next
            // item, so it is dropped.
            for (unsigned int k : *item.indexCopy)
                if (k < static_cast<unsigned int>(n)) own.push_back(k);
            if (item.mode == 2 && !own.empty()) own.push_back(own.front());
        } else {
            for (int i = 0; i < n; ++i) own.push_back(static_cast<unsigned int>(i));
            if (item.mode == 2 && n > 1) {
                closeLoop(item, layout, itemColors);
                own.push_back(static_cast<unsigned int>(n));
            }
        }
        // A whole number of primitives, as one draw of the item would take.
        const size_t per = mode == 1 ? 2 : (mode == 4 ? 3 : 1);
        // Leftovers have to go: 7 triangle indices become 6, as a stray one would shift the
        // grouping of the triangles that follow in the run.
        own.resize(own.size() - own.size() % per);
        for (unsigned int k : own) indices.push_back(base + k);
    }
};

// The GL buffer lives as long as some copy of the handle; the last one to go deletes it.
glBatchListItem::Handle bufferHandle(GLuint name) {
    return glBatchListItem::Handle(new unsigned int(name), [](unsigned int* n) {
        glDeleteBuffers(1, n);
        delete n;
    });
}

// Works on the vertex array that is bound, since GL records attribute settings there. Without data
// the handle stays null and the location is not enabled.
void upload(glContextVertexArray* array, glBatchListItem::Handle* handle,
            const std::vector<float>& data, int location, int size) {
    if (data.empty()) return;
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (!name) return;
    *handle = bufferHandle(name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    array->addAttribute(*handle, location, size, 0, 0);
}

// Strips of many vertices keep what their simplified levels are made from;
// chunked runs what their culled draws are made from.
const size_t kSimplifiedFrom = 256;

// Keeps the copies that level and cull work from; a run neither simplified nor chunked keeps none.
// The sphere encloses the bounding box: sides of 3, 4 and 0 give a diagonal of 5 and a radius of
// 2.5.
void keepForDetail(glBatchGroup* g, const Arrays& a, std::vector<glCullChunk>* chunks) {
    g->simplified = g->mode == 3 && a.xyz.size() / 3 >= kSimplifiedFrom;
    if (!g->simplified && chunks->empty()) return;
    float lo[3] = {a.xyz[0], a.xyz[1], a.xyz[2]}, hi[3] = {lo[0], lo[1], lo[2]};
    for (size_t i = 0; i < a.xyz.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], a.xyz[i + k]);
            hi[k] = std::fmax(hi[k], a.xyz[i + k]);
        }
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
        g->centre[k] = (lo[k] + hi[k]) / 2;
        d2 += double(hi[k] - lo[k]) * (hi[k] - lo[k]);
    }
    g->radius = static_cast<float>(std::sqrt(d2) / 2);
    // Written as a negation so that NaN fails too. Without an extent there is no scale for a
    // tolerance; chunks stays null and the run is drawn whole.
    if (!(g->radius > 0)) {
        g->simplified = false;
        return;
    }
    g->xyz = std::make_shared<std::vector<float>>(a.xyz);
    g->indices = std::make_shared<std::vector<unsigned int>>(a.indices);
    if (!chunks->empty())
        g->chunks = std::make_shared<std::vector<glCullChunk>>(std::move(*chunks));
}

bool finish(glBatchGroup* g, const Arrays& a) {
    const std::vector<unsigned int> drawn = drawnIndices(g->mode, a.indices);
    g->indexCount = static_cast<int>(drawn.size());
    g->vertexCount = static_cast<int>(a.xyz.size() / 3);
    g->vertexArray = glContextVertexArray::create();
    if (!g->vertexArray) return false;
    glContextVertexArray* array = g->vertexArray.get();
    upload(array, &g->positionBuffer, a.xyz, 0, 3);
    upload(array, &g->normalBuffer, a.normal, 2, 3);
    upload(array, &g->colorBuffer, a.color, 1, 4);
    upload(array, &g->texcoordBuffer, a.texcoord, 3, 3);
    if (g->isLine()) upload(array, &g->distanceBuffer, a.distance, GLT_ATTRIBUTE_LINE_DISTANCE, 1);
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (name) {
        g->indexBuffer = bufferHandle(name);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<long>(drawn.size() * sizeof(unsigned int)), drawn.data(),
                     GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return g->positionBuffer && g->indexBuffer;
}

}  // namespace

bool glBatchGroup::culling = true;
const float glBatchGroup::kStillPixels = 0.5f;
const float glBatchGroup::kQuickPixels = 1.0f;

// Only neighbours join, which keeps the drawing order: modes 3, 2, 1, 3 in one layout give three
// runs, the first holding two items. An item without vertices, a mode above 6 or a failed upload
// empties the whole result, so the caller never gets part of the list.
std::vector<glBatchGroup> glBatchGroup::merge(const std::vector<glBatchListItem>& items,
                                              bool itemColors) {
    std::vector<glBatchGroup> groups;
    for (const glBatchListItem& item : items)
        if (!item.vertices || item.mode > 6) return groups;
    try {
        size_t i = 0;
        while (i < items.size()) {
            glBatchGroup g{};
            g.mode = mergedMode(items[i].mode);
            g.layout = layoutOf(items[i], itemColors);
            g.firstItem = static_cast<int>(i);
            Arrays a;
            while (i < items.size() && mergedMode(items[i].mode) == g.mode &&
                   layoutOf(items[i], itemColors) == g.layout) {
                a.add(items[i], g.layout, itemColors);
                ++i;
            }
            g.itemCount = static_cast<int>(i) - g.firstItem;
            // makeCullChunks takes the indices by pointer, so it runs before finish uploads them
            // and before keepForDetail copies them.
            std::vector<glCullChunk> chunks =
                makeCullChunks(g.mode, a.xyz, &a.indices, kRestartIndex);
            if (!finish(&g, a)) return {};
            keepForDetail(&g, a, &chunks);
            groups.push_back(g);
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    return groups;
}

// The step whose tolerance is at most `pixels` where the sphere about `at` comes nearest
// to the eye; -1 when the view gives no sensible scale.
int glBatchGroup::detailStep(const float* m, float viewportWidth, float pixels, const float* at,
                             float reach) const {
    if (!simplified || !xyz || viewportWidth <= 0) return -1;
    // The length of the first matrix row is the most that clip x can change per model unit. Half
    // the viewport width over w turns it into pixels.
    const double row0 = std::sqrt(double(m[0]) * m[0] + double(m[1]) * m[1] + double(m[2]) * m[2]);
    const double w = m[12] * at[0] + m[13] * at[1] + m[14] * at[2] + m[15];
    const double row3 =
        std::sqrt(double(m[12]) * m[12] + double(m[13]) * m[13] + double(m[14]) * m[14]);
    const double nearest = std::fabs(w) - row3 * reach;  // w of the sphere's nearest point
    if (!(row0 > 0) || !(nearest > 1e-6)) return -1;
    // With row0 = 1, nearest = 1 and a viewport 800 wide, a unit covers 400 pixels and half a
    // pixel is 0.00125 units. For radius 1, log2(2 / 0.00125) is about 10.6, so the step is 11 and
    // its tolerance 2 / 2048, about 0.00098. Rounding up is what keeps the tolerance within the
    // pixels asked for.
    const double pixelsPerUnit = 0.5 * viewportWidth * row0 / nearest;
    const double tolerance = pixels / pixelsPerUnit;
    const int step = static_cast<int>(std::ceil(std::log2(2.0 * radius / tolerance)));
    return step < 1 || step > 30 ? -1 : step;
}

namespace {

// Fills the buffer of the given handle, or a new one if it is null, so that cull can refill one
// buffer as the view moves. The result is null only when GL gives no buffer name.
glBatchListItem::Handle uploadIndices(const std::vector<unsigned int>& indices, GLenum usage,
                                      glBatchListItem::Handle handle) {
    if (!handle) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        if (!name) return nullptr;
        handle = bufferHandle(name);
    }
    glBindVertexArray(0);  // no array object takes the binding
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *handle);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(indices.size() * sizeof(unsigned int)),
                 indices.data(), usage);
    return handle;
}

}  // namespace

// Makes the indices of one step on first use. The entry enters the map before the work is done, so
// a step that failed or saved too little stays there without a buffer, and later calls return null
// at once. With 1000 indices a result of 900 is kept and one of 901 is not.
const glBatchGroup::Level* glBatchGroup::level(int step) const {
    auto found = levels.find(step);
    if (found != levels.end()) return found->second.indexBuffer ? &found->second : nullptr;
    Level& made = levels[step];
    made.indexCount = 0;
    std::vector<unsigned int> simplified;
    const float tolerance = std::ldexp(2.0f * radius, -step);
    try {
        if (chunks) {
            // Each chunk on its own, so that a culled draw can take its range.
            std::vector<unsigned int> part, piece;
            for (const glCullChunk& c : *chunks) {
                part.assign(indices->begin() + c.first, indices->begin() + c.first + c.count);
                simplifyStrips(*xyz, part, kRestartIndex, tolerance, &piece);
                if (!simplified.empty()) simplified.push_back(kRestartIndex);
                made.chunkFirst.push_back(static_cast<int>(simplified.size()));
                made.chunkCount.push_back(static_cast<int>(piece.size()));
                simplified.insert(simplified.end(), piece.begin(), piece.end());
            }
        } else {
            simplifyStrips(*xyz, *indices, kRestartIndex, tolerance, &simplified);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Kept only when it saves a good share of the vertices.
    if (simplified.size() * 10 > indices->size() * 9) return nullptr;
    const std::vector<unsigned int> drawn = drawnIndices(mode, simplified);
    made.indexBuffer = uploadIndices(drawn, GL_STATIC_DRAW, nullptr);
    if (!made.indexBuffer) return nullptr;
    made.indexCount = static_cast<int>(drawn.size());
    // chunkFirst and chunkCount are ranges of this strip form, restart indices included; they
    // would not fit the segments in drawn.
    if (chunks) made.indices.swap(simplified);
    return &made;
}

// Still frames draw every visible chunk at the run's detail, half a pixel where the run comes
// nearest. Quick frames draw each chunk at a pixel where the chunk itself lies: the far side of
// a globe-wide line needs fewer vertices than its nearest part.
std::vector<int> glBatchGroup::pickChunks(const float* mvp, float viewportWidth, bool quick,
                                          const float* clipPlanes, float occluder) const {
    const glCullView view(mvp, clipPlanes, occluder);
    const int runStep = quick ? -1 : detailStep(mvp, viewportWidth, kStillPixels, centre, radius);
    std::vector<int> pick(chunks->size(), kHidden);
    for (size_t i = 0; i < pick.size(); ++i) {
        const glCullChunk& c = (*chunks)[i];
        if (!view.visible(c)) continue;
        const int step =
            quick ? detailStep(mvp, viewportWidth, kQuickPixels, c.centre, c.radius) : runStep;
        // Calling level here means that each step in the result has a built level, which cull
        // relies on for levels.at. A level not worth keeping turns into -1, the chunk's own
        // indices.
        pick[i] = step >= 0 && level(step) ? step : -1;
    }
    return pick;
}

bool glBatchGroup::cull(const float* mvp, float viewportWidth, bool quick, const float* clipPlanes,
                        float occluder, unsigned int* buffer, int* count) const {
    if (!chunks || !culling) return false;
    std::vector<int> pick = pickChunks(mvp, viewportWidth, quick, clipPlanes, occluder);
    // Every chunk in sight at one detail: that level's (or the run's own) indices as they are.
    if (std::all_of(pick.begin(), pick.end(), [&](int p) { return p == pick.front(); }) &&
        pick.front() != kHidden) {
        const Level* lv = pick.front() >= 0 ? &levels.at(pick.front()) : nullptr;
        *buffer = lv ? *lv->indexBuffer : *indexBuffer;
        *count = lv ? lv->indexCount : indexCount;
        return true;
    }
    if (!culled) culled = std::make_shared<Culled>();
    Culled& c = *culled;
    // The list is joined again only when some chunk changed its step or visibility, so a still
    // view reuses the buffer. Picks of 9, kHidden and -1 take chunk 0 from level 9 and chunk 2
    // from the run's own indices, with a restart index between them for strips.
    if (c.pick != pick) {
        std::vector<unsigned int> kept;
        for (size_t i = 0; i < pick.size(); ++i) {
            if (pick[i] == kHidden) continue;
            const Level* lv = pick[i] >= 0 ? &levels.at(pick[i]) : nullptr;
            const std::vector<unsigned int>& from = lv ? lv->indices : *indices;
            const int first = lv ? lv->chunkFirst[i] : (*chunks)[i].first;
            const int n = lv ? lv->chunkCount[i] : (*chunks)[i].count;
            if (n <= 0) continue;
            if (needsRestart(mode) && !kept.empty()) kept.push_back(kRestartIndex);
            kept.insert(kept.end(), from.begin() + first, from.begin() + first + n);
        }
        const std::vector<unsigned int> drawn = drawnIndices(mode, kept);
        c.indexCount = static_cast<int>(drawn.size());
        if (!drawn.empty()) c.indexBuffer = uploadIndices(drawn, GL_STREAM_DRAW, c.indexBuffer);
        if (!drawn.empty() && !c.indexBuffer) return false;
        // Stored last, so that a failed upload is tried again on the next draw.
        c.pick.swap(pick);
    }
    *buffer = c.indexCount > 0 ? *c.indexBuffer : 0;
    *count = c.indexCount;
    // True with a count of 0 means that no chunk is in sight and draw stops there; false would
    // make it draw the whole run.
    return true;
}

void glBatchGroup::draw(const float* mvp, float viewportWidth, bool quick, const float* clipPlanes,
                        float occluder) const {
    if (!vertexArray || indexCount <= 0) return;
    unsigned int buffer = *indexBuffer;
    int count = indexCount;
    bool picked = false;
    try {
        picked = cull(mvp, viewportWidth, quick, clipPlanes, occluder, &buffer, &count);
    } catch (const std::bad_alloc&) {
        buffer = *indexBuffer;  // drawn whole
        count = indexCount;
    }
    if (!picked) {
        const float pixels = quick ? kQuickPixels : kStillPixels;
        const int step = detailStep(mvp, viewportWidth, pixels, centre, radius);
        const Level* simplifiedLevel = step >= 0 ? level(step) : nullptr;
        if (simplifiedLevel) {
            buffer = *simplifiedLevel->indexBuffer;
            count = simplifiedLevel->indexCount;
        }
    }
    if (count <= 0) return;  // nothing of it in sight
    vertexArray->bind();
    // The array object keeps the element buffer bound last: each draw binds its own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    ++glBatchListItem::drawCalls;
    glBatchListItem::drawnVertices += static_cast<unsigned long>(count);
    if (glBatchListItem::observer)
        glBatchListItem::observer(drawnMode(mode), *positionBuffer, vertexCount, buffer, count);
    // Needed for triangle strips and fans, whose indices still hold restarts; line strips were
    // split into pairs.
    glEnable(GL_PRIMITIVE_RESTART);
    glPrimitiveRestartIndex(kRestartIndex);
    glDrawElements(drawnMode(mode), count, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_PRIMITIVE_RESTART);
    glBindVertexArray(0);
}
