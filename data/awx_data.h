// AWX satellite product: a geostationary image, a grid or discrete values
// (cloud-motion winds).
#ifndef TALVIX_DATA_AWX_DATA_H
#define TALVIX_DATA_AWX_DATA_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "data/data_smartPtr.h"

#pragma pack(push, 1)
struct AWX_STATION_WIND {
    int16_t lat;        // 0.01 degree
    int16_t lon;        // 0.01 degree
    int16_t level;      // hPa
    int16_t direction;  // degrees
    int16_t speed;
    int16_t extra[2];
    char text[24];
    int16_t quality;
};

struct AWX_STATION_ATOVS {
    int16_t values[20];
};
#pragma pack(pop)

struct AWX_HEADER1 {
    char file_name[12];
    int16_t byte_order;
    int16_t header1_length;
    int16_t header2_length;
    int16_t fill_length;
    int16_t record_length;
    int16_t header_records;
    int16_t data_records;
    int16_t category;  // 1 image, 3 grid, 4 discrete values
    int16_t compression;
    char format[8];
    int16_t quality;
};

// Second-header numbers of the three product categories.
struct AWX_IMAGE_HEADER {
    int16_t year, month, day, hour, minute;
    int16_t channel, projection, width, height;
    int16_t nav1[3];
    int16_t north, south, west, east;  // 0.01 degree
    int16_t nav2[8];
    int16_t palette_length, calibration_length, positioning_length, reserved;
};

struct AWX_GRID_HEADER {
    int16_t element, bytes_per_value, base, scale, time_range;
    int16_t start_year, start_month, start_day, start_hour, start_minute;
    int16_t end_time[5];
    int16_t upper_left_lat, upper_left_lon, lower_right_lat, lower_right_lon;  // 0.01 degree
    int16_t spacing_unit, dx, dy, columns, rows;
    int16_t further[12];
};

struct AWX_STATION_HEADER {
    int16_t element;  // 1 or 101
    int16_t other;
    int16_t records;
    int16_t year, month, day, hour, minute;
    int16_t further[8];
};

struct AWX_DATA {
    AWX_HEADER1 header1;
    char satellite[8];
    union {
        int16_t numbers[36];
        AWX_IMAGE_HEADER image;
        AWX_GRID_HEADER grid;
        AWX_STATION_HEADER station;
    };
    // Tables of an image product; copies of the record share them.
    std::shared_ptr<unsigned char> palette;  // 768 bytes: 256 red, 256 green, 256 blue
    std::shared_ptr<uint16_t> calibration;   // 1024 entries
    std::shared_ptr<int16_t> positioning;    // 8 numbers
    char extension_text[64];
    char extension_fields[8][8];
    data_smartPtr<float>* data;
    std::vector<AWX_STATION_WIND> winds;
    std::vector<AWX_STATION_ATOVS> atovs;

    AWX_DATA();
    AWX_DATA(const AWX_DATA& other);
    AWX_DATA& operator=(const AWX_DATA& other);
    ~AWX_DATA();

    float* values() const { return data ? data->values : nullptr; }
    void set_values(float* values);
};

// 0 on success, -1 on failure.
int read_awx(const char* path, AWX_DATA& awx);

// Steps of read_awx: second headers and data of categories 1, 3 and 4.
int read_header2_smsi(FILE* f, AWX_DATA& awx);
int read_header2_grid(FILE* f, AWX_DATA& awx);
int read_header2_station(FILE* f, AWX_DATA& awx);
int read_data_smsi(FILE* f, AWX_DATA& awx);
int read_data_grid(FILE* f, AWX_DATA& awx);
int read_data_station(FILE* f, AWX_DATA& awx);

#endif
