// Full-disk geostationary images in HDF5: file information, five
// calibration tables and five calibrated channels of 2288 x 2288 pixels.
#ifndef TALVIX_DATA_HDF5_DATA_H
#define TALVIX_DATA_HDF5_DATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "data/data_smartPtr.h"

#pragma pack(push, 1)
struct HDF5_FILE_INFO {
    char Satellite[12];
    char ProductID[4];
    char ProductName[64];
    float NOMCenterLat;
    float NOMCenterLon;
    float NOMSatHeight;
    char NOMType[12];
    uint16_t CalTabCreate[6];  // year, month, day, hour, minute, second
    uint16_t Start[6];
    uint16_t End[6];
    uint16_t Process[6];
    double EA;
    double SamplingAngle;
    double SteppingAngle;
    double ObRecFlat;
    char Comment[128];
};
#pragma pack(pop)

struct HDF5_DATA {
    static const float undef;  // pixels without calibration
    static const int kSide = 2288;
    static const int kPixels = kSide * kSide;
    static const int kTableSize = 1024;  // IR tables
    static const int kVisTableSize = 64;

    HDF5_FILE_INFO info;
    float tables[5][kTableSize];  // IR1, IR2, IR3, IR4, VIS (VIS fills 64 entries)
    std::vector<data_smartPtr<float>*> channels;
    std::vector<std::string> channel_names;

    HDF5_DATA();
    HDF5_DATA(const HDF5_DATA& other);
    HDF5_DATA& operator=(const HDF5_DATA& other);
    ~HDF5_DATA();

    void add_channel_data(float* values);
    float* get_channel_data(int i) const;

  private:
    void release_channels();
};

// 0 on success, -1 on failure (the record keeps what was read).
int read_hdf5(const char* path, HDF5_DATA& hdf);

#endif
