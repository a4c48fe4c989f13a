// Upper-air soundings (MICAPS type 5): stations with their levels.
#ifndef TALVIX_DATA_TAG_MICAPS_DATA5_H
#define TALVIX_DATA_TAG_MICAPS_DATA5_H

#include <cstdint>
#include <vector>

// One level; whole numbers, 9999 when missing.
struct tag_tlogp_observe {
    int32_t p;           // hPa
    int32_t z;           // height
    int32_t t;           // deg C
    int32_t td;          // dew point, deg C
    int32_t wind_dir;    // degrees
    int32_t wind_speed;  // m/s
};

struct tag_tlogp_station {
    int32_t id;
    float lon, lat;                         // degrees
    float altitude;                         // m
    int32_t level_count;                    // entries of levels
    std::vector<tag_tlogp_observe> levels;  // file order, normally surface first

    tag_tlogp_station();
};

struct tag_micaps_data5 {
    char description[128];
    int32_t year, month, day, hour;  // four-digit year
    int32_t station_count;           // entries of stations
    std::vector<tag_tlogp_station> stations;

    tag_micaps_data5();
    void clear();  // no stations, empty description, date 0
};

#endif
