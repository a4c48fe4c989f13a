#ifndef LAYERS_IMAGES_TAGGRAPHICNEPHOGRAMPARAM_H
#define LAYERS_IMAGES_TAGGRAPHICNEPHOGRAMPARAM_H

#include <iosfwd>

#include "util/mPalette.h"

// The palette choice of one picture or one channel: a family (0 infrared,
// 1 radar, 2 visibility, 3 water vapour, 4 the valued palette) and its index.
struct tagGraphicNephogramParam {
    enum_palette_theme family = PALETTE_THEME_INFRARED;
    unsigned int index = 0;

    tagGraphicNephogramParam() = default;
    tagGraphicNephogramParam(enum_palette_theme f, unsigned int i) : family(f), index(i) {}
    bool operator==(const tagGraphicNephogramParam& o) const {
        return family == o.family && index == o.index;
    }
    bool operator!=(const tagGraphicNephogramParam& o) const { return !(*this == o); }
};

// "family index" and a line end.
std::ostream& operator<<(std::ostream& out, const tagGraphicNephogramParam& param);
// Reads the two numbers; a family or index out of range fails the stream.
std::istream& operator>>(std::istream& in, tagGraphicNephogramParam& param);

#endif
