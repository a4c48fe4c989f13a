// Station dots, wind barbs, weather symbols and marker shapes: each is one
// prebuilt list of the symbol resource, replayed under one placement matrix.
#include <GL/glew.h>

#include <cmath>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mRenderMath.h"
#include "mgral/mgral_resource.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glPrimitiveBatch.h"
#include "mgral/opengl3/mgral_opengl3.h"

namespace {

typedef mRender::mMatrix4x4<float> Matrix;

const unsigned int kNone = mgral_resource::noList;
const double kPi = 3.141592653589793;
const float kDegToRad = 0.017453292f;

// Scale of the symbol units in 3D, per kind of symbol.
const float kDot3 = 0.004f, kWind3 = 0.006f, kWeather3 = 0.003f, kShape3 = 0.004f;

// Flat placement without turning: the symbol frame's y (up) onto the pixel y (down).
Matrix upright(float size, float x, float y) {
    Matrix m = Matrix::identity();
    m(0, 0) = size;
    m(0, 3) = x;
    m(1, 1) = -size;
    m(1, 3) = y;
    m(2, 2) = -1;
    return m;
}

// Flat placement turned clockwise on the screen by degrees.
Matrix turned(float size, float x, float y, float degrees) {
    const double t = degrees * kPi / 180.0;
    const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    Matrix m = upright(size, x, y);
    m(0, 0) = size * c;
    m(0, 1) = size * s;
    m(1, 0) = size * s;
    m(1, 1) = -size * c;
    return m;
}

// Wind speed in m/s to the index of its barb list, rounded, 0..79.
int windSpeedIndex(float speed) {
    const double s = static_cast<double>(speed) + 0.5;
    if (!(s >= 1.0)) return 0;  // below 0.5 m/s, negative or not a number
    if (s >= 80.0) return 79;
    return static_cast<int>(s);
}

}  // namespace

unsigned int mgral_opengl3::getWindList(int code) const {
    if (!m_resource) return kNone;
    switch (code) {
        case 211: return m_resource->specialList(mgral_resource::kFixedWind20);
        case 139: return m_resource->specialList(mgral_resource::kCyclostropic);
        default:
            if (code >= 102 && code <= 111)
                return m_resource->specialList(mgral_resource::kFixedWind4 + code - 102);
            return kNone;
    }
}

unsigned int mgral_opengl3::getWeatherSymbolList(int code, int index) const {
    if (!m_resource) return kNone;
    switch (code) {
        case 101: return m_resource->specialList(mgral_resource::kWindCalm);
        case 223: return m_resource->specialList(mgral_resource::kThunderstorm);
        case 212: return m_resource->specialList(mgral_resource::kHail);
        case 165:
            return index >= 0 && index <= 10 ? m_resource->weatherTableList(105 + index) : kNone;
        case 166:
        case 167:
        case 168:
            return index >= 0 && index <= 8 ? m_resource->cloudFormList(9 * (code - 166) + index)
                                            : kNone;
        case 169: return m_resource->weatherTableList(index);
        case 224: return m_resource->weatherTableList(17);
        default:
            // 112..140: the named programs, stored in code order.
            if (code >= 112 && code <= 140)
                return m_resource->specialList(mgral_resource::kRainLight + code - 112);
            return kNone;
    }
}

unsigned int mgral_opengl3::getGeometricShapeList(int code) const {
    return m_resource ? m_resource->shapeList(code) : kNone;
}

// While a list that keeps its symbols records, a symbol goes into it as lines and triangles in
// model units (the placement carried through the inverse of the scene's model-view), gathered
// with the other symbols of the list; false when its geometry is not known.
bool mgral_opengl3::recordSymbol(unsigned int list, const Matrix& model) {
    if (!m_keepSymbols || list == kNone || !m_builder->currentList()) return false;
    std::vector<tag_mpoint> lines, triangles;
    if (!glPrimitiveBatch::expandList(list, model, &lines, &triangles)) return false;
    m_builder->addSymbolGeometry(lines, triangles);
    return true;
}

void mgral_opengl3::drawSymbolFlat(unsigned int list, const Matrix& placement) {
    mRender::mRenderMatrixStack& stack = m_view.stack;
    Matrix inverse;
    if (m_keepSymbols && mRender::invert_matrix(stack.top().m, inverse.m) &&
        recordSymbol(list, inverse * placement))
        return;
    if (!stack.push()) return;  // a full stack: the caller's transform stays as it is
    stack.replace(placement);
    updateMatrices();
    GLfloat width = 1.0f;
    if (glPrimitiveBatch::active) glGetFloatv(GL_LINE_WIDTH, &width);
    if (list != kNone &&
        !(glPrimitiveBatch::active &&
          glPrimitiveBatch::active->addList(list, m_uniforms.mvpMatrix, m_uniforms.color, width)))
        m_builder->glCallList(list);
    stack.pop();
    updateMatrices();
}

void mgral_opengl3::drawSymbol3(unsigned int list, float x, float y, float z, float scale,
                                float lonRot, float latRot, float phi, bool counterClockwiseInBox) {
    if (!std::isfinite(scale)) return;  // a size over a zero view scale
    GLint face = GL_CCW;
    const bool setFace = counterClockwiseInBox && m_dimension == GRAPHICS_3D_CUBE;
    if (setFace) {
        glGetIntegerv(GL_FRONT_FACE, &face);
        glFrontFace(GL_CCW);
    }
    if (m_keepSymbols && !setFace) {
        // The placement alone, as the stack would compose it onto the scene's model-view.
        mRender::mRenderMatrixStack local(1);
        placeSymbol3(&local, x, y, z, scale, lonRot, latRot, phi);
        if (recordSymbol(list, local.top())) return;
    }
    mRender::mRenderMatrixStack& stack = m_view.stack;
    if (stack.push()) {
        placeSymbol3(&stack, x, y, z, scale, lonRot, latRot, phi);
        updateMatrices();
        if (list != kNone) m_builder->glCallList(list);
        stack.pop();
        updateMatrices();
    }
    if (setFace) glFrontFace(static_cast<GLenum>(face));
}

