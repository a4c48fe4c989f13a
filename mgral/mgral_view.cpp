/*
 * Derives a clip box from the viewport and lens values, places the eye, and keeps the model matrix
 * on top of the stack; the conversions then read these results. The clip box must be current
 * before device coordinates are converted, and the view and model matrices before eyeInModel, on
 * which tangentPoints and moveInFrontOfObject rest. Matrices hold their translation in elements 3,
 * 7 and 11, so the rightmost factor of a product acts first. The 2D kind works in pixels, while
 * the other kinds share one perspective projection.
 */
#include "mgral/mgral_view.h"

#include <cmath>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mRenderMath.h"
#include "util/mGeometry.h"

namespace {

// Turns the order of two clip edges into an axis direction. In the 2D box clipTop is 0 and
// clipBottom the height, so y gets -1, which cancels the minus in dev2Toolkit and leaves device y
// unchanged.
float sign(bool positive) { return positive ? 1.0f : -1.0f; }

}  // namespace

// The clip box stays empty until setViewport or applyProjection fills it, so device conversions
// have to wait for one of them.
mgral_view::mgral_view()
    : dimension(GRAPHICS_3D_SPHERE),
      viewportWidth(0),
      viewportHeight(0),
      clipLeft(0),
      clipRight(0),
      clipBottom(0),
      clipTop(0),
      clipNear(0.01f),
      clipFar(1000.0f),
      fieldOfView(45.0f),
      cameraDistance(4.0f),
      camera{},
      stack(32),
      globeRotation(mRender::mMatrix4x4<float>::identity()),
      modelScale(1.0f) {}

// Resets the stored numbers alone; the clip box and the camera keep their old values until
// applyProjection runs.
void mgral_view::setConstants() {
    clipNear = 0.01f;
    clipFar = 1000.0f;
    fieldOfView = 45.0f;
    cameraDistance = 4.0f;
}

