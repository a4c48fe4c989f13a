// The HDF5 image record; the file reading is in hdf5_reader.cpp, the only
// file that includes the HDF5 headers.
#include "data/hdf5_data.h"

#include <cstdlib>
#include <cstring>

const float HDF5_DATA::undef = 9999.0f;

HDF5_DATA::HDF5_DATA() : info{}, tables{} {}

HDF5_DATA::HDF5_DATA(const HDF5_DATA& other) : HDF5_DATA() { *this = other; }

HDF5_DATA& HDF5_DATA::operator=(const HDF5_DATA& other) {
    if (this == &other) return *this;
    // The new references are gathered first, so the old list stays whole until its replacement is
    // complete. Pixels are shared between the copies.
    std::vector<data_smartPtr<float>*> shared;
    for (data_smartPtr<float>* c : other.channels) shared.push_back(c->acquire());
    release_channels();
    channels = shared;
    info = other.info;
    memcpy(tables, other.tables, sizeof tables);
    channel_names = other.channel_names;
    return *this;
}

HDF5_DATA::~HDF5_DATA() { release_channels(); }

void HDF5_DATA::release_channels() {
    for (data_smartPtr<float>* c : channels) data_smartPtr<float>::release(c);
    channels.clear();
}

// Takes over a malloc'ed buffer: when no block can be made it is freed here, so the caller must
// not free it. The caller adds the matching entry to channel_names.
void HDF5_DATA::add_channel_data(float* values) {
    data_smartPtr<float>* block = data_smartPtr<float>::create(values);
    if (block) channels.push_back(block);
    else free(values);
}

float* HDF5_DATA::get_channel_data(int i) const {
    if (i < 0 || i >= int(channels.size())) return nullptr;
    return channels[i]->values;
}
