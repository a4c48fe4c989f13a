#include "data/netcdfClassicExtent.h"

#include <cstdint>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

const uint32_t kDimension = 0x0A, kVariable = 0x0B, kAttribute = 0x0C;

// A big-endian reader of the header that fails once it runs past the bytes it holds.
class Header {
  public:
    Header(std::vector<unsigned char> bytes, int version)
        : bytes_(std::move(bytes)), wide_(version == 5) {}
    bool ok() const { return ok_; }
    uint64_t word(int width) {
        if (pos_ + width > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | bytes_[pos_++];
        return v;
    }
    uint64_t count() { return word(wide_ ? 8 : 4); }
    void skip(uint64_t n) {
        n = (n + 3) / 4 * 4;  // values are padded to four bytes
        if (n > bytes_.size() - pos_) ok_ = false;
        else pos_ += size_t(n);
    }
    void skip_name() { skip(count()); }
    // Attribute lists: ABSENT (two zero words) or the tag and the attributes.
    void skip_attributes() {
        const uint32_t tag = uint32_t(word(4));
        const uint64_t n = count();
        if (tag != kAttribute && (tag != 0 || n != 0)) ok_ = false;
        for (uint64_t i = 0; ok_ && i < n; ++i) {
            skip_name();
            const int size = type_size(int(word(4)));
            const uint64_t values = count();
            if (size == 0 || values > bytes_.size()) ok_ = false;
            else skip(values * uint64_t(size));
        }
    }
    static int type_size(int type) {
        static const int sizes[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
        return type > 0 && type < 12 ? sizes[type] : 0;
    }
    bool wide() const { return wide_; }

  private:
    std::vector<unsigned char> bytes_;
    size_t pos_ = 4;
    bool wide_;
    bool ok_ = true;
};

// Octets of one value of each type, 0 for none.
uint64_t value_size(int type) { return uint64_t(Header::type_size(type)); }

// Values of one record (record variables) or of the whole variable, as the library counts
// them; saturates rather than overflows.
uint64_t value_count(const NetcdfClassicVariable& v) {
    uint64_t n = 1;
    for (size_t d = v.record ? 1 : 0; d < v.shape.size(); ++d) {
        if (v.shape[d] && n > UINT64_MAX / 16 / v.shape[d]) return UINT64_MAX / 16;
        n *= v.shape[d];
    }
    return n;
}

// The octets between two records: the record variables' sizes, each padded to four octets,
// except that a single record variable is not padded.
uint64_t record_size(const std::vector<NetcdfClassicVariable>& variables) {
    uint64_t sum = 0, first = 0;
    const NetcdfClassicVariable* first_record = nullptr;
    for (const NetcdfClassicVariable& v : variables) {
        if (!v.record) continue;
        const uint64_t padded = (value_count(v) * value_size(v.type) + 3) / 4 * 4;
        if (!first_record) first_record = &v, first = padded;
        sum += padded;
    }
    if (first_record && sum == first)
        return value_count(*first_record) * value_size(first_record->type);
    return sum;
}

}  // namespace

bool netcdf_classic_layout(const char* path, NetcdfClassicLayout& layout) {
    layout = NetcdfClassicLayout();
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    // The header lies before the first variable's values: its first megabyte is enough for
    // any header this program meets; a longer one is not walked.
    std::vector<unsigned char> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    if (bytes.size() < 8 || bytes[0] != 'C' || bytes[1] != 'D' || bytes[2] != 'F') return false;
    const int version = bytes[3];
    if (version != 1 && version != 2 && version != 5) return false;
    Header h(bytes, version);
    layout.records = h.count();
    layout.streaming = !h.wide() && layout.records == 0xFFFFFFFFu;
    std::vector<uint64_t> lengths;
    uint32_t tag = uint32_t(h.word(4));
    uint64_t n = h.count();
    if (tag != kDimension && (tag != 0 || n != 0)) return false;
    for (uint64_t i = 0; h.ok() && i < n && i < bytes.size(); ++i) {
        h.skip_name();
        lengths.push_back(h.count());  // 0: the record dimension
    }
    h.skip_attributes();
    tag = uint32_t(h.word(4));
    n = h.count();
    if (!h.ok() || (tag != kVariable && (tag != 0 || n != 0))) return false;
    for (uint64_t i = 0; h.ok() && i < n && i < bytes.size(); ++i) {
        NetcdfClassicVariable v;
        h.skip_name();
        const uint64_t dims = h.count();
        for (uint64_t d = 0; h.ok() && d < dims && d < bytes.size(); ++d) {
            const uint64_t id = h.count();
            if (id >= lengths.size()) return false;
            v.record = v.record || (d == 0 && lengths[size_t(id)] == 0);
            v.shape.push_back(lengths[size_t(id)]);
        }
        h.skip_attributes();
        v.type = int(h.word(4));
        v.header_size = h.count();
        v.begin = h.word(version == 1 ? 4 : 8);
        layout.variables.push_back(v);
    }
    if (!h.ok()) return false;
    layout.record_size = record_size(layout.variables);
    return true;
}

long long NetcdfClassicLayout::data_end() const {
    long long end = 0;
    uint64_t first_record = UINT64_MAX;
    for (const NetcdfClassicVariable& v : variables) {
        if (v.record) {
            if (v.begin < first_record) first_record = v.begin;
        } else if ((long long)(v.begin + v.header_size) > end) {
            end = (long long)(v.begin + v.header_size);
        }
    }
    // Records follow each other at the library's step (a single record variable unpadded).
    if (first_record != UINT64_MAX && !streaming && records > 0) {
        const long double last = (long double)first_record + (long double)records * record_size;
        if (last > (long double)end) end = last > 9e18L ? (long long)9e18 : (long long)last;
    }
    return end;
}

long long netcdf_classic_data_end(const char* path) {
    NetcdfClassicLayout layout;
    return netcdf_classic_layout(path, layout) ? layout.data_end() : -1;
}