void mgral_view::applyProjection(bool updateView) {
    if (dimension != GRAPHICS_2D_PLANE) {
        // Dividing by 360 rather than 180 takes half the angle: 45 degrees and near 0.01 give
        // tan(22.5 degrees) * 0.01, about 0.00414. At 800 x 600 the right edge is then about
        // 0.00552.
        float top =
            static_cast<float>(std::tan(fieldOfView * 3.14159265358979323846 / 360.0) * clipNear);
        float aspect = viewportHeight != 0
                           ? static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight)
                           : 1.0f;
        float right = aspect * top;
        clipLeft = -right;
        clipRight = right;
        clipBottom = -top;
        clipTop = top;
        if (updateView) camera.SetViewParameters({0, 0, cameraDistance}, {0, 0, -1}, {0, 1, 0});
        camera.SetPerspectiveProjection(clipLeft, clipRight, clipBottom, clipTop, clipNear,
                                        clipFar);
    } else {
        // Bottom is the larger value, so y grows downwards as in device coordinates and one unit
        // is one pixel.
        clipLeft = 0;
        clipRight = static_cast<float>(viewportWidth);
        clipBottom = static_cast<float>(viewportHeight);
        clipTop = 0;
        if (updateView) camera.SetViewParameters({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
        camera.SetOrthographicProjection(0, static_cast<float>(viewportWidth),
                                         static_cast<float>(viewportHeight), 0, -1, 1);
    }
}

void mgral_view::setViewport(int width, int height) {
    viewportWidth = width;
    viewportHeight = height;
    // A resize changes the projection but must not move the eye, hence false.
    applyProjection(false);
}

void mgral_view::setupModelView(float translateX, float translateY, float scaleX, float scaleY) {
    mRender::mMatrix4x4<float> model = mRender::mMatrix4x4<float>::identity();
    model.m[0] = scaleX;
    model.m[3] = translateX;
    model.m[5] = scaleY;
    model.m[7] = translateY;
    stack.replace(model);
    camera.SetViewParameters({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
}

void mgral_view::setupModelView3(const float* q, const float* scale, const float* translation) {
    float r[4][4];
    mRender::build_rotation_matrix(r, q);
    mRender::matrix_transpose(r);
    // All 16 elements are overwritten, so nothing of the previous rotation remains.
    for (int i = 0; i < 16; ++i) globeRotation.m[i] = r[i / 4][i % 4];
    mRender::mMatrix4x4<float> s = mRender::mMatrix4x4<float>::identity();
    for (int i = 0; i < 3; ++i) {
        s.m[5 * i] = scale[i];
        s.m[4 * i + 3] = translation[i];
    }
    // Remembered as the zoom that moveInFrontOfObject returns to; the x scale stands for all three
    // axes.
    modelScale = scale[0];
    // The globe is rotated first, then scaled and translated, so the scale acts along world axes
    // and the translation is not rotated.
    stack.replace(s * globeRotation);
    camera.SetViewParameters({0, 0, cameraDistance}, {0, 0, -1}, {0, 1, 0});
}

void mgral_view::resetCameraPosition() {
    cameraDistance = 4.0f;
    if (dimension != GRAPHICS_2D_PLANE) camera.SetViewParameters({0, 0, 4}, {0, 0, -1}, {0, 1, 0});
    else camera.SetViewParameters({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
}

mRender::mMatrix4x4<float> mgral_view::modelView() const { return camera.view * stack.top(); }

void mgral_view::dev2Toolkit(int x, int y, float* tx, float* ty) const {
    if (dimension != GRAPHICS_2D_PLANE) {
        // Dividing by clipNear below moves the point from the near plane to the plane at distance
        // 1 before the eye, so the result does not depend on clipNear. At 800 x 600 and 45
        // degrees, device (800, 0) gives about (0.552, 0.414).
        float w = static_cast<float>(viewportWidth), h = static_cast<float>(viewportHeight);
        *tx = ((clipRight - clipLeft) * x / w + clipLeft) / clipNear;
        *ty = (clipTop - (clipTop - clipBottom) * y / h) / clipNear;
        return;
    }
    *tx = clipLeft + x * sign(clipRight > clipLeft);
    *ty = clipTop - y * sign(clipTop > clipBottom);
}

// Inverse of dev2Toolkit; the casts drop the fraction towards zero instead of rounding.
void mgral_view::toolkit2Dev(float tx, float ty, int* x, int* y) const {
    if (dimension != GRAPHICS_2D_PLANE) {
        *x = static_cast<int>(viewportWidth * (tx * clipNear - clipLeft) / (clipRight - clipLeft));
        *y = static_cast<int>(viewportHeight * (clipTop - ty * clipNear) / (clipTop - clipBottom));
        return;
    }
    *x = static_cast<int>((tx - clipLeft) * sign(clipRight > clipLeft));
    *y = static_cast<int>((clipTop - ty) * sign(clipTop > clipBottom));
}

void mgral_view::world2View(float* v) const { mRender::vector_transform(camera.view.m, v, v); }

void mgral_view::view2World(float* v) const {
    mRender::mMatrix4x4<float> inverse = mRender::inv(camera.view);
    mRender::vector_transform(inverse.m, v, v);
}

void mgral_view::model2World(float* v) const { mRender::vector_transform(stack.top().m, v, v); }

void mgral_view::world2Model(float* v) const {
    mRender::mMatrix4x4<float> inverse = mRender::inv(stack.top());
    mRender::vector_transform(inverse.m, v, v);
}

void mgral_view::eyeInModel(float* e) const {
    e[0] = e[1] = e[2] = 0;
    e[3] = 1;
    // The view is undone before the model because modelView applies them in the opposite order.
    view2World(e);
    world2Model(e);
}

int mgral_view::tangentPoints(tag_mpoint* points) const {
    float e[4];
    eyeInModel(e);
    // With w near 0 the eye has no finite position to draw tangents from.
    if (double(e[3]) > -1e-9 && double(e[3]) < 1e-9) return 0;
    float p[3] = {e[0] / e[3], e[1] / e[3], e[2] / e[3]};
    float L = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (L < mRender::kSmallLength) return 0;
    float e1[3] = {p[0] / L, p[1] / L, p[2] / L};
    // An eye on the y axis has no horizontal direction of its own: take x.
    float horizontal = std::sqrt(p[0] * p[0] + p[2] * p[2]);
    float a[3] = {1, 0, 0};
    if (horizontal >= mRender::kSmallLength) {
        // This unit vector is horizontal and perpendicular to p: the products p[0] * p[2] and
        // -p[2] * p[0] cancel.
        a[0] = p[2] / horizontal;
        a[1] = 0;
        a[2] = -p[0] / horizontal;
    }
    float b[3];
    mRender::vector_cross_product(p, a, b);
    float bl = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (bl >= mRender::kSmallLength)
        for (float& c : b) c /= bl;
    int count = 0;
    float t1[2], t2[2];
    // Tangents from the eye to the unit circle in the plane of e1 and a. At distance 4 they touch
    // at 1/4 along e1 and about 0.968 to either side.
    if (circle_tangent_line(L, 0, 0, 0, 1, t1, t2) > 0) {
        for (const float* q : {t1, t2})
            points[count++] = {q[0] * e1[0] + q[1] * a[0], q[0] * e1[1] + q[1] * a[1],
                               q[0] * e1[2] + q[1] * a[2]};
    }
    // The same in the plane of b and e1; the eye now lies on the second axis, so q[1] goes with
    // e1. The caller's array needs room for four points.
    if (circle_tangent_line(0, L, 0, 0, 1, t1, t2) > 0) {
        for (const float* q : {t1, t2})
            points[count++] = {q[0] * b[0] + q[1] * e1[0], q[0] * b[1] + q[1] * e1[1],
                               q[0] * b[2] + q[1] * e1[2]};
    }
    return count;
}

float mgral_view::moveInFrontOfObject(const float* quaternion, const float* scale,
                                      const float* translation) {
    if (dimension == GRAPHICS_2D_PLANE) return scale[0];
    // Read before setupModelView3, which overwrites modelScale with the requested scale.
    const float s0 = modelScale;
    setupModelView3(quaternion, scale, translation);
    float c[3] = {scale[0], scale[1], scale[2]};
    const bool box = dimension == GRAPHICS_3D_CUBE;
    // The box limit is a height along model z, the other a squared distance from the centre. With
    // near 0.01 they are 0.02 and 1.0201.
    const float limit =
        box ? static_cast<float>(double(clipNear) + 0.01) : (clipNear + 1.0f) * (clipNear + 1.0f);
    auto measure = [&]() {
        float e[4];
        eyeInModel(e);
        return box ? e[2] : e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    };
    float value = measure();
    int steps = 0;
    while (value <= limit && steps < 10) {
        // Halves the gap to the previous zoom. From 1 to a requested 5 with the eye at 4 and no
        // translation, the squared distance is 0.64; the first step tries 3, gives about 1.78 and
        // ends the loop.
        for (float& k : c) k = static_cast<float>(s0 + double(k - s0) * 0.5);
        // measure reads the model matrix, so each trial scale has to be installed first.
        setupModelView3(quaternion, c, translation);
        value = measure();
        ++steps;
    }
    // Backing off further is bounded: an eye below the box never rises above
    // it, and then the previous zoom is kept.
    for (int i = 0; value <= limit && i < 200; ++i) {
        for (float& k : c) k = static_cast<float>(k / 1.1);
        setupModelView3(quaternion, c, translation);
        value = measure();
    }
    if (value <= limit) {
        const float previous[3] = {s0, s0, s0};
        setupModelView3(quaternion, previous, translation);
        return s0;
    }
    return c[0];
}
