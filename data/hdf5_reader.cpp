// Reads geostationary full-disk HDF5 files through the HDF5 library.
#include <hdf5.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/hdf5_data.h"
#include "util/mReaderMessage.h"

namespace {

// The order is that of the rows of HDF5_DATA::tables and of kChannelNames: one index k picks a
// channel and its table, and k == 4 means VIS.
const char* kTableNames[5] = {"CALChannelIR1", "CALChannelIR2", "CALChannelIR3", "CALChannelIR4",
                              "CALChannelVIS"};
const char* kChannelNames[5] = {"NOMChannelIR1", "NOMChannelIR2", "NOMChannelIR3", "NOMChannelIR4",
                                "NOMChannelVIS"};

// H5T_C_S1 is one character long, so a copy is resized to the field. The caller has to close the
// copy.
hid_t text_type(size_t size) {
    hid_t t = H5Tcopy(H5T_C_S1);
    H5Tset_size(t, size);
    return t;
}

// Describes six consecutive 2-byte fields. With prefix "Start" at offset 116, i = 3 gives
// "StartHour" at 116 + 6 = 122.
void insert_time(hid_t type, const char* prefix, size_t offset) {
    static const char* parts[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    for (int i = 0; i < 6; ++i) {
        char name[64];
        snprintf(name, sizeof name, "%s%s", prefix, parts[i]);
        H5Tinsert(type, name, offset + 2 * i, H5T_NATIVE_USHORT);
    }
}

// The 312-byte memory layout of "NomFileInfo".
hid_t file_info_type(hid_t texts[5]) {
    // HDF5 matches compound members by name, so these names have to be spelled as in the file,
    // while the offsets follow the packed struct.
    hid_t type = H5Tcreate(H5T_COMPOUND, sizeof(HDF5_FILE_INFO));
    // The text types go back through texts because the caller has to close them as well as the
    // compound type.
    texts[0] = text_type(12);
    texts[1] = text_type(4);
    texts[2] = text_type(64);
    texts[3] = text_type(12);
    texts[4] = text_type(128);
    H5Tinsert(type, "Satellite", offsetof(HDF5_FILE_INFO, Satellite), texts[0]);
    H5Tinsert(type, "ProductID", offsetof(HDF5_FILE_INFO, ProductID), texts[1]);
    H5Tinsert(type, "ProductName", offsetof(HDF5_FILE_INFO, ProductName), texts[2]);
    H5Tinsert(type, "NOMCenterLat", offsetof(HDF5_FILE_INFO, NOMCenterLat), H5T_NATIVE_FLOAT);
    H5Tinsert(type, "NOMCenterLon", offsetof(HDF5_FILE_INFO, NOMCenterLon), H5T_NATIVE_FLOAT);
    H5Tinsert(type, "NOMSatHeight", offsetof(HDF5_FILE_INFO, NOMSatHeight), H5T_NATIVE_FLOAT);
    H5Tinsert(type, "NOMType", offsetof(HDF5_FILE_INFO, NOMType), texts[3]);
    insert_time(type, "CalTabCreate", offsetof(HDF5_FILE_INFO, CalTabCreate));
    insert_time(type, "Start", offsetof(HDF5_FILE_INFO, Start));
    insert_time(type, "End", offsetof(HDF5_FILE_INFO, End));
    insert_time(type, "Process", offsetof(HDF5_FILE_INFO, Process));
    H5Tinsert(type, "EA", offsetof(HDF5_FILE_INFO, EA), H5T_NATIVE_DOUBLE);
    H5Tinsert(type, "SamplingAngle", offsetof(HDF5_FILE_INFO, SamplingAngle), H5T_NATIVE_DOUBLE);
    H5Tinsert(type, "SteppingAngle", offsetof(HDF5_FILE_INFO, SteppingAngle), H5T_NATIVE_DOUBLE);
    H5Tinsert(type, "ObRecFlat", offsetof(HDF5_FILE_INFO, ObRecFlat), H5T_NATIVE_DOUBLE);
    H5Tinsert(type, "Comment", offsetof(HDF5_FILE_INFO, Comment), texts[4]);
    return type;
}

hid_t open_dataset(hid_t file, const char* name) {
    hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
    if (set < 0) reader_message("H5Dopen2 fails: fail to open data set: %s\n", name);
    return set;
}

// The dataset's element count must be what the fixed buffer holds.
bool has_points(hid_t set, hssize_t expected, const char* name) {
    hid_t space = H5Dget_space(set);
    if (space < 0) {
        reader_message("H5Dget_space fails\n");
        return false;
    }
    hssize_t n = H5Sget_simple_extent_npoints(space);
    H5Sclose(space);
    // Compares the number of elements, not the shape: 2288 x 2288 and a flat list of 5234944 both
    // pass. A failed count is negative and is refused here too.
    if (n != expected) {
        reader_message("read_hdf5(): data set %s holds %lld values, %lld expected.\n", name,
                       (long long)n, (long long)expected);
        return false;
    }
    return true;
}

// Expects a single compound element, read straight into hdf.info. The data set is closed on
// success and failure alike.
bool read_file_info(hid_t file, HDF5_DATA& hdf) {
    hid_t set = open_dataset(file, "NomFileInfo");
    if (set < 0) return false;
    bool ok = has_points(set, 1, "NomFileInfo");
    if (ok) {
        hid_t texts[5];
        hid_t type = file_info_type(texts);
        herr_t status = H5Dread(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, &hdf.info);
        if (status < 0) {
            reader_message("H5Dread fails: fail to read data to data set %d with status %d\n",
                           int(set), int(status));
            ok = false;
        }
        H5Tclose(type);
        for (hid_t t : texts) H5Tclose(t);
    }
    H5Dclose(set);
    return ok;
}

// The VIS table fills the first 64 of the row's 1024 entries and leaves the rest as they were;
// read_channel looks up no VIS count beyond 63.
bool read_table(hid_t file, int k, float* out) {
    const bool vis = k == 4;
    const hsize_t n = vis ? HDF5_DATA::kVisTableSize : HDF5_DATA::kTableSize;
    hid_t set = open_dataset(file, kTableNames[k]);
    if (set < 0) return false;
    bool ok = has_points(set, hssize_t(n), kTableNames[k]);
    if (ok) {
        // A flat memory space of n values takes a file data set of any shape, because has_points
        // has already matched the totals.
        hid_t memory = H5Screate_simple(1, &n, nullptr);
        if (memory < 0) {
            reader_message("H5Screate_simple fails\n");
            ok = false;
        } else {
            if (H5Dread(set, H5T_NATIVE_FLOAT, memory, H5S_ALL, H5P_DEFAULT, out) < 0) {
                if (vis) reader_message("Fail to read data from dataset: %d\n", int(set));
                else
                    reader_message("H5Dread fails: fail to read data from dataset: %d\n", int(set));
                ok = false;
            }
            H5Sclose(memory);
        }
    }
    H5Dclose(set);
    return ok;
}

// Needs tables[k] filled beforehand. The count buffers belong to read_hdf5, hold kPixels entries
// each and are overwritten by every channel: IR uses the 16-bit one, VIS the 8-bit one.
bool read_channel(hid_t file, int k, HDF5_DATA& hdf, uint16_t* counts16, uint8_t* counts8) {
    const bool vis = k == 4;
    const hsize_t n = HDF5_DATA::kPixels;
    float* values = static_cast<float*>(malloc(n * sizeof(float)));
    if (!values) {
        reader_message("Memory allocation error.\n");
        return false;
    }
    hid_t set = open_dataset(file, kChannelNames[k]);
    // The order matters: has_points must not be asked about a data set that failed to open.
    bool ok = set >= 0 && has_points(set, hssize_t(n), kChannelNames[k]);
    if (ok) {
        hid_t memory = H5Screate_simple(1, &n, nullptr);
        if (memory < 0) {
            reader_message("H5Screate_simple fails\n");
            ok = false;
        } else {
            herr_t status =
                vis ? H5Dread(set, H5T_NATIVE_UCHAR, memory, H5S_ALL, H5P_DEFAULT, counts8)
                    : H5Dread(set, H5T_NATIVE_USHORT, memory, H5S_ALL, H5P_DEFAULT, counts16);
            if (status < 0) {
                reader_message("Fail to read data from dataset: %d\n", int(set));
                ok = false;
            }
            H5Sclose(memory);
        }
    }
    if (set >= 0) H5Dclose(set);
    if (!ok) {
        // Until add_channel_data takes it over, the buffer belongs to this function.
        free(values);
        return false;
    }
    const float* table = hdf.tables[k];
    for (hsize_t i = 0; i < n; ++i) {
        unsigned c = vis ? counts8[i] : counts16[i];
        unsigned limit = vis ? HDF5_DATA::kVisTableSize : HDF5_DATA::kTableSize;
        // A count is an index into the calibration table. IR count 700 gives table[700], while
        // 1024 and above give undef; for VIS, 63 is the last valid count and 64 gives undef. The
        // test also keeps the lookup inside the table.
        values[i] = c < limit ? table[c] : HDF5_DATA::undef;
    }
    hdf.add_channel_data(values);
    hdf.channel_names.push_back(kChannelNames[k]);
    return true;
}

}  // namespace

// Reads file information, then tables, then channels, and stops at the first failure. Channels are
// appended, so the record should come in without any. The library's error printing stays off after
// the return.
int read_hdf5(const char* path, HDF5_DATA& hdf) {
    // Probing files of other formats must print nothing from the library.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    // One pair of buffers serves all five channels, which spares an allocation of about 10 MB for
    // each IR channel.
    uint16_t* counts16 = static_cast<uint16_t*>(malloc(HDF5_DATA::kPixels * sizeof(uint16_t)));
    uint8_t* counts8 = static_cast<uint8_t*>(malloc(HDF5_DATA::kPixels));
    if (!counts16 || !counts8) {
        reader_message("Memory allocation error.\n");
        free(counts16);
        free(counts8);
        return -1;
    }
    // A null path becomes a failed open and never reaches the library.
    hid_t file = path ? H5Fopen(path, H5F_ACC_RDONLY, H5P_DEFAULT) : -1;
    bool ok = file >= 0;
    if (!ok) reader_message("H5Fopen fails: could not open file: %s\n", path ? path : "(null)");
    ok = ok && read_file_info(file, hdf);
    // All tables come before the first channel, since turning counts into values needs them.
    for (int k = 0; ok && k < 5; ++k) ok = read_table(file, k, hdf.tables[k]);
    for (int k = 0; ok && k < 5; ++k) ok = read_channel(file, k, hdf, counts16, counts8);
    // Success and failure both pass through this cleanup; the file is closed if it was opened.
    free(counts16);
    free(counts8);
    if (file >= 0) H5Fclose(file);
    return ok ? 0 : -1;
}
