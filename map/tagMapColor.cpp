/*
 * Supplies the default palettes and compares, writes and reads a map's colours. A table ties each
 * key to a member pointer and its three defaults, and the operators and default_map_color loop
 * over it, so its order is the order of the stored lines. A colour with no row would be left out
 * of all these loops.
 */
#include "map/tagMapColor.h"

#include <cstddef>
#include <istream>
#include <locale>
#include <ostream>
#include <string>

namespace {

struct Field {
    const char* key;
    unsigned int tagMapColor::*member;
    unsigned int defaults[3];  // Operation, Publish, Modern
};

const Field kFields[] = {
    {"ThemeColor_LandBorder", &tagMapColor::LandBorder, {0xFF00FFFF, 0xFFA0A0A0, 0xFFA0A0A0}},
    {"ThemeColor_LandFill", &tagMapColor::LandFill, {0xFF000000, 0xFFFFFFFF, 0xFFF2EFE8}},
    {"ThemeColor_Grid", &tagMapColor::Grid, {0xFF00FFFF, 0xFF808080, 0xFFC0C0C0}},
    {"ThemeColor_Ocean", &tagMapColor::Ocean, {0xFF000000, 0xFFFFFFFF, 0xFF99B3CC}},
    {"ThemeColor_River", &tagMapColor::River, {0xFF0000FF, 0xFF0000FF, 0xFF99B3CC}},
    {"ThemeColor_Country", &tagMapColor::Country, {0xFF00FFFF, 0xFF808080, 0xFF808080}},
    {"ThemeColor_MyCountry", &tagMapColor::MyCountry, {0xFF00B050, 0xFF808080, 0xFFB49688}},
    {"ThemeColor_Province", &tagMapColor::Province, {0xFF00FFFF, 0xFFA0A0A0, 0xFFA0A0A0}},
    {"ThemeColor_County", &tagMapColor::County, {0xFFFFF59E, 0xFFC0C0C0, 0xFFC0C0C0}},
    {"ThemeColor_City", &tagMapColor::City, {0xFFFFFFFF, 0xFF000000, 0xFF000000}},
};

}  // namespace

bool tagMapColor::operator==(const tagMapColor& other) const {
    for (const Field& f : kFields)
        if (this->*f.member != other.*f.member) return false;
    return true;
}

// Mixes each channel as (5 * text + 5 * grid + 5) / 10, the last 5 rounding halves up. City red
// 0xFF with Grid red 0x00 gives (1275 + 0 + 5) / 10 = 128, or 0x80. The inputs' alpha is ignored.
unsigned int graticule_number_color(const tagMapColor& color) {
    unsigned int out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const unsigned text = (color.City >> shift) & 0xFF, grid = (color.Grid >> shift) & 0xFF;
        out |= ((text * 5 + grid * 5 + 5) / 10) << shift;
    }
    return out;
}

tagMapColor default_map_color(int theme) {
    int column = theme == 0 ? 0 : theme == 1 ? 1 : 2;
    // Starts uninitialised; it is complete only because the table has a row for each member.
    tagMapColor c;
    for (const Field& f : kFields) c.*f.member = f.defaults[column];
    return c;
}

std::ostream& operator<<(std::ostream& out, const tagMapColor& color) {
    // Digit grouping in another locale would put separators into 4278255615, the decimal form of
    // 0xFF00FFFF.
    std::locale previous = out.imbue(std::locale::classic());
    for (const Field& f : kFields) out << f.key << " " << color.*f.member << "\n";
    out.imbue(previous);
    return out;
}

// A block cut short leaves the colours as they were.
std::istream& operator>>(std::istream& in, tagMapColor& result) {
    std::locale previous = in.imbue(std::locale::classic());
    tagMapColor color = result;
    std::string word;
    for (const Field& f : kFields) in >> word >> color.*f.member;
    in.imbue(previous);
    if (in) result = color;
    return in;
}
