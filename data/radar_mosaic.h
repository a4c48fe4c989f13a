// Radar mosaic raster: a 256-byte header and rows x columns 16-bit cells.
#ifndef TALVIX_DATA_RADAR_MOSAIC_H
#define TALVIX_DATA_RADAR_MOSAIC_H

#include <cstdint>

#include "data/data_smartPtr.h"

struct RADAR_MOSAIC {
    unsigned char header[256];  // as read; numbers little-endian
    data_smartPtr<short>* data;

    explicit RADAR_MOSAIC(short* cells = nullptr);
    RADAR_MOSAIC(const RADAR_MOSAIC& other);
    RADAR_MOSAIC& operator=(const RADAR_MOSAIC& other);
    ~RADAR_MOSAIC();

    void SetDataPtr(short* cells);
    short* cells() const { return data ? data->values : nullptr; }

    int16_t data_label() const;
    float south() const;
    float west() const;
    float north() const;
    float east() const;
    int32_t rows() const;
    int32_t columns() const;
    float no_data() const;
    int32_t data_length() const;  // bytes of cell data (files without runs)
    int16_t divisor() const;
    int16_t run_flag() const;
    int16_t low() const;   // lowest raw value of the colour scale
    int16_t high() const;  // highest raw value of the colour scale
};

// 0 on success, -1 on failure (message on stderr).
int read_radarmosaic(const char* path, RADAR_MOSAIC& mosaic);

#endif
