// The records of HDF4 products; the file reading is in hdf4_reader.cpp,
// the only file that includes the HDF4 headers.
#include "data/hdf4_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/mBoundedText.h"

namespace {

// The member gives up its old block before it points at a new one. Null values leaves the member
// null, which is how the delete_ methods empty it.
template <typename T>
void replace_block(data_smartPtr<T>*& block, T* values) {
    data_smartPtr<T>::release(block);
    block = values ? data_smartPtr<T>::create(values) : nullptr;
}

// Takes one more reference for a copied record, to be paired with a release. A record without
// values passes null through, so its copy has none either.
template <typename T>
data_smartPtr<T>* share(data_smartPtr<T>* block) {
    return block ? block->acquire() : nullptr;
}

// Reads element i, not byte i: for int16_t, i = 3 takes bytes 6 and 7. memcpy is used because a
// byte buffer read through a T pointer would break aliasing rules. The caller has checked the
// range. Float holds integers exactly up to 2^24, so an int32_t of 16777217 comes back as
// 16777216.
template <typename T>
float element_as_float(const unsigned char* raw, long long i) {
    T v;
    memcpy(&v, raw + i * sizeof(T), sizeof v);
    return float(v);
}

}  // namespace

// The codes with a size here are the ones get_data_element_as_float decodes, so a new code has to
// be added to both.
int hdf4_type_size(int32_t type) {
    switch (type) {
        case 3:
        case 4:
        case 20:
        case 21: return 1;
        case 22:
        case 23: return 2;
        case 5:
        case 24:
        case 25: return 4;
        case 6: return 8;
        default: return 0;
    }
}

HDF_ATTRIBUTE::HDF_ATTRIBUTE() : name{}, type(0), count(0), version(4) { value.f64 = 0; }

// Starts from the default state because operator= calls free_text, which would otherwise look at
// an unset type and free a wild pointer.
HDF_ATTRIBUTE::HDF_ATTRIBUTE(const HDF_ATTRIBUTE& other) : HDF_ATTRIBUTE() { *this = other; }

HDF_ATTRIBUTE& HDF_ATTRIBUTE::operator=(const HDF_ATTRIBUTE& other) {
    if (this == &other) return *this;
    // Has to run before type is overwritten: the old type tells whether the union holds a pointer.
    free_text();
    memcpy(name, other.name, sizeof name);
    type = other.type;
    count = other.count;
    version = other.version;
    if (type == 4) {
        // Each record frees its own text, so the pointer itself can't be copied: both destructors
        // would free it. The text may be null if strdup fails.
        value.text = other.value.text ? strdup(other.value.text) : nullptr;
    } else {
        value = other.value;
    }
    return *this;
}

HDF_ATTRIBUTE::~HDF_ATTRIBUTE() { free_text(); }

// The union holds a pointer just for type 4; for other types its bytes are a number and must not
// reach free. Clearing the eight bytes afterwards also leaves no stale bytes above a narrower
// value stored next.
void HDF_ATTRIBUTE::free_text() {
    if (type == 4) free(value.text);
    value.f64 = 0;
}

void HDF_ATTRIBUTE::assign(const char* attr_name, int32_t attr_type, int32_t attr_count,
                           const void* raw) {
    free_text();
    mCopyText(name, 100, attr_name);
    type = attr_type;
    count = attr_count;
    version = 4;
    if (type == 4) {
        // A count of 3 with the bytes "abc" allocates 4 and puts the terminator at text[3]; a
        // count of 0 or less gives an empty text and doesn't touch raw.
        size_t n = attr_count > 0 ? size_t(attr_count) : 0;
        value.text = static_cast<char*>(malloc(n + 1));
        if (value.text) {
            if (n) memcpy(value.text, raw, n);
            value.text[n] = '\0';
        }
        return;
    }
    int size = hdf4_type_size(type);
    // Numbers keep their first element alone, while count still tells how many the attribute had:
    // two int16_t values 5 and 90 give i16 = 5 and count 2. An unknown type leaves the value 0.
    if (size > 0 && attr_count > 0) memcpy(&value, raw, size_t(size));
}

// Text and unknown codes give 0. Code 4 is missing here on purpose of the union: it marks a
// pointer, whereas in a data set it is read as a signed byte.
float HDF_ATTRIBUTE::get_attr_value_as_float() const {
    switch (type) {
        case 3:
        case 21: return value.u8;
        case 20: return value.i8;
        case 22: return value.i16;
        case 23: return value.u16;
        case 24: return float(value.i32);
        case 25: return float(value.u32);
        case 5: return value.f32;
        case 6: return float(value.f64);
        default: return 0.0f;
    }
}

