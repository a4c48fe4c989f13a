#pragma once
// What the system keeps of a NetCDF file: dimensions, global attributes and variables with
// their attributes and (when read) their values. Types are NetCDF's external type numbers:
// 1 byte, 2 char, 3 short, 4 int, 5 float, 6 double, 7 ubyte, 8 ushort, 9 uint, 10 int64,
// 11 uint64, 12 string; 1 to 11 hold values here.
#include <cstdint>
#include <vector>

#include "data/data_smartPtr.h"

bool nc_type_has_values(int type);  // types 1 to 11
int nc_type_size(int type);         // bytes of one value of types 1 to 11, else 0

struct nc_dimension {
    char* name;
    uint64_t length;

    nc_dimension();
    nc_dimension(const char* name, uint64_t length);
    nc_dimension(const nc_dimension& other);
    nc_dimension& operator=(const nc_dimension& other);
    ~nc_dimension();
};

struct nc_attribute {
    char* name;
    int type;
    uint64_t count;  // values, or characters of a text
    union {
        char* text;              // type 2, and 12 with one string: owned, terminated
        unsigned char bytes[8];  // one value of types 1 and 3 to 11
    } value;

    nc_attribute();
    nc_attribute(const nc_attribute& other);
    nc_attribute& operator=(const nc_attribute& other);
    ~nc_attribute();

    void set_name(const char* text);
    const void* get_attribute_value_address() const;  // the text, the stored value, or null
    double get_attribute_value_as_double() const;     // 0 for what holds no value
};

struct nc_variable {
    char* name;
    int type;
    int ndims;
    int dimids[1024];
    int natts;
    std::vector<nc_attribute> attributes;

    nc_variable();
    nc_variable(const nc_variable& other);  // shares the value block
    nc_variable& operator=(const nc_variable& other);
    ~nc_variable();

    void set_name(const char* text);
    void delete_var_values();
    void set_var_values(void* values);  // takes a malloc'ed array
    void* get_var_value_address() const;
    double get_var_value_as_double(int64_t i) const;
    const nc_attribute* find_attribute(const char* name, bool ignore_case = false) const;
    data_smartPtr<unsigned char>* value_block() const { return block; }

  private:
    data_smartPtr<unsigned char>* block;
};

struct nc_dataset {
    int time_dimid = -1;
    int ndims = 0;
    std::vector<nc_dimension> dims;
    int ngatts = 0;
    std::vector<nc_attribute> gatts;
    int nvars = 0;
    std::vector<nc_variable> vars;

    void clear();
};

double get_value_as_double(int type, const void* values, int64_t i);  // type 2 gives 0
void create_scaler_nc_variable(nc_variable* variable, const char* name, void* value, int type);
void create_array_nc_variable(nc_variable* variable, const char* name, void* values, int type,
                              int ndims, int* dimids, const std::vector<nc_dimension>& dims);
