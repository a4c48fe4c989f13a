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

}  // namespace

long long netcdf_classic_data_end(const char* path) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return -1;
    // The header lies before the first variable's values: its first megabyte is enough for
    // any header this program meets; a longer one is not walked.
    std::vector<unsigned char> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    if (bytes.size() < 8 || bytes[0] != 'C' || bytes[1] != 'D' || bytes[2] != 'F') return -1;
    const int version = bytes[3];
    if (version != 1 && version != 2 && version != 5) return -1;
    Header h(bytes, version);
    const uint64_t records = h.count();
    const bool streaming = !h.wide() && records == 0xFFFFFFFFu;
    std::vector<uint64_t> lengths;
    uint32_t tag = uint32_t(h.word(4));
    uint64_t n = h.count();
    if (tag != kDimension && (tag != 0 || n != 0)) return -1;
    for (uint64_t i = 0; h.ok() && i < n && i < bytes.size(); ++i) {
        h.skip_name();
        lengths.push_back(h.count());  // 0: the record dimension
    }
    h.skip_attributes();
    tag = uint32_t(h.word(4));
    n = h.count();
    if (!h.ok() || (tag != kVariable && (tag != 0 || n != 0))) return -1;
    long long end = 0;
    uint64_t record_size = 0, first_record = UINT64_MAX;
    for (uint64_t i = 0; h.ok() && i < n && i < bytes.size(); ++i) {
        h.skip_name();
        const uint64_t dims = h.count();
        bool record = false;
        for (uint64_t d = 0; h.ok() && d < dims && d < bytes.size(); ++d) {
            const uint64_t id = h.count();
            if (id >= lengths.size()) return -1;
            record = record || (d == 0 && lengths[size_t(id)] == 0);
        }
        h.skip_attributes();
        h.word(4);  // type
        const uint64_t size = h.count();
        const uint64_t begin = h.word(version == 1 ? 4 : 8);
        if (!h.ok()) return -1;
        if (record) {
            record_size += size;
            if (begin < first_record) first_record = begin;
        } else if ((long long)(begin + size) > end) {
            end = (long long)(begin + size);
        }
    }
    if (!h.ok()) return -1;
    if (first_record != UINT64_MAX && !streaming && records > 0) {
        const long double last = (long double)first_record + (long double)records * record_size;
        if (last > (long double)end) end = last > 9e18L ? (long long)9e18 : (long long)last;
    }
    return end;
}
