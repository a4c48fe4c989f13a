#include <GL/glew.h>

#include "mgral/opengl3/GLU_Tessellation.h"

#include <GL/glu.h>

#include <cstdio>
#include <new>

#ifndef CALLBACK
#define CALLBACK
#endif

GLUtesselator* GLU_Tessellation::__tess_obj = nullptr;
std::vector<glutessVertexRec> GLU_Tessellation::__verts;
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

void CALLBACK onBegin(GLenum type) { GLU_Tessellation::glutessBeginCallback(type); }
void CALLBACK onVertex(void* data) { GLU_Tessellation::glutessVertexCallback(data); }
void CALLBACK onCombine(GLdouble coords[3], void* neighbours[4], GLfloat weights[4], void** out) {
  GLU_Tessellation::glutessCombineCallback(coords, reinterpret_cast<double**>(neighbours), weights,
                                           reinterpret_cast<double**>(out));
}
void CALLBACK onError(GLenum code) { GLU_Tessellation::glutessErrorCallback(code); }

}  // namespace

void GLU_Tessellation::StartTessellation() {
  if (__tess_obj) gluDeleteTess(__tess_obj);
  __tess_obj = gluNewTess();
  if (!__tess_obj) return;
  gluTessCallback(__tess_obj, GLU_TESS_VERTEX, reinterpret_cast<TessFn>(onVertex));
  gluTessCallback(__tess_obj, GLU_TESS_BEGIN, reinterpret_cast<TessFn>(onBegin));
  gluTessCallback(__tess_obj, GLU_TESS_ERROR, reinterpret_cast<TessFn>(onError));
  gluTessCallback(__tess_obj, GLU_TESS_COMBINE, reinterpret_cast<TessFn>(onCombine));
  gluTessProperty(__tess_obj, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
}

void GLU_Tessellation::EndTessellation() {
  if (__tess_obj) gluDeleteTess(__tess_obj);
  __tess_obj = nullptr;
}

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
    __trigs.assign(static_cast<size_t>(n - 2) * 3, 0);
    __verts.assign(static_cast<size_t>(2 * n), glutessVertexRec{0, 0, 0});
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "Memory allocation error in GLU_Tessellation::TessellateWithGLU()\n");
    if (ownTess) EndTessellation();
    return false;
  }
  for (int i = 0; i < n; ++i) __verts[i] = input[i];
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
  for (int i = 0; i < n; ++i) gluTessVertex(__tess_obj, &__verts[i].x, &__verts[i]);
  gluTessEndContour(__tess_obj);
  gluTessEndPolygon(__tess_obj);

  if (__tess_err) std::fprintf(stderr, "Tessellation Error.\n");
  output.clear();
  for (int t = 0; t < __tess_num_trigs; ++t)
    for (int k = 0; k < 3; ++k) output.push_back(__verts[__trigs[3 * t + k]]);
  const bool ok = __tess_err == 0;
  std::vector<glutessVertexRec>().swap(__verts);
  std::vector<int>().swap(__trigs);
  if (ownTess) EndTessellation();
  return ok;
}

void GLU_Tessellation::glutessBeginCallback(unsigned int type) {
  __tess_type = type;
  __tess_nidx = 0;
  __tess_odd = false;
}

void GLU_Tessellation::glutessVertexCallback(void* data) {
  const glutessVertexRec* v = static_cast<const glutessVertexRec*>(data);
  if (__verts.empty() || v < &__verts[0]) return;
  const long index = v - &__verts[0];
  if (index >= static_cast<long>(__verts.size())) return;
  const int i = static_cast<int>(index);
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

void GLU_Tessellation::TessAddTriangle(int a, int b, int c) {
  if (__tess_num_trigs >= __max_num_trigs) {
    std::fprintf(stderr, "Tried to triangulate too many triangles!\n");
    return;
  }
  __trigs[3 * __tess_num_trigs] = a;
  __trigs[3 * __tess_num_trigs + 1] = b;
  __trigs[3 * __tess_num_trigs + 2] = c;
  ++__tess_num_trigs;
}

void GLU_Tessellation::TessParseTriangle(int index) {
  TessAddTriangle(__tess_idx[0], __tess_idx[1], index);
  __tess_nidx = 0;
}

void GLU_Tessellation::TessParseTriangleFan(int index) {
  TessAddTriangle(__tess_idx[0], __tess_idx[1], index);
  __tess_idx[1] = index;
}

void GLU_Tessellation::TessParseTriangleStrip(int index) {
  if (!__tess_odd)
    TessAddTriangle(__tess_idx[0], __tess_idx[1], index);
  else
    TessAddTriangle(__tess_idx[0], index, __tess_idx[1]);
  __tess_idx[0] = __tess_idx[1];
  __tess_idx[1] = index;
  __tess_odd = !__tess_odd;
}

void GLU_Tessellation::glutessCombineCallback(double* coords, double**, float*, double** result) {
  const int slot = __num_input_verts + __num_comb_verts;
  if (slot >= static_cast<int>(__verts.size())) {
    // No room left: hand back a vertex outside the table, which the vertex
    // callback ignores, so its triangles are dropped.
    static glutessVertexRec spare;
    spare = {coords[0], coords[1], coords[2]};
    *result = &spare.x;
    return;
  }
  __verts[slot] = {coords[0], coords[1], coords[2]};
  ++__num_comb_verts;
  *result = &__verts[slot].x;
}

void GLU_Tessellation::glutessErrorCallback(unsigned int code) { __tess_err = code; }
