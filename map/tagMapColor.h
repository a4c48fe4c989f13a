#ifndef MAP_TAGMAPCOLOR_H
#define MAP_TAGMAPCOLOR_H

#include <iosfwd>

// Colours of one map theme, packed 0xAARRGGBB.
struct tagMapColor {
    unsigned int LandBorder;  // world map lines, inset coasts, scale bar outline
    unsigned int LandFill;    // filled land, inset land, scale bar fill
    unsigned int Grid;        // graticule
    unsigned int Ocean;       // ocean, inset background
    unsigned int River;
    unsigned int Country;    // world borders
    unsigned int MyCountry;  // the chosen country's outline
    unsigned int Province;   // province borders, inset borders
    unsigned int County;
    unsigned int City;  // city labels

    bool operator==(const tagMapColor& other) const;
    bool operator!=(const tagMapColor& other) const { return !(*this == other); }
};

// Default colours of theme 0 Operation, 1 Publish, anything else Modern.
tagMapColor default_map_color(int theme);

// The graticule numbers' colour: half the city labels' colour and half the
// grid's, opaque (dark grey on the light themes, pale cyan on the dark one).
unsigned int graticule_number_color(const tagMapColor& color);

// Ten "ThemeColor_Key value" lines; reading ignores the keys.
std::ostream& operator<<(std::ostream& out, const tagMapColor& color);
std::istream& operator>>(std::istream& in, tagMapColor& color);

#endif
