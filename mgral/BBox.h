#ifndef MGRAL_BBOX_H
#define MGRAL_BBOX_H

#include <utility>
#include <vector>

#include "mgral/mRenderTypes.h"

// A hexahedron of eight corners with its twelve edges. Corner i takes x from
// the second point when bit 0 of i is set, y for bit 1 and z for bit 2.
class BBox {
  public:
    BBox();  // the unit cube
    BBox(const mRender::mVector3<float>& a, const mRender::mVector3<float>& b);
    BBox(const mRender::mVector4<float>& a, const mRender::mVector4<float>& b);

    void setCorners(const mRender::mVector4<float>* eight);
    void transform(const mRender::mMatrix4x4<float>& m);           // corner = m * corner
    bool pointInsideBox(const mRender::mVector4<float>& p) const;  // a point on a face is inside
    void _buildEdges();

    int minZCorner, maxZCorner;
    std::vector<mRender::mVector4<float>> corners;
    std::vector<std::pair<int, int>> edges;

    // Six faces of four corners; the first three give the outward normal.
    static const int planes[6][4];

  private:
    void findZCorners();
};

namespace mRender {
// r = m v, m row by row (component r = m[4r..4r+3] . v).
mVector4<float> transformed(const mMatrix4x4<float>& m, const mVector4<float>& v);
// Index of the smallest and of the largest z; ties keep the earlier point.
void zExtremes(const std::vector<mVector4<float>>& points, int* minIndex, int* maxIndex);
}  // namespace mRender

#endif
