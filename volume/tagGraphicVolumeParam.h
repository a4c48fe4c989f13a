#ifndef VOLUME_TAGGRAPHICVOLUMEPARAM_H
#define VOLUME_TAGGRAPHICVOLUMEPARAM_H

#include <iosfwd>

#include "util/mTransferFunction.h"

// Settings of a volume or isosurface layer.
struct tagGraphicVolumeParam {
    int rendererType = 0;  // 0 texture slicing, 2 ray casting (1, 3: on a spherical shell)
    int bitsPerVoxel = 8;
    float verticalStretch = 10;
    bool showBoundingBox = true;
    bool lighting = false;
    bool preintegration = false;
    bool freeRegion = false;
    // Analysis region; both steps 0: none set yet.
    double lonStart = 0, lonStep = 0, lonEnd = 0;
    double latStart = 0, latStep = 0, latEnd = 0;
    mTransferFunction transferFunction;  // a copy of the first stock one

    tagGraphicVolumeParam();
    bool region_set() const { return lonStep != 0 || latStep != 0; }
};

// The colour and value of an isosurface.
struct tagGraphicIsosurfaceParam {
    float isoValue = 0.0001f;
    float red = 1, green = 1, blue = 1, alpha = 1;
};

// The field a volume shows: element-and-time common index and level type.
struct mVolumeData {
    int commonIndex = 0;
    int levelType = 0;
};

// One line of thirteen values, then the transfer function.
std::ostream& operator<<(std::ostream& out, const tagGraphicVolumeParam& p);
std::istream& operator>>(std::istream& in, tagGraphicVolumeParam& p);
// One line of five numbers.
std::ostream& operator<<(std::ostream& out, const tagGraphicIsosurfaceParam& p);
std::istream& operator>>(std::istream& in, tagGraphicIsosurfaceParam& p);
// The two numbers, no line end.
std::ostream& operator<<(std::ostream& out, const mVolumeData& d);
std::istream& operator>>(std::istream& in, mVolumeData& d);

#endif
