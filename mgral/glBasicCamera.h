#ifndef MGRAL_GLBASICCAMERA_H
#define MGRAL_GLBASICCAMERA_H

#include "mgral/mRenderTypes.h"

// View matrix from eye, target and up; projection from a frustum or a box.
// View space is OpenGL's: eye at the origin looking along -z, +y up.
struct glBasicCamera {
    float eye[3];
    float forward[3];  // unit vector towards the target
    mRender::mMatrix4x4<float> view;
    mRender::mMatrix4x4<float> projection;

    void SetViewParameters(const mRender::mVector3<float>& eye,
                           const mRender::mVector3<float>& target,
                           const mRender::mVector3<float>& up);
    void SetPerspectiveProjection(float left, float right, float bottom, float top, float nearPlane,
                                  float farPlane);
    void SetPerspectiveProjection(float fovy, float aspect, float nearPlane,
                                  float farPlane);  // degrees
    void SetOrthographicProjection(float left, float right, float bottom, float top,
                                   float nearPlane, float farPlane);
    void GetViewMatrix(mRender::mMatrix4x4<float>* out) const { *out = view; }
    void GetProjectionMatrix(mRender::mMatrix4x4<float>* out) const { *out = projection; }
};

#endif
