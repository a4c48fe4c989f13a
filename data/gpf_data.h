// GPF multichannel satellite image: 2048-byte header, eight calibration
// tables and calibrated float channels.
#ifndef TALVIX_DATA_GPF_DATA_H
#define TALVIX_DATA_GPF_DATA_H

#include <cstdint>
#include <vector>

#include "data/data_smartPtr.h"

struct GPF_DATA {
    static const int kTables = 8;
    static const int kTableSize = 1024;

    int16_t numbers[12];           // header offsets 0..23
    unsigned char values4[20][4];  // header offsets 24..103
    unsigned char channel_codes[128];
    unsigned char rest[1816];
    uint32_t tables[kTables][kTableSize];
    std::vector<data_smartPtr<float>*> channels;

    GPF_DATA();
    GPF_DATA(const GPF_DATA& other);
    GPF_DATA& operator=(const GPF_DATA& other);
    ~GPF_DATA();

    void add_channel_data(float* values);
    float* get_channel_data(int i) const;

    int year() const { return numbers[3]; }
    int month() const { return numbers[4]; }
    int day() const { return numbers[5]; }
    int hour() const { return numbers[6]; }
    int minute() const { return numbers[7]; }
    int channel_count() const { return numbers[8]; }
    int projection() const { return numbers[9]; }
    int width() const { return numbers[10]; }
    int height() const { return numbers[11]; }
    float north() const;  // degrees
    float east() const;
    float west() const;
    float south() const;

  private:
    void release_channels();
};

// Whether the host stores numbers big-endian.
bool is_big_endian();

// 0 on success, -1 on failure; channels are appended to the record.
int read_gpf(const char* path, GPF_DATA& gpf);

#endif
