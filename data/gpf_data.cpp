/*
 * Reads a GPF image into a record: the header, eight calibration tables, then one float array per
 * channel. read_gpf checks the header and the total channel size before it allocates pixel
 * buffers, then converts each channel through the table of the same index. Finished arrays pass to
 * counted blocks that copies of the record share and the last one frees.
 */
#include "data/gpf_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/mFileHelpers.h"
#include "util/mReaderMessage.h"

namespace {

const float kMissing = 9999.0f;
const long long kMaxPixels = 64ll * 1024 * 1024;

void swap2(void* p) {
    unsigned char* b = static_cast<unsigned char*>(p);
    unsigned char t = b[0];
    b[0] = b[1];
    b[1] = t;
}

void swap4(void* p) {
    unsigned char* b = static_cast<unsigned char*>(p);
    unsigned char t = b[0];
    b[0] = b[3];
    b[3] = t;
    t = b[1];
    b[1] = b[2];
    b[2] = t;
}

// offset is a position in the file, and values4 begins at byte 24, so offset 68 selects entry (68
// - 24) / 4 = 11. Copying the bytes avoids reading a float through a pointer to unsigned char
// data.
float header_float(const unsigned char (*values4)[4], int offset) {
    float v;
    memcpy(&v, values4[(offset - 24) / 4], 4);
    return v;
}

// Decides both the pixel size and the scale of a channel, so the size check and the reading loop
// must use the same test.
bool two_byte_channel(unsigned char code) { return code >= 1 && code <= 4; }

}  // namespace

GPF_DATA::GPF_DATA() : numbers{}, values4{}, channel_codes{}, rest{}, tables{} {}

GPF_DATA::GPF_DATA(const GPF_DATA& other) { *this = other; }

GPF_DATA& GPF_DATA::operator=(const GPF_DATA& other) {
    if (this == &other) return *this;
    std::vector<data_smartPtr<float>*> shared;
    // Collects the new references before releasing the old ones, so blocks held by both records
    // stay alive throughout.
    for (data_smartPtr<float>* c : other.channels) shared.push_back(c->acquire());
    release_channels();
    memcpy(numbers, other.numbers, sizeof numbers);
    memcpy(values4, other.values4, sizeof values4);
    memcpy(channel_codes, other.channel_codes, sizeof channel_codes);
    memcpy(rest, other.rest, sizeof rest);
    memcpy(tables, other.tables, sizeof tables);
    channels = shared;
    return *this;
}

GPF_DATA::~GPF_DATA() { release_channels(); }

void GPF_DATA::release_channels() {
    for (data_smartPtr<float>* c : channels) data_smartPtr<float>::release(c);
    channels.clear();
}

// Takes ownership of values, which must come from malloc. If no block can be made, the array is
// freed and the channel is not added.
void GPF_DATA::add_channel_data(float* values) {
    data_smartPtr<float>* block = data_smartPtr<float>::create(values);
    if (block) channels.push_back(block);
    else free(values);
}

// The pointer still belongs to the record; an index out of range gives null.
float* GPF_DATA::get_channel_data(int i) const {
    if (i < 0 || i >= int(channels.size())) return nullptr;
    return channels[i]->values;
}

float GPF_DATA::north() const { return header_float(values4, 68); }
float GPF_DATA::east() const { return header_float(values4, 72); }
float GPF_DATA::west() const { return header_float(values4, 80); }
float GPF_DATA::south() const { return header_float(values4, 84); }

bool is_big_endian() {
    const uint16_t probe = 1;
    unsigned char first;
    memcpy(&first, &probe, 1);
    return first == 0;
}

int read_gpf(const char* path, GPF_DATA& gpf) {
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    // The first four reads make up the 2048-byte header (24 + 80 + 128 + 1816), and the tables
    // follow directly.
    bool ok = fread(gpf.numbers, 2, 12, f) == 12 && fread(gpf.values4, 4, 20, f) == 20 &&
              fread(gpf.channel_codes, 1, 128, f) == 128 && fread(gpf.rest, 1, 1816, f) == 1816 &&
              fread(gpf.tables, 4, GPF_DATA::kTables * GPF_DATA::kTableSize, f) ==
                  size_t(GPF_DATA::kTables * GPF_DATA::kTableSize);
    if (!ok) {
        fclose(f);
        return -1;
    }
    // The file's numbers are little-endian, so only a big-endian host swaps them. The channel
    // codes are single bytes and need no change.
    if (is_big_endian()) {
        for (int16_t& n : gpf.numbers) swap2(&n);
        for (auto& v : gpf.values4) swap4(v);
        for (auto& table : gpf.tables)
            for (uint32_t& e : table) swap4(&e);
    }
    const int channels = gpf.channel_count();
    const long long n = (long long)gpf.width() * gpf.height();
    // The format holds tables for eight channels only.
    if (channels < 0 || channels > GPF_DATA::kTables || gpf.width() < 0 || gpf.height() < 0 ||
        n > kMaxPixels) {
        reader_message("read_gpf(): invalid header (%d channels, %d x %d pixels).\n", channels,
                       gpf.width(), gpf.height());
        fclose(f);
        return -1;
    }
    // Adds up all channels before reading any. Two channels of 1000 x 1000 pixels with codes 1 and
    // 0 need 2,000,000 + 1,000,000 bytes.
    long long needed = 0;
    for (int j = 0; j < channels; ++j)
        needed += n * (two_byte_channel(gpf.channel_codes[j]) ? 2 : 1);
    if (needed > mFileBytesLeft(f)) {
        reader_message("read_gpf(): the file is shorter than its channels.\n");
        fclose(f);
        return -1;
    }
    // Both raw buffers are sized for one channel and reused for each. An empty image still
    // requests one element, because malloc(0) may return null and look like a failure.
    uint16_t* raw2 = static_cast<uint16_t*>(malloc(size_t(n > 0 ? n : 1) * 2));
    unsigned char* raw1 = static_cast<unsigned char*>(malloc(size_t(n > 0 ? n : 1)));
    int result = 0;
    if (!raw2 || !raw1) {
        reader_message("Memory allocation error.\n");
        result = -1;
    }
    // Channels are stored one after another, so the order of reads must follow j. If a later
    // channel fails, those already added stay in the record although the result is -1.
    for (int j = 0; result == 0 && j < channels; ++j) {
        float* values = static_cast<float*>(malloc(size_t(n > 0 ? n : 1) * sizeof(float)));
        if (!values) {
            reader_message("Memory allocation error.\n");
            result = -1;
            break;
        }
        const uint32_t* table = gpf.tables[j];
        if (two_byte_channel(gpf.channel_codes[j])) {
            if (fread(raw2, 2, size_t(n), f) != size_t(n)) result = -1;
            for (long long k = 0; result == 0 && k < n; ++k) {
                uint16_t c = raw2[k];
                if (is_big_endian()) swap2(&c);
                // Counts beyond the table have no calibration.
                values[k] = c < GPF_DATA::kTableSize ? float(table[c] * 0.001) : kMissing;
            }
        } else {
            if (fread(raw1, 1, size_t(n), f) != size_t(n)) result = -1;
            for (long long k = 0; result == 0 && k < n; ++k)
                values[k] = float(table[raw1[k]] * 0.00001);
        }
        if (result != 0) {
            // The array has not been handed to the record yet, so it is freed here.
            free(values);
            break;
        }
        gpf.add_channel_data(values);
    }
    free(raw2);
    free(raw1);
    fclose(f);
    return result;
}
