#pragma once
// The view state of the navigation views: the flat map (scale and offsets) and the box and
// globe (rotation, one scale, translation), each with its viewport size.

class mguiNavigateView {
public:
    explicit mguiNavigateView(int toolkit = 1) : toolkit(toolkit) {}
    int toolkit;
    float scale = 1;
    float offset_x = 0, offset_y = 0;
    int viewport_width = 0, viewport_height = 0;
};

class mguiNavigateView3D {
public:
    explicit mguiNavigateView3D(int toolkit = 1) : toolkit(toolkit) {}
    int toolkit;
    float quaternion[4] = {0, 0, 0, 1};  // x, y, z, w
    float scale = 1;
    float translation[3] = {0, 0, 0};
    bool meridian_upright = true;
    int viewport_width = 0, viewport_height = 0;
};

extern mguiNavigateView viewer;
extern mguiNavigateView3D viewer3d;
