#pragma once
// The section structure of every GRIB message of a file, checked before ecCodes reads it:
// ecCodes frees a message's buffer twice, or loops, when a section runs past the end of its
// message, so a file whose sections do not hold together is refused before it gets there. And
// the bound every GRIB reader puts on a grid's points.
#include <string>

// True when every message found in the file has sections that fill it exactly and end in
// "7777", and names grid, product and packing templates ecCodes has definitions of; else false
// with the cause in `reason` ("damaged GRIB file: message 2 at byte 1188 is cut short ...").
bool grib_sections_sound(const char* path, std::string& reason);

// The most points of a grid any GRIB reader takes (about 0.03 degrees over the globe; 768 MB as
// floats and doubles): a constant field packs no values, so nothing in the file bounds its grid.
const long long kMostGribPoints = 1LL << 26;
