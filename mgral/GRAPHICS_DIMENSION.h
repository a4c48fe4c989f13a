#ifndef MGRAL_GRAPHICS_DIMENSION_H
#define MGRAL_GRAPHICS_DIMENSION_H

// View kind of the toolkit, passed around as int.
enum GRAPHICS_DIMENSION {
    GRAPHICS_2D_PLANE = 0,   // flat map: pixel-aligned orthographic view, y downwards
    GRAPHICS_3D_CUBE = 1,    // perspective view of the data volume in a box
    GRAPHICS_3D_SPHERE = 2,  // perspective view of the data on the globe (default)
};

#endif