// Scale 1 and offset 0 leave values unchanged when the file has no such attributes.
HDF_DATASET::HDF_DATASET()
    : name{},
      type(0),
      rank(0),
      dims{},
      attribute_count(0),
      missing_value(0),
      scale_factor(1),
      add_offset(0),
      data(nullptr) {}

HDF_DATASET::HDF_DATASET(const HDF_DATASET& other) : HDF_DATASET() { *this = other; }

// The value block is shared, not duplicated, so a write through one record shows in its copies.
// The attributes are copied in depth by HDF_ATTRIBUTE.
HDF_DATASET& HDF_DATASET::operator=(const HDF_DATASET& other) {
    if (this == &other) return *this;
    data_smartPtr<unsigned char>* shared = share(other.data);
    data_smartPtr<unsigned char>::release(data);
    data = shared;
    memcpy(name, other.name, sizeof name);
    type = other.type;
    rank = other.rank;
    memcpy(dims, other.dims, sizeof dims);
    attribute_count = other.attribute_count;
    attributes = other.attributes;
    missing_value = other.missing_value;
    scale_factor = other.scale_factor;
    add_offset = other.add_offset;
    return *this;
}

HDF_DATASET::~HDF_DATASET() { data_smartPtr<unsigned char>::release(data); }

// Rank 0 counts as no elements, not as one scalar. Dimensions 406 and 270 give 109620, and a
// dimension of 0 gives 0. The bound of 100 is the size of dims.
long long HDF_DATASET::element_count() const {
    if (rank <= 0) return 0;
    long long n = 1;
    for (int i = 0; i < rank && i < 100; ++i) n *= dims[i];
    return n;
}

// Returns the stored value without scale_factor and add_offset, which the caller applies. Absent
// data, an index out of range and an unknown type give missing_value.
float HDF_DATASET::get_data_element_as_float(long long i) const {
    if (!data || !data->values || i < 0 || i >= element_count()) return missing_value;
    const unsigned char* raw = data->values;
    switch (type) {
        case 3:
        case 21: return element_as_float<uint8_t>(raw, i);
        case 4:
        case 20: return element_as_float<int8_t>(raw, i);
        case 5: return element_as_float<float>(raw, i);
        case 6: return element_as_float<double>(raw, i);
        case 22: return element_as_float<int16_t>(raw, i);
        case 23: return element_as_float<uint16_t>(raw, i);
        case 24: return element_as_float<int32_t>(raw, i);
        case 25: return element_as_float<uint32_t>(raw, i);
        default: return missing_value;
    }
}

// The buffer has to hold element_count() values of the record's type, since the getter relies on
// type, rank and dims for its bounds.
void HDF_DATASET::set_data_array(void* values) {
    replace_block(data, static_cast<unsigned char*>(values));
}

void HDF_DATASET::delete_data_array() { replace_block<unsigned char>(data, nullptr); }

// Name, type, rank and dims stay, so element_count() still gives the old number while the getter
// returns missing_value, now 0.
void HDF_DATASET::reset() {
    attributes.clear();
    missing_value = 0;
    scale_factor = 1;
    add_offset = 0;
    attribute_count = 0;
    delete_data_array();
}

HDF4_DATA::HDF4_DATA()
    : columns(0),
      rows(0),
      dataset_count(0),
      attribute_count(0),
      longitude(nullptr),
      latitude(nullptr) {}

HDF4_DATA::HDF4_DATA(const HDF4_DATA& other) : HDF4_DATA() { *this = other; }

// Coordinate blocks are shared like those of the data sets; the lists are copied element by
// element.
HDF4_DATA& HDF4_DATA::operator=(const HDF4_DATA& other) {
    if (this == &other) return *this;
    data_smartPtr<float>* lon = share(other.longitude);
    data_smartPtr<float>* lat = share(other.latitude);
    data_smartPtr<float>::release(longitude);
    data_smartPtr<float>::release(latitude);
    longitude = lon;
    latitude = lat;
    columns = other.columns;
    rows = other.rows;
    dataset_count = other.dataset_count;
    attribute_count = other.attribute_count;
    attributes = other.attributes;
    datasets = other.datasets;
    return *this;
}

HDF4_DATA::~HDF4_DATA() {
    data_smartPtr<float>::release(longitude);
    data_smartPtr<float>::release(latitude);
}

// Columns and rows are not changed here; whoever sets an array has to set them to match.
void HDF4_DATA::set_longitude_array(float* values) { replace_block(longitude, values); }
void HDF4_DATA::set_latitude_array(float* values) { replace_block(latitude, values); }
void HDF4_DATA::delete_longitude_array() { replace_block<float>(longitude, nullptr); }
void HDF4_DATA::delete_latitude_array() { replace_block<float>(latitude, nullptr); }
