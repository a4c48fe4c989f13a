#ifndef MGRAL_MVERTEXDATA_H
#define MGRAL_MVERTEXDATA_H

// Full vertex record, 13 floats (52 bytes), sent to the GPU as it stands.
struct mVertexData {
    float position[3];  // offset 0
    float normal[3];    // offset 12
    float color[4];     // offset 24, red green blue alpha
    float texcoord[3];  // offset 40, s t r
};

static_assert(sizeof(mVertexData) == 52, "mVertexData must stay 52 packed bytes");

// Layout flags selecting the members of mVertexData that are recorded.
enum mVertexLayout {
    MVERTEX_POSITION = 1,  // required
    MVERTEX_NORMAL = 2,
    MVERTEX_COLOR = 4,
    MVERTEX_TEXCOORD = 8,
};

#endif
