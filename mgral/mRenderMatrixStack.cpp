/*
 * Keeps model matrices in a vector sized once, with topIndex marking the current one. push copies
 * the top so that later transforms change the copy, and pop goes back to the saved matrix. The
 * transforms build a matrix and hand it to multiply. error keeps the last failure; a later success
 * does not clear it.
 */
#include "mgral/mRenderMatrixStack.h"

#include <cmath>

#include "mgral/mRenderMath.h"

namespace mRender {

// capacity is declared before storage and so is set first; its minimum of 1 leaves room for the
// identity.
mRenderMatrixStack::mRenderMatrixStack(int cap)
    : error(kNoError), capacity(cap < 1 ? 1 : cap), topIndex(0), storage(capacity) {
    storage[0] = mMatrix4x4<float>::identity();
}

bool mRenderMatrixStack::push() {
    if (topIndex >= capacity - 1) {
        error = kOverflow;
        return false;
    }
    storage[topIndex + 1] = storage[topIndex];
    ++topIndex;
    return true;
}

bool mRenderMatrixStack::pop() {
    if (topIndex <= 0) {
        error = kUnderflow;
        return false;
    }
    --topIndex;
    return true;
}

void mRenderMatrixStack::replace(const mMatrix4x4<float>& m) { storage[topIndex] = m; }

void mRenderMatrixStack::translate(float tx, float ty, float tz) {
    mMatrix4x4<float> t = mMatrix4x4<float>::identity();
    t.m[3] = tx;
    t.m[7] = ty;
    t.m[11] = tz;
    multiply(t);
}

void mRenderMatrixStack::scale(float sx, float sy, float sz) {
    mMatrix4x4<float> s = mMatrix4x4<float>::identity();
    s.m[0] = sx;
    s.m[5] = sy;
    s.m[10] = sz;
    multiply(s);
}

void mRenderMatrixStack::multiply(const mMatrix4x4<float>& m) {
    storage[topIndex] = storage[topIndex] * m;
}

void mRenderMatrixStack::Rotate(float angle, float x, float y, float z) {
    float len = std::sqrt(x * x + y * y + z * z);
    if (len >= kSmallLength) {
        x /= len;
        y /= len;
        z /= len;
    }
    // The axis must not be zero. 90 degrees about z give m[0] 0, m[1] -1 and m[4] 1, turning x to
    // y.
    float theta = angle * kDegToRad;
    float k = std::cos(theta), s = std::sin(theta), t = 1.0f - k;
    mMatrix4x4<float> r = mMatrix4x4<float>::identity();
    r.m[0] = x * x * t + k;
    r.m[1] = x * y * t - z * s;
    r.m[2] = x * z * t + y * s;
    r.m[4] = x * y * t + z * s;
    r.m[5] = y * y * t + k;
    r.m[6] = y * z * t - x * s;
    r.m[8] = x * z * t - y * s;
    r.m[9] = y * z * t + x * s;
    r.m[10] = z * z * t + k;
    multiply(r);
}

}  // namespace mRender
