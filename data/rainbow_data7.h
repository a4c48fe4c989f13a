#pragma once
// The "rainbow" type-7 record: tropical-cyclone tracks, a point per forecast hour.
#include <vector>

struct tagTCGI {
    int forecast_hour = 0;       // hours
    float lon = 999, lat = 999;  // degrees; 999 marks a missing position
    double values[20] = {0};     // the 19 values after the fourth, then the fourth
};

struct rainbow_data7_track {
    char text[3][32] = {{0}};  // the header tokens; the first names the track
    std::vector<tagTCGI> points;
};

struct rainbow_data7 {
    char description[128] = {0};
    int year = 0, month = 0, day = 0, hour = 0;
    std::vector<rainbow_data7_track> tracks;
};
