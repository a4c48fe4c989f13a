/*
 * Saves and loads the settings of volumes and isosurfaces as plain text numbers in a fixed order.
 * Each reader fills a scratch object and assigns it only once everything has been read, so a
 * failed read leaves the caller's settings as they were. Writer and reader of a type must list
 * their fields in the same order.
 */
#include "volume/tagGraphicVolumeParam.h"

#include <istream>
#include <ostream>

#include "util/mTransferFunctionFile.h"

tagGraphicVolumeParam::tagGraphicVolumeParam()
    : transferFunction(stockTransferFunctions[TRANSFERFUNCTION_DEFAULT]) {}

std::ostream& operator<<(std::ostream& out, const tagGraphicVolumeParam& p) {
    out << p.rendererType << ' ' << p.bitsPerVoxel << ' ' << p.verticalStretch << ' '
        << int(p.showBoundingBox) << ' ' << int(p.lighting) << ' ' << int(p.preintegration) << ' '
        << int(p.freeRegion) << ' ' << p.lonStart << ' ' << p.lonStep << ' ' << p.lonEnd << ' '
        << p.latStart << ' ' << p.latStep << ' ' << p.latEnd << '\n';
    return out << p.transferFunction;
}

std::istream& operator>>(std::istream& in, tagGraphicVolumeParam& p) {
    tagGraphicVolumeParam r;
    int box = 0, light = 0, pre = 0, free_region = 0;
    if (!(in >> r.rendererType >> r.bitsPerVoxel >> r.verticalStretch >> box >> light >> pre >>
          free_region >> r.lonStart >> r.lonStep >> r.lonEnd >> r.latStart >> r.latStep >>
          r.latEnd))
        return in;
    if (!(in >> r.transferFunction)) return in;
    // Any integer is accepted for a flag, but only 1 sets it.
    r.showBoundingBox = box == 1;
    r.lighting = light == 1;
    r.preintegration = pre == 1;
    r.freeRegion = free_region == 1;
    p = r;
    return in;
}

std::ostream& operator<<(std::ostream& out, const tagGraphicIsosurfaceParam& p) {
    return out << p.isoValue << ' ' << p.red << ' ' << p.green << ' ' << p.blue << ' ' << p.alpha
               << '\n';
}

std::istream& operator>>(std::istream& in, tagGraphicIsosurfaceParam& p) {
    tagGraphicIsosurfaceParam r;
    if (in >> r.isoValue >> r.red >> r.green >> r.blue >> r.alpha) p = r;
    return in;
}

// With no separator at the end, the caller must write one before a further number: level type 1
// followed directly by 5 would be read back as 15.
std::ostream& operator<<(std::ostream& out, const mVolumeData& d) {
    return out << d.commonIndex << ' ' << d.levelType;
}

std::istream& operator>>(std::istream& in, mVolumeData& d) {
    mVolumeData r;
    if (in >> r.commonIndex >> r.levelType) d = r;
    return in;
}
