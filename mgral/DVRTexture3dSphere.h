#ifndef MGRAL_DVRTEXTURE3DSPHERE_H
#define MGRAL_DVRTEXTURE3DSPHERE_H

#include <vector>

#include "mgral/DVRTexture3d.h"
#include "mgral/SphericalShell.h"

// Slicing core for volumes over a large part of the globe: slice count and
// spacing from the volume's spherical shell, and each view-aligned plane cut
// with the brick shell's outer and inner surfaces into fans, rings or bands.
class DVRTexture3dSphere : public DVRTexture3d {
  public:
    enum { kMaxSegments = 4 };

    // The crossings of one plane with one surface of a brick shell.
    struct Ring {
        std::vector<vec4> positions;  // globe
        std::vector<vec4> texCoords;  // on the brick's texture box
        std::vector<vec4> eye;        // eye space
        std::vector<int> order;       // around the ring's centre
        void clear();
    };

    DVRTexture3dSphere(int bits, int components);

    void CalculateSampling(mat4 modelView) override;
    void drawViewAlignedSlices(TextureBrick* brick, const mat4& modelView,
                               const mat4& inverseModelView) override;

    // Crossings of the plane with the outer and inner lattice edges of the
    // shell; texture coordinates are the shell's mapped onto the texture box.
    static int intersect(const vec4& point, const vec4& normal, const SphericalShell& shell,
                         const SphericalShell& eyeShell, const vec3& textureMin,
                         const vec3& textureMax, Ring* outer, Ring* inner);
    // Counter-clockwise order of the points (seen from +z), starting past +y.
    static void findVertexOrder(const std::vector<vec4>& eyePoints, std::vector<int>& order,
                                int count);
    // Ascending keys, equal keys kept in order; order moves with the keys.
    static void mergesort(std::vector<float>& keys, std::vector<int>& order, int first, int last);
    // Runs of ordered points without a large gap: at most kMaxSegments, the
    // rest merged into the last. Writes start indices into the order, point
    // counts and centroids; returns the number of segments.
    static int segmentVertices(const std::vector<vec4>& eyePoints, const std::vector<int>& order,
                               int* segmentStarts, vec4* centroids, int* counts);
    // The geometry of one slice from its two rings (orders are computed here).
    static void addRingSlice(TextureBrick* brick, Ring& outer, Ring& inner, bool nearerHalf);
};

#endif
