// The globe's land fill by scale: at small scales the land outlines simplified to a pixel
// give the same picture from a fraction of the triangles (the fill's edge stays under the
// one-pixel coastline drawn over it).
#include "map/mGraphicMap.h"
#include "map/mGraphicMapUtil.h"

namespace {

bool globe() { return mGraphicComponent::dimension == GRAPHICS_3D_SPHERE; }

const float kCoarseLandTolerance[] = {0.05f, 0.1f, 0.2f, 0.4f};  // degrees
const float kMetresPerDegree = 111195.0f;

}  // namespace

bool mGraphicMap::draw_coarse_land = true;

int mGraphicMap::land_detail_level() const {
    static_assert(sizeof kCoarseLandTolerance / sizeof kCoarseLandTolerance[0] == kCoarseLandLevels,
                  "one tolerance per level");
    if (!globe() || !draw_coarse_land) return -1;
    const float metres = metres_per_pixel();
    if (!(metres > 0)) return -1;  // the scale is not known here
    const float pixel = metres / kMetresPerDegree;
    int level = -1;
    for (int k = 0; k < kCoarseLandLevels; ++k)
        if (kCoarseLandTolerance[k] <= pixel) level = k;
    return level;
}

mGraphicMesh& mGraphicMap::land_mesh_for_scale() {
    const int level = land_detail_level();
    if (level < 0 || !land_mesh.batch_list) return land_mesh;
    CoarseLand& coarse = coarse_land[level];
    if (coarse.raw.empty()) {
        mGraphicMesh made;
        mGraphicMapUtil::triangulate_map(world_map, &made, false, kCoarseLandTolerance[level]);
        coarse.raw.swap(made.patches);
        if (coarse.raw.empty()) return land_mesh;
    }
    if (!coarse.mesh.batch_list) {
        coarse.mesh.patches = coarse.raw;
        coarse.mesh.SphereTransform();
        coarse.mesh.GenBatchList();
    }
    coarse.mesh.red = land_mesh.red;
    coarse.mesh.green = land_mesh.green;
    coarse.mesh.blue = land_mesh.blue;
    return coarse.mesh;
}
