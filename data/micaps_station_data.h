#pragma once
// Records of the MICAPS station files: surface (1), upper air (2), station values (3),
// typhoon tracks (7), city forecasts (8), data directory lists (10) and station lists (17).
// A fixed header and a growable list of fixed-size entries; copies are deep.
#include <vector>

struct micapsData1Record {
    int station_id;
    double lon, lat, altitude;  // degrees, metres
    int station_level;
    int total_cloud;
    double wind_direction;      // degrees
    double wind_speed;          // m/s
    double pressure;            // sea level: the three-digit code of type-1 files, hPa in SYNOP
    double pressure_change_3h;  // hPa
    int past_weather1, past_weather2;
    double precipitation_6h;  // mm
    int low_cloud_type, low_cloud_amount, low_cloud_height;
    double dew_point;   // degrees C
    double visibility;  // km
    int present_weather;
    double temperature;  // degrees C
    int middle_cloud_type, high_cloud_type;
    int flag1, flag2;
    double additional1, additional2;  // present when flag1 is 1 and flag2 is 2
};

// Every field to value (integers to its integer part) but the station level, which is 0.
void setDefaultValues(micapsData1Record* record, double value);

class micaps_data1 {
  public:
    static const double undef;
    char description[128] = {0};
    int year = 0, month = 0, day = 0, hour = 0;
    int station_count = 0;
    bool pressure_in_hpa = false;  // SYNOP reports: pressures in hPa, not the type-1 code
    std::vector<micapsData1Record> stations;
};

struct micapsData2Record {
    int station_id;
    double lon, lat, altitude;
    int station_level;
    double height, temperature, dew_point_depression, wind_direction, wind_speed;
};

class micaps_data2 {
  public:
    static const double undef;
    char description[128] = {0};
    int year = 0, month = 0, day = 0, hour = 0;
    int level = 0;  // hPa
    int station_count = 0;
    std::vector<micapsData2Record> stations;
};

struct micapsData3Record {
    int station_id;
    double lon, lat, altitude, value;
};

class micaps_data3 {
  public:
    static const double undef;
    static const int kMaxContourLevels = 60;
    char description[128] = {0};
    int year = 0, month = 0, day = 0, hour = 0;
    int level = 0;
    int contour_count = 0;
    double contour_levels[kMaxContourLevels] = {0};
    int smoothing = 0;
    int bold_value = 0;
    int clip_point_count = 0;  // the points themselves are not kept
    int values_per_station = 0;
    int station_count = 0;
    std::vector<micapsData3Record> stations;
};

struct micapsData7Record {
    int year, month, day, hour;
    int forecast_hour;  // 0: observed position
    float lon, lat;
    float values[6];  // the 8th to 13th values of the point line
};

class micaps_data7 {
  public:
    char description[128] = {0};
    char name[32] = {0};
    char code[32] = {0};
    int number = 0;
    int point_count = 0;
    std::vector<micapsData7Record> points;
};

struct micapsData8Record {
    int station_id;
    double lon, lat, altitude;
    int weather1, weather2;
    int wind_direction1, wind_force1, wind_direction2, wind_force2;
    int temperature1, temperature2;
};

class micaps_data8 {
  public:
    static const double undef;
    char description[128] = {0};
    int year = 0, month = 0, day = 0, hour = 0;
    int forecast_period = 0;  // hours
    int station_count = 0;
    std::vector<micapsData8Record> stations;
};

struct micapsData10Record {
    char directory[260];  // ends with "/" or a backslash after reading
    char pattern[32];     // a suffix, a wildcard pattern or "NoSuffix"
    int number;
};

struct tag_micaps_data10 {
    std::vector<micapsData10Record> entries;
};

struct micapsData17Record {
    int station_id;
    int lon;  // degrees x 100 + minutes
    int lat;  // degrees x 100 + minutes
    float altitude;
    int value1, value2;
    char name[32];
};

class micaps_data17 {
  public:
    char description[128] = {0};
    int station_count = 0;
    std::vector<micapsData17Record> stations;
};

// Degrees of a type-17 degree-minute code (11630 -> 116.5).
double degree_minute_to_degrees(int code);
