#ifndef MGRAL_OPENGL3_GLCULLCHUNKS_H
#define MGRAL_OPENGL3_GLCULLCHUNKS_H

#include <vector>

// A merged run's index list cut into chunks of nearby primitives, so that a
// frame leaves out the chunks it cannot show: those wholly outside the view's
// sides or the box's walls, and on the globe those behind its horizon. Model
// units, x y z floats per vertex.
struct glCullChunk {
    int first, count;         // range of the index list
    float centre[3], radius;  // a sphere holding every vertex
    float inner, outer;       // least and greatest distance of a vertex from the origin
};

// Rewrites the indices of line strips (mode 3, runs between restart indices),
// lines (1) or triangles (4) into chunks: a long strip is cut into pieces that
// share their end vertex, each piece its own run. Any other mode, or too few
// vertices, gives no chunks (the indices stay as they are).
std::vector<glCullChunk> makeCullChunks(unsigned int mode, const std::vector<float>& xyz,
                                        std::vector<unsigned int>* indices, unsigned int restart);

// What one draw can see, from its model-view-projection (row by row).
class glCullView {
  public:
    // clipPlanes: the box's four planes in clip space (null when off);
    // occluder: the radius of the opaque globe about the origin (0: none).
    glCullView(const float* mvp, const float* clipPlanes, float occluder);
    bool visible(const glCullChunk& chunk) const;

  private:
    float m_planes[8][4];  // model space, normalised: inside where >= 0
    int m_planeCount;
    bool m_horizon;
    float m_eye[3], m_eyeDistance, m_occluder;
};

#endif