void mgral_opengl3::placeSymbol3(mRender::mRenderMatrixStack* stack, float x, float y, float z,
                                 float scale, float lonRot, float latRot, float phi) {
    stack->translate(x, y, z);
    stack->scale(scale, scale, scale);
    stack->Rotate(lonRot, 0, 1, 0);
    stack->Rotate(latRot, 1, 0, 0);
    Matrix r = Matrix::identity();
    r(0, 0) = std::cos(phi);
    r(0, 1) = -std::sin(phi);
    r(1, 0) = std::sin(phi);
    r(1, 1) = std::cos(phi);
    stack->multiply(r);
}

// The flat forms read only the scale and translation of the model matrix.
void mgral_opengl3::drawStationAsDot(float x, float y, float dx, float dy, float size, float) {
    const Matrix& m = m_view.stack.top();
    const unsigned int list = m_resource ? m_resource->stationDotList() : kNone;
    drawSymbolFlat(list,
                   upright(size, x * m(0, 0) + m(0, 3) + 10 * dx, y * m(1, 1) + m(1, 3) + 10 * dy));
}

void mgral_opengl3::drawWind(float speed, float direction, float x, float y, float size, float) {
    const Matrix& m = m_view.stack.top();
    const unsigned int list = m_resource ? m_resource->windSpeedList(windSpeedIndex(speed)) : kNone;
    drawSymbolFlat(list, turned(size, x * m(0, 0) + m(0, 3), y * m(1, 1) + m(1, 3), direction));
}

void mgral_opengl3::drawWind(int code, float direction, float x, float y, float size, float) {
    const Matrix& m = m_view.stack.top();
    drawSymbolFlat(getWindList(code),
                   turned(size, x * m(0, 0) + m(0, 3), y * m(1, 1) + m(1, 3), direction));
}

void mgral_opengl3::drawWeatherSymbol(int code, float x, float y, float dx, float dy, float size,
                                      float, int index) {
    const Matrix& m = m_view.stack.top();
    drawSymbolFlat(getWeatherSymbolList(code, index),
                   upright(size, x * m(0, 0) + m(0, 3) + 10 * dx, y * m(1, 1) + m(1, 3) + 10 * dy));
}

void mgral_opengl3::drawGeometricShape(int shape, float x, float y, float angle, float size,
                                       float) {
    const Matrix& m = m_view.stack.top();
    drawSymbolFlat(getGeometricShapeList(shape),
                   turned(size, x * m(0, 0) + m(0, 3), y * m(1, 1) + m(1, 3), angle));
}

void mgral_opengl3::drawStationAsDot3(float x, float y, float z, float, float, float, float latRot,
                                      float lonRot, float angle, float size, float scale) {
    const unsigned int list = m_resource ? m_resource->stationDotList() : kNone;
    drawSymbol3(list, x, y, z, size * kDot3 / scale, lonRot, latRot, angle * kDegToRad, true);
}

void mgral_opengl3::drawWind3(float speed, float direction, float x, float y, float z, float latRot,
                              float lonRot, float extra, float size, float scale) {
    const unsigned int list = m_resource ? m_resource->windSpeedList(windSpeedIndex(speed)) : kNone;
    drawSymbol3(list, x, y, z, size * kWind3 / scale, lonRot, latRot,
                (extra - direction) * kDegToRad, false);
}

void mgral_opengl3::drawWind3(int code, float direction, float x, float y, float z, float latRot,
                              float lonRot, float extra, float size, float scale) {
    drawSymbol3(getWindList(code), x, y, z, size * kWind3 / scale, lonRot, latRot,
                (extra - direction) * kDegToRad, false);
}

void mgral_opengl3::drawWeatherSymbol3(int code, float x, float y, float z, float dx, float dy,
                                       float dz, float latRot, float lonRot, float angle,
                                       float size, float scale, int index) {
    float v[3] = {dx, dy, dz};
    float f = 0.03f / scale;
    if (m_dimension == GRAPHICS_3D_SPHERE) {
        // The offset is given in view directions: turn it back by the globe's
        // rotation, which the model matrix applies again, so that it keeps
        // its direction on the screen however the globe is turned.
        const Matrix& r = m_view.globeRotation;
        for (int i = 0; i < 3; ++i) v[i] = r(0, i) * dx + r(1, i) * dy + r(2, i) * dz;
        f = 0.015f / scale;
    }
    drawSymbol3(getWeatherSymbolList(code, index), x + f * v[0], y + f * v[1], z + f * v[2],
                size * kWeather3 / scale, lonRot, latRot, angle * kDegToRad, false);
}

void mgral_opengl3::drawGeometricShape3(int shape, float x, float y, float z, float latRot,
                                        float lonRot, float angle, float size, float scale) {
    drawSymbol3(getGeometricShapeList(shape), x, y, z, size * kShape3 / scale, lonRot, latRot,
                angle * kDegToRad, true);
}
