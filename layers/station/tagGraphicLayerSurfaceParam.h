#ifndef LAYERS_STATION_TAGGRAPHICLAYERSURFACEPARAM_H
#define LAYERS_STATION_TAGGRAPHICLAYERSURFACEPARAM_H

#include <iosfwd>

// Display settings of a surface-observation layer: thirteen words.
struct tagGraphicLayerSurfaceParam {
    unsigned int show_by_level = 0;     // kept for the option dialog; not drawn, not saved
    unsigned int show_flags = 117;      // one bit per element of the station model
    unsigned int contour_selector = 0;  // DrawContour mask
    unsigned int cloud_color = 0xffc0c0c0u;
    unsigned int wind_color = 0xff984807u;
    unsigned int pressure_color = 0xff00ffffu;
    unsigned int pressure_change_color = 0xffff0000u;
    unsigned int id_color = 0xffc0c0c0u;
    unsigned int precipitation_color = 0xffff0000u;
    unsigned int weather_color = 0xff00ff00u;
    unsigned int dew_point_color = 0xffff00ffu;
    unsigned int visibility_color = 0xffff00ffu;
    unsigned int temperature_color = 0xffff0000u;
};

// Words 2 to 13 on one line, flushed; reading leaves word 1 as it is.
std::ostream& operator<<(std::ostream& out, const tagGraphicLayerSurfaceParam& p);
std::istream& operator>>(std::istream& in, tagGraphicLayerSurfaceParam& p);

#endif
