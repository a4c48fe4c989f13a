#ifndef MGRAL_OPENGL3_GLUNIFORMBUFFER_H
#define MGRAL_OPENGL3_GLUNIFORMBUFFER_H

#include "mgral/mRenderTypes.h"

// The values every batch-list replay hands to the stock shaders. Matrices
// row by row; the backend holds one by value and fills it.
struct glUniformBuffer {
    mRender::mMatrix4x4<float> mvpMatrix;
    mRender::mMatrix4x4<float> mvMatrix;
    mRender::mMatrix4x4<float> projectionMatrix;
    float color[4];  // current colour
    float ambientColor[4];
    float diffuseColor[4];
    float specularColor[4];
    float lightPosition[3];  // eye coordinates
    float shininess;
    int twoSideLighting;  // 1: |n.l|, 0: max(0, n.l)
    int linePattern;      // 16-bit stipple, 0 solid
    int textureUnit;
    int lineFactor;       // pixels per pattern bit, 1 or more
    float viewportWidth;  // pixels, for screen-space dash lengths
    bool quickLines;      // a moving view's frame: long lines drawn coarser (see glBatchGroup)
    // Radius of the opaque globe about the model origin while the matrices are the globe's
    // scene (nothing pushed); 0 otherwise. Replays leave out what lies behind it.
    float occluderRadius;
};

#endif
