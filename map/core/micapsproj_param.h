#ifndef MAP_CORE_MICAPSPROJ_PARAM_H
#define MAP_CORE_MICAPSPROJ_PARAM_H

#include <iosfwd>

// The projection setting of the chart, part of the settings file.
struct micapsproj_param {
    int ProjectionType;         // projection type code 1..8; 0 when none was chosen yet
    float ProjectionCenterLon;  // degrees, -180..180
    float ProjectionCenterLat;  // degrees; latitude of true scale for the polar types
    int ScaleRuler;             // home view: device pixels spanned by ten degrees of latitude

    micapsproj_param() { init(); }
    void init();
    bool operator==(const micapsproj_param& other) const;
    bool operator!=(const micapsproj_param& other) const { return !(*this == other); }
    bool is_clip_required() const { return true; }
};

std::ostream& operator<<(std::ostream& out, const micapsproj_param& param);
std::istream& operator>>(std::istream& in, micapsproj_param& param);

// The current projection setting.
extern micapsproj_param proj_param;

#endif
