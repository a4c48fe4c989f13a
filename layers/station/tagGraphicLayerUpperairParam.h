#ifndef LAYERS_STATION_TAGGRAPHICLAYERUPPERAIRPARAM_H
#define LAYERS_STATION_TAGGRAPHICLAYERUPPERAIRPARAM_H

#include <iosfwd>

// Display settings of an upper-air layer: nine words.
struct tagGraphicLayerUpperairParam {
    unsigned int show_by_level = 0;  // kept for the option dialog; not drawn, not saved
    unsigned int show_flags = 15;  // bit 0 height, 1 temperature, 2 depression, 3 wind, 4 id, 5 dot
    unsigned int contour_selector = 0;  // DrawContour mask
    unsigned int height_color = 0xff00ffffu;
    unsigned int temperature_color = 0xffff0000u;
    unsigned int depression_color = 0xffc0c0c0u;
    unsigned int wind_color = 0xff984807u;
    unsigned int id_color = 0xffc0c0c0u;
    unsigned int dot_color = 0xff00ffffu;
};

// Words 2 to 9 on one line, flushed; reading leaves word 1 as it is.
std::ostream& operator<<(std::ostream& out, const tagGraphicLayerUpperairParam& p);
std::istream& operator>>(std::istream& in, tagGraphicLayerUpperairParam& p);

#endif
