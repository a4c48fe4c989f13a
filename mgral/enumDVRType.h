#ifndef MGRAL_ENUMDVRTYPE_H
#define MGRAL_ENUMDVRTYPE_H

// Renderer kind of volume and isosurface rendering; stored as an int, so
// that a code read from a session file that names no kind stays defined.
enum enumDVRType : int {
    DVR_TEXTURE3D = 0,
    DVR_TEXTURE3D_SPHERE = 1,
    DVR_RAYCASTING = 2,
    DVR_RAYCASTING_SPHERE = 3,
};

#endif
