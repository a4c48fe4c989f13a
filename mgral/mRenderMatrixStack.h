#ifndef MGRAL_MRENDERMATRIXSTACK_H
#define MGRAL_MRENDERMATRIXSTACK_H

#include <vector>

#include "mgral/mRenderTypes.h"

namespace mRender {

// Fixed-capacity stack whose top is the current model matrix. Transforms
// post-multiply the top (top = top * X), so the newest acts first.
class mRenderMatrixStack {
  public:
    enum { kNoError = 0, kOverflow = 1, kUnderflow = 2 };

    explicit mRenderMatrixStack(int capacity = 32);  // one identity matrix

    bool push();  // false (stack kept, error 1) when full: callers must not draw then
    bool pop();   // false (error 2) at the bottom
    void replace(const mMatrix4x4<float>& m);
    void translate(float tx, float ty, float tz);
    void scale(float sx, float sy, float sz);
    void multiply(const mMatrix4x4<float>& m);
    void Rotate(float angle, float x, float y, float z);  // degrees about (x, y, z)

    const mMatrix4x4<float>& top() const { return storage[topIndex]; }
    int depth() const { return topIndex; }  // 0 with one matrix

    int error;
    int capacity;
    int topIndex;
    std::vector<mMatrix4x4<float>> storage;
};

}  // namespace mRender

#endif
