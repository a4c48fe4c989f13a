/*
 * Turns one polygon contour into a flat list of triangle vertices through the GLU tessellator.
 * TessellateWithGLU copies the input and feeds it to GLU, whose callbacks report fans, strips and
 * separate triangles; the Tess functions reduce these to index triples, which are finally expanded
 * into output vertices. All working state is static, so calls must not overlap or come from
 * several threads. StartTessellation and EndTessellation may bracket several calls to reuse one
 * tessellator; without them each call makes and deletes its own.
 */
#include "mgral/opengl3/GLU_Tessellation.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>
#include <new>

#ifndef CALLBACK
#define CALLBACK
#endif

GLUtesselator* GLU_Tessellation::__tess_obj = nullptr;
std::vector<glutessVertexRec> GLU_Tessellation::__verts;
std::deque<glutessVertexRec> GLU_Tessellation::__comb_verts;
std::map<const void*, int> GLU_Tessellation::__comb_index;
std::vector<int> GLU_Tessellation::__trigs;
int GLU_Tessellation::__max_num_trigs = 0;
int GLU_Tessellation::__tess_num_trigs = 0;
int GLU_Tessellation::__num_comb_verts = 0;
unsigned int GLU_Tessellation::__tess_type = 1280;
int GLU_Tessellation::__tess_idx[2] = {0, 0};
int GLU_Tessellation::__tess_nidx = 0;
bool GLU_Tessellation::__tess_odd = false;
unsigned int GLU_Tessellation::__tess_err = 0;
int GLU_Tessellation::__num_input_verts = 0;

namespace {

typedef void(CALLBACK* TessFn)();

// These free functions give GLU the calling convention and argument types it expects and forward
// to the static members.
void CALLBACK onBegin(GLenum type) { GLU_Tessellation::glutessBeginCallback(type); }
void CALLBACK onVertex(void* data) { GLU_Tessellation::glutessVertexCallback(data); }
void CALLBACK onCombine(GLdouble coords[3], void* neighbours[4], GLfloat weights[4], void** out) {
    GLU_Tessellation::glutessCombineCallback(coords, reinterpret_cast<double**>(neighbours),
                                             weights, reinterpret_cast<double**>(out));
}
void CALLBACK onError(GLenum code) { GLU_Tessellation::glutessErrorCallback(code); }

}  // namespace

