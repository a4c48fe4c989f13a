#ifndef LAYERS_IMAGES_TAGGRAPHICMULTICHANNELNEPHOGRAMPARAM_H
#define LAYERS_IMAGES_TAGGRAPHICMULTICHANNELNEPHOGRAMPARAM_H

#include <iosfwd>
#include <vector>

#include "layers/images/tagGraphicNephogramParam.h"

// One palette choice per channel and the channel shown (-1 before the
// channels are built).
struct tagGraphicMultichannelNephogramParam {
    std::vector<tagGraphicNephogramParam> palettes;
    int shown = -1;
};

// The count and a blank, one "family index" line per channel, the shown
// channel and a line end.
std::ostream& operator<<(std::ostream& out, const tagGraphicMultichannelNephogramParam& param);
// Replaces the palette list with the saved one. A count beyond what a file
// can mean, or a bad line, fails the stream and leaves the record as it was.
std::istream& operator>>(std::istream& in, tagGraphicMultichannelNephogramParam& param);

#endif
