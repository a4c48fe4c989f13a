#pragma once
// The header fields the grid records share (micaps_data4, micaps_data11): the description,
// the time, the level, the area and the size.
#include <cstring>

template <class To, class From>
void copy_grid_header(To& to, const From& from) {
    static_assert(sizeof to.description == sizeof from.description, "descriptions differ");
    std::memcpy(to.description, from.description, sizeof to.description);
    to.description[sizeof to.description - 1] = '\0';
    to.year = from.year;
    to.month = from.month;
    to.day = from.day;
    to.hour = from.hour;
    to.forecast_hour = from.forecast_hour;
    to.level = from.level;
    to.lon_step = from.lon_step;
    to.lat_step = from.lat_step;
    to.lon_start = from.lon_start;
    to.lon_end = from.lon_end;
    to.lat_start = from.lat_start;
    to.lat_end = from.lat_end;
    to.nx = from.nx;
    to.ny = from.ny;
}
