#ifndef LAYERS_STATION_MGRAPHICLAYERTCGI_H
#define LAYERS_STATION_MGRAPHICLAYERTCGI_H

#include <iosfwd>
#include <string>

#include "data/rainbow_data7.h"
#include "graphics/mGraphicLayer.h"

// The style of one cyclone track.
struct tagGraphicLayerTCGIParam {
    int color_index;     // into MCOLOR_ISOLINE; -1: the colour below
    unsigned int color;  // packed
    int width;
    int line_style;  // 0: solid
    unsigned int symbol;
    int last_hour;  // 0: every hour
    int hour_step;  // points at hour 0 or a multiple of it; 0 or less: every point
};

std::ostream& operator<<(std::ostream& out, const tagGraphicLayerTCGIParam& style);
std::istream& operator>>(std::istream& in, tagGraphicLayerTCGIParam& style);

// The tracks of a rainbow type-7 cyclone-track product, one style per track
// (the four styles repeat from the fifth track on).
class mGraphicLayerTCGI : public mGraphicLayer {
  public:
    static const int kStyles = 4;

    mGraphicLayerTCGI(const char* path, const rainbow_data7& record);

    void init();
    void Draw() override;
    unsigned int color() const override { return style_color(styles[0]); }
    std::string name() const override { return data.description; }

    static double wind_speed(const tagTCGI& p) { return p.values[1]; }
    // Style of track k and its colour (an index outside the table is clamped).
    const tagGraphicLayerTCGIParam& style_of(size_t track) const { return styles[track % kStyles]; }
    static unsigned int style_color(const tagGraphicLayerTCGIParam& style);
    static bool hour_drawn(int hour, int step);

    tagGraphicLayerTCGIParam styles[kStyles];
    rainbow_data7 data;

  private:
    void draw_track(const rainbow_data7_track& track, const tagGraphicLayerTCGIParam& style) const;
};

std::ostream& operator<<(std::ostream& out, const mGraphicLayerTCGI& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerTCGI& layer);

#endif
