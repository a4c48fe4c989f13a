/*
 * Converts coordinates through m_view and uses the same conversions to pick objects. A pick ray
 * arrives in view coordinates and is carried through world to model coordinates, where the list is
 * tested against it. Camera moves also go through m_view, after which the matrices are refreshed.
 */
#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mBoundingSphere.h"
#include "mgral/mRenderMath.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/mgral_opengl3.h"

// Conversions between device, toolkit, view, world and model coordinates,
// the pick ray and the 3D zoom limiter.

void mgral_opengl3::convertCoordDev2Toolkit(int x, int y, float* tx, float* ty) {
    m_view.dev2Toolkit(x, y, tx, ty);
}

void mgral_opengl3::convertCoordToolkit2Dev(float tx, float ty, int* x, int* y) {
    m_view.toolkit2Dev(tx, ty, x, y);
}

void mgral_opengl3::convertCoordWorld2View(float* v) { m_view.world2View(v); }
void mgral_opengl3::convertCoordView2World(float* v) { m_view.view2World(v); }
void mgral_opengl3::convertCoordModel2World(float* v) { m_view.model2World(v); }
void mgral_opengl3::convertCoordWorld2Model(float* v) { m_view.world2Model(v); }

// Returns the number of hits. On the early returns hit and distance are left untouched; after a
// full test distance is written even when nothing was hit, so check the count first.
int mgral_opengl3::rayIntersectObject(float* ray, unsigned int list, float* hit, float* distance) {
    // A list that is not recorded (or the immediate list) has nothing to pick.
    glBatchList* target = list != 0 ? m_builder->list(list) : nullptr;
    if (!target) return 0;
    // w is 1 because the origin is a point, the eye; the direction takes its w from ray[3].
    float origin[4] = {0, 0, 0, 1};
    float direction[4] = {ray[0], ray[1], ray[2], ray[3]};
    convertCoordView2World(origin);
    convertCoordWorld2Model(origin);
    convertCoordView2World(direction);
    convertCoordWorld2Model(direction);
    mRender::normalize_vector(direction);
    if (m_dimension == GRAPHICS_3D_SPHERE) {
        // On the globe a ray that misses the unit sphere about the model origin is dropped before
        // the list is searched.
        mRender::mBoundingSphere sphere{{0, 0, 0, 1}, 1.0f};
        float t;
        if (!sphere.Intersect(origin, direction, &t)) return 0;
    }
    int hits = 0;
    float best = 10000.0f;
    target->intersect(origin, direction, &hits, hit, &best);
    if (distance) *distance = best;
    return hits;
}

int mgral_opengl3::cameraObjectTangentPoints(unsigned int, tag_mpoint* points) {
    return m_view.tangentPoints(points);
}

float mgral_opengl3::moveCameraInFrontOfObject(unsigned int, float* quaternion, float* scale,
                                               float* translation) {
    // The flat view has no such move: nothing changes and the current scale comes back.
    if (m_dimension == GRAPHICS_2D_PLANE) return scale[0];
    float zoom = m_view.moveInFrontOfObject(quaternion, scale, translation);
    updateMatrices();
    return zoom;
}

void mgral_opengl3::moveCameraCloseToObject(unsigned int, float*, float*, float*) {}
