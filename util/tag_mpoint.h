#pragma once

// One vertex of the drawing toolkit: three tightly packed floats (12 bytes).
struct tag_mpoint {
    float x;
    float y;
    float z;
};
