#ifndef MGRAL_DVRTEXTURE3D_H
#define MGRAL_DVRTEXTURE3D_H

#include <cstdint>
#include <vector>

#include "mgral/BBox.h"
#include "mgral/DVRBase.h"

// Bricked 3D-texture volume rendering without GL: bricks that follow the
// grid and the transfer-function bounds, the colour table, slice count and
// spacing from the view, back-to-front brick order and view-aligned proxy
// polygons. Volume coordinates are the grid's user coordinates, or
// (longitude, latitude, radius in metres) for a globe renderer.
class DVRTexture3d : public DVRBase {
  public:
    typedef mRender::mVector3<float> vec3;
    typedef mRender::mVector4<float> vec4;
    typedef mRender::mMatrix4x4<float> mat4;

    // The region the current bricks were built for.
    class RegionState {
      public:
        RegionState();
        virtual ~RegionState() {}
        // False when dims, extents and limit all equal the stored ones; else stores them.
        bool update(const int* dims, const float* extents, int limit);
        // False when the serial is the stored one; else stores it.
        bool updateSerial(std::uint64_t serial);

        int dims[3];
        float extents[6];
        int textureLimit;
        std::uint64_t gridSerial;
    };

    DVRTexture3d(int bits, int components, bool globe);
    ~DVRTexture3d() override;

    int SetRegion(const RegularGrid* grid, float* tfBounds) override;
    bool SetCLUT(float* clut, bool fixOpacity) override;
    void CalculateSampling(mat4 modelView) override;
    void renderBrick(TextureBrick* brick, const mat4& modelView,
                     const mat4& inverseModelView) override;
    void drawViewAlignedSlices(TextureBrick* brick, const mat4& modelView,
                               const mat4& inverseModelView) override;

    void buildBricks(const RegularGrid* grid, float* tfBounds);
    BBox spherify() const;
    void renderBricks(mat4 modelView);
    void sortBricks(mat4 modelView);

    // Plane through point with this normal cut with the box's 12 edges: at
    // most 6 points, with their texture and eye positions. Returns the count.
    static int intersect(const vec4& point, const vec4& normal, const BBox& box, vec4* verts,
                         const BBox& texBox, vec4* texVerts, const BBox& eyeBox, vec4* eyeVerts);
    // Counter-clockwise order (seen from +z) of a convex polygon's eye points.
    static void findVertexOrder(const vec4* eyeVerts, int* order, int count);

    RegionState m_regionState;
    float m_tfRange[2];
    float m_clut[1024];
    int m_volumeDims[3];
    vec4 m_viewDir;    // unit, volume coordinates, w 0
    vec4 m_farVertex;  // volume corner farthest from the eye
    int m_numSlices;
    float m_samplingRate;  // slices per voxel along the view
    int m_minSlices;
    float m_sliceSpacing;  // volume coordinates
    int m_maxBrickDim;
    int m_maxTextureDim;
    int m_bits;
    int m_components;
    bool m_globe;
    std::vector<TextureBrick*> m_bricks;  // owned
    vec3 m_dataMin, m_dataMax;
    vec3 m_volumeMin, m_volumeMax;
    int m_fast;

  protected:
    void deleteBricks();
    // Depth of the voxel index box along the view, at least one voxel.
    float dataDepth(const mat4& modelView) const;
};

#endif
