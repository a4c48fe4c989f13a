// Wind-profiler radar observations: one station, one record per sampled height.
#ifndef TALVIX_DATA_WINDPROFILER_H
#define TALVIX_DATA_WINDPROFILER_H

#include <vector>

// One sampled height; 9999 marks a missing value.
struct WindProfileRecord {
    int height;       // m
    float direction;  // degrees
    float speed;      // m/s
    float vertical;   // vertical speed
    int reliability_h;
    int reliability_v;
    float cn2;
};

struct WindProfileRadar {
    char header1[8];
    char header2[8];
    int station_id;
    float lon;
    float lat;
    float altitude;
    char kind[3];
    char time[15];  // YYYYMMDDhhmmss
    char mode[5];
    std::vector<WindProfileRecord> heights;

    WindProfileRadar();
};

// Reads one observation file; 0 once the file is open, -1 when it cannot be.
int read_windprofileradar(const char* path, WindProfileRadar& profile);

#endif
