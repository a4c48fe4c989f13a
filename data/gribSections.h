#pragma once
// The section structure of every GRIB message of a file, checked before ecCodes reads it:
// ecCodes frees a message's buffer twice, or loops, when a section runs past the end of its
// message, so a file whose sections do not hold together is refused before it gets there. And
// the bound every GRIB reader puts on a grid's points.
#include <string>

// True when every message found in the file has sections that fill it exactly and end in
// "7777", and names grid, product and packing templates ecCodes has definitions of; else false
// with the cause in `reason` ("damaged GRIB file: message 2 at byte 1188 is cut short ...").
// Whether "GRIB" stands anywhere in the file before its end or a megabyte of zeros: no GRIB
// reader need look at a file without.
bool grib_file_has_message(const char* path);

// Messages after a megabyte of zeros are not looked for.
bool grib_sections_sound(const char* path, std::string& reason);
// The same, with the end of the last message in `end`: what follows it (the zeros of an
// unfinished download) is no part of the file's messages.
bool grib_sections_sound(const char* path, std::string& reason, long long& end);

// The most points of a grid any GRIB reader takes (about 0.03 degrees over the globe; 768 MB as
// floats and doubles): a constant field packs no values, so nothing in the file bounds its grid.
const long long kMostGribPoints = 1LL << 26;