void GLU_Tessellation::StartTessellation() {
    // A second start replaces the old tessellator instead of leaking it.
    if (__tess_obj) gluDeleteTess(__tess_obj);
    __tess_obj = gluNewTess();
    if (!__tess_obj) return;
    gluTessCallback(__tess_obj, GLU_TESS_VERTEX, reinterpret_cast<TessFn>(onVertex));
    gluTessCallback(__tess_obj, GLU_TESS_BEGIN, reinterpret_cast<TessFn>(onBegin));
    gluTessCallback(__tess_obj, GLU_TESS_ERROR, reinterpret_cast<TessFn>(onError));
    // GLU needs a combine callback to create vertices where edges cross; without one, such
    // contours end in an error.
    gluTessCallback(__tess_obj, GLU_TESS_COMBINE, reinterpret_cast<TessFn>(onCombine));
    // Fills regions whose winding number is above zero, so overlapping parts of the same direction
    // are filled rather than cut out.
    gluTessProperty(__tess_obj, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
}

void GLU_Tessellation::EndTessellation() {
    if (__tess_obj) gluDeleteTess(__tess_obj);
    __tess_obj = nullptr;
}

// Empty input returns false and leaves output untouched; one or two points succeed with an empty
// output.
bool GLU_Tessellation::TessellateWithGLU(const std::vector<glutessVertexRec>& input,
                                         std::vector<glutessVertexRec>& output) {
    const int n = static_cast<int>(input.size());
    if (n == 0) return false;
    if (n < 3) {
        output.clear();
        return true;
    }
    bool ownTess = false;
    if (!__tess_obj) {
        StartTessellation();
        ownTess = true;
        if (!__tess_obj) return false;
    }
    try {
        __trigs.clear();
        __trigs.reserve(static_cast<size_t>(n - 2) * 3);
        // GLU keeps pointers into this copy until the polygon ends, so __verts must not be resized
        // before then.
        __verts.assign(input.begin(), input.end());
        __comb_verts.clear();
        __comb_index.clear();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Memory allocation error in GLU_Tessellation::TessellateWithGLU()\n");
        if (ownTess) EndTessellation();
        return false;
    }
    __num_input_verts = n;
    __max_num_trigs = n - 2;
    __tess_type = 1280;
    __tess_nidx = 0;
    __tess_odd = false;
    __tess_num_trigs = 0;
    __tess_err = 0;
    __num_comb_verts = 0;

    gluTessBeginPolygon(__tess_obj, nullptr);
    gluTessBeginContour(__tess_obj);
    // The first pointer is read as three consecutive doubles, x, y and z; the second comes back in
    // the vertex callback.
    for (int i = 0; i < n; ++i) gluTessVertex(__tess_obj, &__verts[i].x, &__verts[i]);
    gluTessEndContour(__tess_obj);
    gluTessEndPolygon(__tess_obj);

    if (__tess_err) std::fprintf(stderr, "Tessellation Error.\n");
    output.clear();
    // Triangles collected before an error are still written out, although the result is then
    // false.
    for (int t = 0; t < __tess_num_trigs; ++t)
        for (int k = 0; k < 3; ++k) output.push_back(*vertex(__trigs[3 * t + k]));
    const bool ok = __tess_err == 0;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<glutessVertexRec>().swap(__verts);
    std::vector<int>().swap(__trigs);
    __comb_verts.clear();
    __comb_index.clear();
    if (ownTess) EndTessellation();
    return ok;
}

// One polygon can arrive as several primitives, so the pending vertices and the strip parity start
// afresh with each.
void GLU_Tessellation::glutessBeginCallback(unsigned int type) {
    __tess_type = type;
    __tess_nidx = 0;
    __tess_odd = false;
}

// Maps an index to its vertex: with 5 input vertices, 0 to 4 are input and 6 is __comb_verts[1].
const glutessVertexRec* GLU_Tessellation::vertex(int index) {
    if (index < __num_input_verts) return &__verts[index];
    return &__comb_verts[index - __num_input_verts];
}

void GLU_Tessellation::glutessVertexCallback(void* data) {
    const glutessVertexRec* v = static_cast<const glutessVertexRec*>(data);
    int i = -1;
    // An address inside __verts gives the index by subtraction; any other must be a combined
    // vertex, and unknown pointers are ignored.
    if (!__verts.empty() && v >= &__verts[0] && v < &__verts[0] + __verts.size()) {
        i = static_cast<int>(v - &__verts[0]);
    } else {
        auto it = __comb_index.find(data);
        if (it == __comb_index.end()) return;
        i = it->second;
    }
    // The first two vertices of a primitive only wait here; a triangle needs a third.
    if (__tess_nidx < 2) {
        __tess_idx[__tess_nidx++] = i;
        return;
    }
    switch (__tess_type) {
        case GL_TRIANGLE_FAN: TessParseTriangleFan(i); break;
        case GL_TRIANGLE_STRIP: TessParseTriangleStrip(i); break;
        case GL_TRIANGLES: TessParseTriangle(i); break;
        default: std::printf("Unknown tesselasion enum: %d\n", __tess_type); break;
    }
}

// Self-intersecting outlines need more than n - 2 triangles: the table grows
// so that the whole positive-winding area is filled.
void GLU_Tessellation::TessAddTriangle(int a, int b, int c) {
    try {
        __trigs.push_back(a);
        __trigs.push_back(b);
        __trigs.push_back(c);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Tried to triangulate too many triangles!\n");
        // Drops a partly added triple so that __trigs again holds whole triangles only.
        __trigs.resize(static_cast<size_t>(__tess_num_trigs) * 3);
        return;
    }
    ++__tess_num_trigs;
}

void GLU_Tessellation::TessParseTriangle(int index) {
    TessAddTriangle(__tess_idx[0], __tess_idx[1], index);
    // Separate triangles share nothing, so the next two vertices are collected anew.
    __tess_nidx = 0;
}

void GLU_Tessellation::TessParseTriangleFan(int index) {
    TessAddTriangle(__tess_idx[0], __tess_idx[1], index);
    // The hub in slot 0 stays: vertices 0, 1, 2, 3 give (0, 1, 2) and (0, 2, 3).
    __tess_idx[1] = index;
}

void GLU_Tessellation::TessParseTriangleStrip(int index) {
    // Every second strip triangle swaps its last two corners to keep one orientation: vertices 0,
    // 1, 2, 3, 4 give (0, 1, 2), (1, 3, 2) and (2, 3, 4).
    if (!__tess_odd) TessAddTriangle(__tess_idx[0], __tess_idx[1], index);
    else TessAddTriangle(__tess_idx[0], index, __tess_idx[1]);
    __tess_idx[0] = __tess_idx[1];
    __tess_idx[1] = index;
    __tess_odd = !__tess_odd;
}

void GLU_Tessellation::glutessCombineCallback(double* coords, double**, float*, double** result) {
    // Appending to a deque leaves existing elements in place, so addresses already given to GLU
    // and used as map keys stay valid.
    __comb_verts.push_back({coords[0], coords[1], coords[2]});
    glutessVertexRec* v = &__comb_verts.back();
    // Numbers continue after the input: with 5 input vertices the first crossing gets index 5.
    __comb_index[v] = __num_input_verts + __num_comb_verts;
    ++__num_comb_verts;
    *result = &v->x;
}

// Only the latest code is kept; any nonzero value makes TessellateWithGLU return false.
void GLU_Tessellation::glutessErrorCallback(unsigned int code) { __tess_err = code; }
