#include <cmath>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mBoundingSphere.h"
#include "mgral/mRenderMath.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "util/mGeometry.h"

// Conversions between device, toolkit, view, world and model coordinates,
// the pick ray and the 3D zoom limiter.

namespace {

float sign(bool positive) { return positive ? 1.0f : -1.0f; }

}  // namespace

void mgral_opengl3::convertCoordDev2Toolkit(int x, int y, float* tx, float* ty) {
  if (m_dimension != GRAPHICS_2D_PLANE) {
    float w = static_cast<float>(m_viewportWidth), h = static_cast<float>(m_viewportHeight);
    *tx = ((m_clipRight - m_clipLeft) * x / w + m_clipLeft) / m_clipNear;
    *ty = (m_clipTop - (m_clipTop - m_clipBottom) * y / h) / m_clipNear;
    return;
  }
  *tx = m_clipLeft + x * sign(m_clipRight > m_clipLeft);
  *ty = m_clipTop - y * sign(m_clipTop > m_clipBottom);
}

void mgral_opengl3::convertCoordToolkit2Dev(float tx, float ty, int* x, int* y) {
  if (m_dimension != GRAPHICS_2D_PLANE) {
    *x = static_cast<int>(m_viewportWidth * (tx * m_clipNear - m_clipLeft) / (m_clipRight - m_clipLeft));
    *y = static_cast<int>(m_viewportHeight * (m_clipTop - ty * m_clipNear) / (m_clipTop - m_clipBottom));
    return;
  }
  *x = static_cast<int>((tx - m_clipLeft) * sign(m_clipRight > m_clipLeft));
  *y = static_cast<int>((m_clipTop - ty) * sign(m_clipTop > m_clipBottom));
}

void mgral_opengl3::convertCoordWorld2View(float* v) { mRender::vector_transform(m_camera.view.m, v, v); }

void mgral_opengl3::convertCoordView2World(float* v) {
  mRender::mMatrix4x4<float> inverse = mRender::inv(m_camera.view);
  mRender::vector_transform(inverse.m, v, v);
}

void mgral_opengl3::convertCoordModel2World(float* v) { mRender::vector_transform(m_stack.top().m, v, v); }

void mgral_opengl3::convertCoordWorld2Model(float* v) {
  mRender::mMatrix4x4<float> inverse = mRender::inv(m_stack.top());
  mRender::vector_transform(inverse.m, v, v);
}

int mgral_opengl3::rayIntersectObject(float* ray, unsigned int list, float* hit, float* distance) {
  // A list that is not recorded (or the immediate list) has nothing to pick.
  glBatchList* target = list != 0 ? m_builder->list(list) : nullptr;
  if (!target) return 0;
  float origin[4] = {0, 0, 0, 1};
  float direction[4] = {ray[0], ray[1], ray[2], ray[3]};
  convertCoordView2World(origin);
  convertCoordWorld2Model(origin);
  convertCoordView2World(direction);
  convertCoordWorld2Model(direction);
  mRender::normalize_vector(direction);
  if (m_dimension == GRAPHICS_3D_SPHERE) {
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
  float e[4] = {0, 0, 0, 1};
  convertCoordView2World(e);
  convertCoordWorld2Model(e);
  if (double(e[3]) > -1e-9 && double(e[3]) < 1e-9) return 0;
  float p[3] = {e[0] / e[3], e[1] / e[3], e[2] / e[3]};
  float L = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  if (L < mRender::kSmallLength) return 0;
  float e1[3] = {p[0] / L, p[1] / L, p[2] / L};
  // An eye on the y axis has no horizontal direction of its own: take x.
  float horizontal = std::sqrt(p[0] * p[0] + p[2] * p[2]);
  float a[3] = {1, 0, 0};
  if (horizontal >= mRender::kSmallLength) {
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
  if (circle_tangent_line(L, 0, 0, 0, 1, t1, t2) > 0) {
    const float* uv[2] = {t1, t2};
    for (const float* q : uv) {
      points[count++] = {q[0] * e1[0] + q[1] * a[0], q[0] * e1[1] + q[1] * a[1], q[0] * e1[2] + q[1] * a[2]};
    }
  }
  if (circle_tangent_line(0, L, 0, 0, 1, t1, t2) > 0) {
    const float* uv[2] = {t1, t2};
    for (const float* q : uv) {
      points[count++] = {q[0] * b[0] + q[1] * e1[0], q[0] * b[1] + q[1] * e1[1], q[0] * b[2] + q[1] * e1[2]};
    }
  }
  return count;
}

float mgral_opengl3::moveCameraInFrontOfObject(unsigned int, float* quaternion, float* scale,
                                               float* translation) {
  if (m_dimension == GRAPHICS_2D_PLANE) return scale[0];
  const float s0 = m_modelScale;
  setupModelView3(quaternion, scale, translation);
  float c[3] = {scale[0], scale[1], scale[2]};
  const bool box = m_dimension == GRAPHICS_3D_CUBE;
  const float limit = box ? static_cast<float>(double(m_clipNear) + 0.01)
                          : (m_clipNear + 1.0f) * (m_clipNear + 1.0f);
  auto measure = [&]() {
    float e[4] = {0, 0, 0, 1};
    convertCoordView2World(e);
    convertCoordWorld2Model(e);
    return box ? e[2] : e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  };
  float value = measure();
  int steps = 0;
  while (value <= limit && steps < 10) {
    for (float& k : c) k = static_cast<float>(s0 + double(k - s0) * 0.5);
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
    float previous[3] = {s0, s0, s0};
    setupModelView3(quaternion, previous, translation);
    return s0;
  }
  return c[0];
}

void mgral_opengl3::moveCameraCloseToObject(unsigned int, float*, float*, float*) {}
