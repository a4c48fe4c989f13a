#ifndef MGRAL_OPENGL3_GLU_TESSELLATION_H
#define MGRAL_OPENGL3_GLU_TESSELLATION_H

#include <deque>
#include <map>
#include <vector>

struct glutessVertexRec {
    double x, y, z;
};

struct GLUtesselator;

// Triangulates simple or self-intersecting polygons (one contour each) with
// the GLU tessellator; one tessellation at a time, process-wide.
class GLU_Tessellation {
  public:
    static void StartTessellation();
    static void EndTessellation();
    // Three output vertices per triangle; false on a tessellation error.
    static bool TessellateWithGLU(const std::vector<glutessVertexRec>& input,
                                  std::vector<glutessVertexRec>& output);

    static void glutessBeginCallback(unsigned int type);
    static void glutessVertexCallback(void* data);
    static void glutessCombineCallback(double* coords, double** neighbours, float* weights,
                                       double** result);
    static void glutessErrorCallback(unsigned int code);

    static void TessParseTriangle(int index);
    static void TessParseTriangleFan(int index);
    static void TessParseTriangleStrip(int index);
    static void TessAddTriangle(int a, int b, int c);

    static GLUtesselator* __tess_obj;
    static std::vector<glutessVertexRec> __verts;      // the n input vertices
    static std::deque<glutessVertexRec> __comb_verts;  // made at crossings, numbered from n on
    static std::map<const void*, int> __comb_index;
    static std::vector<int> __trigs;  // index triples
    static int __max_num_trigs;       // n - 2 for a simple polygon; crossings add more
    static int __tess_num_trigs;
    static int __num_comb_verts;
    static unsigned int __tess_type;
    static int __tess_idx[2];
    static int __tess_nidx;
    static bool __tess_odd;
    static unsigned int __tess_err;
    static int __num_input_verts;
    static const glutessVertexRec* vertex(int index);
};

#endif
