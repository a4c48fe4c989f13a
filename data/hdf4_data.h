// HDF4 satellite products: every scientific data set with its attributes and
// values, and the longitude/latitude arrays named "longitude"/"latitude".
#ifndef TALVIX_DATA_HDF4_DATA_H
#define TALVIX_DATA_HDF4_DATA_H

#include <cstdint>
#include <vector>

#include "data/data_smartPtr.h"

struct HDF_ATTRIBUTE {
    char name[100];
    int32_t type;  // HDF4 number type code
    int32_t count;
    union {
        uint8_t u8;
        int8_t i8;
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
        float f32;
        double f64;
        char* text;  // type 4: a private, terminated copy of every character
    } value;
    int32_t version;  // 4

    HDF_ATTRIBUTE();
    HDF_ATTRIBUTE(const HDF_ATTRIBUTE& other);
    HDF_ATTRIBUTE& operator=(const HDF_ATTRIBUTE& other);
    ~HDF_ATTRIBUTE();

    // Sets name, type, count and the value from the attribute's raw bytes.
    void assign(const char* name, int32_t type, int32_t count, const void* raw);
    float get_attr_value_as_float() const;

  private:
    void free_text();
};

struct HDF_DATASET {
    char name[100];
    int32_t type;
    int32_t rank;
    int32_t dims[100];  // slowest-varying first
    int32_t attribute_count;
    std::vector<HDF_ATTRIBUTE> attributes;
    float missing_value;
    float scale_factor;
    float add_offset;
    data_smartPtr<unsigned char>* data;

    HDF_DATASET();
    HDF_DATASET(const HDF_DATASET& other);
    HDF_DATASET& operator=(const HDF_DATASET& other);
    ~HDF_DATASET();

    long long element_count() const;
    float get_data_element_as_float(long long i) const;
    void set_data_array(void* values);
    void delete_data_array();
    void reset();
};

struct HDF4_DATA {
    int32_t columns;  // of the longitude/latitude arrays
    int32_t rows;
    int32_t dataset_count;  // as the file declares (empty sets included)
    int32_t attribute_count;
    std::vector<HDF_ATTRIBUTE> attributes;
    std::vector<HDF_DATASET> datasets;
    data_smartPtr<float>* longitude;
    data_smartPtr<float>* latitude;

    HDF4_DATA();
    HDF4_DATA(const HDF4_DATA& other);
    HDF4_DATA& operator=(const HDF4_DATA& other);
    ~HDF4_DATA();

    void set_longitude_array(float* values);
    void set_latitude_array(float* values);
    float* get_longitude_array() const { return longitude ? longitude->values : nullptr; }
    float* get_latitude_array() const { return latitude ? latitude->values : nullptr; }
    void delete_longitude_array();
    void delete_latitude_array();
};

// Size in bytes of one value of an HDF4 number type; 0 for unknown types.
int hdf4_type_size(int32_t type);

// 0 on success, -1 on failure; the lists are emptied first.
int read_hdf4(const char* path, HDF4_DATA& hdf);

#endif
