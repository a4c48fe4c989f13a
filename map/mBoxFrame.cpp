#include "map/mBoxFrame.h"

namespace {

const float kLow[3] = {-1, -1, 0}, kHigh[3] = {1, 1, 1};

// The eye lies on the box's side of the face at the low or high end of the axis.
bool seen_from_inside(const float eye[3], int axis, bool high) {
    return high ? eye[axis] <= kHigh[axis] : eye[axis] >= kLow[axis];
}

}  // namespace

std::vector<tag_mpoint> box_frame_edges(const float eye[3]) {
    std::vector<tag_mpoint> edges;
    for (int along = 0; along < 3; ++along) {
        const int a = (along + 1) % 3, b = (along + 2) % 3;
        for (bool highA : {false, true})
            for (bool highB : {false, true}) {
                if (!seen_from_inside(eye, a, highA) && !seen_from_inside(eye, b, highB)) continue;
                float from[3], to[3];
                from[a] = to[a] = highA ? kHigh[a] : kLow[a];
                from[b] = to[b] = highB ? kHigh[b] : kLow[b];
                from[along] = kLow[along];
                to[along] = kHigh[along];
                edges.push_back({from[0], from[1], from[2]});
                edges.push_back({to[0], to[1], to[2]});
            }
    }
    return edges;
}
