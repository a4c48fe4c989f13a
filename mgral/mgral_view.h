#ifndef MGRAL_MGRAL_VIEW_H
#define MGRAL_MGRAL_VIEW_H

#include "mgral/glBasicCamera.h"
#include "mgral/mRenderMatrixStack.h"
#include "util/tag_mpoint.h"

// The view state of a toolkit, all on the processor: view kind, viewport,
// clip box, camera, the model matrix stack, and the conversions between
// device, toolkit, view, world and model coordinates. The OpenGL 3 backend
// and the recording test toolkit share it, so both answer alike.
class mgral_view {
  public:
    mgral_view();

    void setConstants();                    // near 0.01, far 1000, 45 degrees, distance 4
    void applyProjection(bool updateView);  // clip box and projection of the dimension
    void setViewport(int width, int height);
    void setupModelView(float translateX, float translateY, float scaleX, float scaleY);
    void setupModelView3(const float* quaternion, const float* scale, const float* translation);
    void resetCameraPosition();
    mRender::mMatrix4x4<float> modelView() const;  // view * model

    void dev2Toolkit(int x, int y, float* tx, float* ty) const;
    void toolkit2Dev(float tx, float ty, int* x, int* y) const;
    void view2World(float* v) const;
    void world2View(float* v) const;
    void world2Model(float* v) const;
    void model2World(float* v) const;
    void eyeInModel(float* e) const;              // (0, 0, 0, 1) of view space, not divided by w
    int tangentPoints(tag_mpoint* points) const;  // limb of the unit globe: 0, 2 or 4 points
    // Zoom limiter: returns the zoom kept; the model transform left is the last tried.
    float moveInFrontOfObject(const float* quaternion, const float* scale,
                              const float* translation);

    int dimension;  // GRAPHICS_DIMENSION
    int viewportWidth, viewportHeight;
    float clipLeft, clipRight, clipBottom, clipTop, clipNear, clipFar;
    float fieldOfView;     // degrees, vertical
    float cameraDistance;  // eye to model origin in 3D
    glBasicCamera camera;
    mRender::mRenderMatrixStack stack;  // top: the model matrix
    mRender::mMatrix4x4<float> globeRotation;
    float modelScale;
};

#endif
