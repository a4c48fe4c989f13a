#ifndef MGRAL_ENUMDVRTYPE_H
#define MGRAL_ENUMDVRTYPE_H

// Renderer kind of volume and isosurface rendering.
enum enumDVRType {
    DVR_TEXTURE3D = 0,
    DVR_TEXTURE3D_SPHERE = 1,
    DVR_RAYCASTING = 2,
    DVR_RAYCASTING_SPHERE = 3,
};

#endif
