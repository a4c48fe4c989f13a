#ifndef GRAPHICS_PICKINGRAY_OBJECT_H
#define GRAPHICS_PICKINGRAY_OBJECT_H

// What a device position is projected onto in the 3D views.
enum PICKINGRAY_OBJECT {
    PICKINGRAY_SCENE_OBJECT = 0,  // the triangles of a recorded scene object (globe, terrain)
    PICKINGRAY_NEAR_PLANE = 1,    // a plane at 1.5 times the near clip distance
    PICKINGRAY_FAR_PLANE = 2,     // a plane at 0.95 times the far clip distance
};

#endif
