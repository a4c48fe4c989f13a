// Reads HDF4 scientific data sets through the SD interface.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include <mfhdf.h>

#include "data/hdf4Structure.h"
#include "data/hdf4_data.h"
#include "util/mReaderMessage.h"

namespace {

// Larger value buffers than this are not a satellite product we can hold.
const long long kMaxBytes = 1ll << 31;

// Reads attribute index of an SD object (file or data set) and appends it.
// Returns false when the library fails; an attribute whose buffer cannot be
// allocated is skipped.
bool read_attribute(int32 object, int32 index, std::vector<HDF_ATTRIBUTE>& list) {
    char name[H4_MAX_NC_NAME + 1] = {0};
    int32 type = 0, count = 0;
    if (SDattrinfo(object, index, name, &type, &count) == FAIL) return false;
    int32 size = DFKNTsize(type);
    if (size <= 0 || count < 0) return true;
    void* buffer = malloc(size_t(count ? count : 1) * size_t(size));
    if (!buffer) return true;
    if (SDreadattr(object, index, buffer) == FAIL) {
        free(buffer);
        return false;
    }
    HDF_ATTRIBUTE attribute;
    attribute.assign(name, type, count, buffer);
    free(buffer);
    list.push_back(attribute);
    return true;
}

void apply_known_attribute(HDF_DATASET& set, const HDF_ATTRIBUTE& a) {
    if (strcmp(a.name, "missing_value") == 0 || strcmp(a.name, "_FillValue") == 0)
        set.missing_value = a.get_attr_value_as_float();
    else if (strcmp(a.name, "scale_factor") == 0) set.scale_factor = a.get_attr_value_as_float();
    else if (strcmp(a.name, "add_offset") == 0) set.add_offset = a.get_attr_value_as_float();
}

// The scaled values of a two-dimensional coordinate data set.
float* coordinate_array(const HDF_DATASET& set) {
    long long n = set.element_count();
    float* values = static_cast<float*>(malloc(size_t(n ? n : 1) * sizeof(float)));
    if (!values) return nullptr;
    for (long long k = 0; k < n; ++k)
        values[k] = set.scale_factor * set.get_data_element_as_float(k) + set.add_offset;
    return values;
}

void keep_coordinates(HDF4_DATA& hdf, const HDF_DATASET& set) {
    if (set.rank != 2) return;
    bool lon = strcasecmp(set.name, "longitude") == 0;
    bool lat = strcasecmp(set.name, "latitude") == 0;
    if (!lon && !lat) return;
    float* values = coordinate_array(set);
    if (!values) return;
    if (lon) hdf.set_longitude_array(values);
    else hdf.set_latitude_array(values);
    hdf.columns = set.dims[1];
    hdf.rows = set.dims[0];
}

// Reads data set index into set; 1 when it is empty and to be left out,
// 0 on success, -1 on failure.
int read_dataset(int32 sd, int32 index, HDF_DATASET& set) {
    int32 sds = SDselect(sd, index);
    if (sds == FAIL) return -1;
    int result = 0;
    uint16 name_length = 0;
    char name[H4_MAX_NC_NAME + 1] = {0};
    int32 dims[H4_MAX_VAR_DIMS] = {0};
    int32 rank = 0, type = 0, nattrs = 0;
    if (SDgetnamelen(sds, &name_length) == FAIL || name_length > H4_MAX_NC_NAME ||
        SDgetinfo(sds, name, &rank, dims, &type, &nattrs) == FAIL || rank < 0 ||
        rank > H4_MAX_VAR_DIMS) {
        SDendaccess(sds);
        return -1;
    }
    snprintf(set.name, sizeof set.name, "%s", name);
    set.type = type;
    set.rank = rank;
    for (int i = 0; i < rank; ++i) set.dims[i] = dims[i];
    set.attribute_count = nattrs;
    // The library reads past a rank-0 data set's dimensions when asked whether it is a coordinate.
    bool coordinate = rank > 0 && SDiscoordvar(sds) != 0;
    for (int i = 0; i < rank; ++i)
        if (SDgetdimid(sds, i) == FAIL) result = -1;
    for (int32 a = 0; result == 0 && a < nattrs; ++a) {
        if (!read_attribute(sds, a, set.attributes)) result = -1;
        else if (!set.attributes.empty()) apply_known_attribute(set, set.attributes.back());
    }
    if (result == 0 && rank > 0 && !(coordinate && type == 0)) {
        intn empty = 0;
        if (SDcheckempty(sds, &empty) == FAIL) {
            result = -1;
        } else if (empty) {
            result = 1;
        } else {
            long long n = set.element_count();
            int size = DFKNTsize(type);
            if (size <= 0 || n < 0 || n * size > kMaxBytes) {
                reader_message("read_hdf4(): data set %s is too large or of unknown type.\n",
                               set.name);
                result = -1;
            } else {
                void* buffer = malloc(size_t(n ? n : 1) * size_t(size));
                int32 start[H4_MAX_VAR_DIMS] = {0};
                if (!buffer || SDreaddata(sds, start, nullptr, dims, buffer) == FAIL) {
                    free(buffer);
                    result = -1;
                } else {
                    set.set_data_array(buffer);
                }
            }
        }
    }
    SDendaccess(sds);
    return result;
}

}  // namespace

int read_hdf4(const char* path, HDF4_DATA& hdf) {
    // The library reads past headers that do not hold together: such a file never reaches it.
    if (path && !check_hdf4_structure(path)) return -1;
    int32 sd = path ? SDstart(path, DFACC_READ) : FAIL;
    if (sd == FAIL) {
        reader_message("SDstart fails: could not open file: %s\n", path ? path : "(null)");
        return -1;
    }
    int result = 0;
    int32 datasets = 0, attributes = 0;
    if (SDfileinfo(sd, &datasets, &attributes) == FAIL) {
        SDend(sd);
        return -1;
    }
    hdf.dataset_count = datasets;
    hdf.attribute_count = attributes;
    hdf.attributes.clear();
    hdf.datasets.clear();
    hdf.columns = hdf.rows = 0;
    for (int32 a = 0; result == 0 && a < attributes; ++a)
        if (!read_attribute(sd, a, hdf.attributes)) result = -1;
    for (int32 i = 0; result == 0 && i < datasets; ++i) {
        HDF_DATASET set;
        int r = read_dataset(sd, i, set);
        if (r < 0) {
            result = -1;
        } else if (r == 0) {
            keep_coordinates(hdf, set);
            hdf.datasets.push_back(set);
        }
    }
    SDend(sd);
    return result;
}
