#include "data/hdf4Structure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "data/hdf4_data.h"
#include "util/mReaderMessage.h"

namespace {

const unsigned kTagNull = 1;
const unsigned kTagNumberType = 106;
const unsigned kTagVdataHeader = 1962;
const unsigned kTagVgroup = 1965;
// Tags of special elements carry this bit; their records begin with the kind of special element.
const unsigned kTagSpecialBit = 0x4000;
const unsigned kSpecialChunked = 5;
// Headers of this version may carry an attribute list, announced by bit 0 of their flags.
const unsigned kVersionWithAttributes = 4;
const long long kDescriptorBytes = 12;

class File {
  public:
    explicit File(const char* path) : fd_(path ? open(path, O_RDONLY) : -1) {
        struct stat st;
        if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
    }
    ~File() {
        if (fd_ >= 0) close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    long long size() const { return size_; }
    bool read_at(long long at, unsigned char* out, long long n) const {
        if (at < 0 || n < 0 || n > size_ - at) return false;
        while (n > 0) {
            ssize_t got = pread(fd_, out, size_t(n), off_t(at));
            if (got <= 0) return false;
            out += got;
            at += got;
            n -= got;
        }
        return true;
    }

  private:
    int fd_;
    long long size_ = 0;
};

unsigned long long big_endian(const unsigned char* p, int n) {
    unsigned long long v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// One header record read field by field from its start; no read leaves the record.
class Record {
  public:
    Record(const File& file, long long at, long long length)
        : file_(file), at_(at), length_(length) {}

    bool u16(unsigned& v) { return number(2, v); }
    bool u32(unsigned& v) { return number(4, v); }
    bool skip(unsigned long long n) {
        if (n > (unsigned long long)(length_ - pos_)) return false;
        pos_ += (long long)n;
        return true;
    }
    // A 16-bit length and that many bytes (a name or a class).
    bool counted_text() {
        unsigned n = 0;
        return u16(n) && skip(n);
    }
    // The version the library takes from the record's last five bytes (version, more, pad).
    unsigned version() const {
        unsigned char b[2];
        if (length_ < 5 || !file_.read_at(at_ + length_ - 5, b, 2)) return 0;
        return unsigned(big_endian(b, 2));
    }

  private:
    bool number(int bytes, unsigned& v) {
        unsigned char b[4];
        if (length_ - pos_ < bytes || !file_.read_at(at_ + pos_, b, bytes)) return false;
        v = unsigned(big_endian(b, bytes));
        pos_ += bytes;
        return true;
    }

    const File& file_;
    long long at_, length_, pos_ = 0;
};

// The flags and attribute list that follow a header of the attribute-carrying version, each
// attribute `bytes_each` long.
bool attributes_fit(Record& r, unsigned bytes_each) {
    if (r.version() != kVersionWithAttributes) return true;
    unsigned flags = 0, count = 0;
    if (!r.u32(flags)) return false;
    if ((flags & 1) == 0) return true;
    return r.u32(count) && r.skip((unsigned long long)count * bytes_each);
}

// Element count, tags and refs, name, class, extension tag and ref, then the attributes.
bool vgroup_fits(Record r) {
    unsigned elements = 0;
    return r.u16(elements) && r.skip(4ull * elements) && r.counted_text() && r.counted_text() &&
           r.skip(4) && attributes_fit(r, 4);
}

// Bytes of one value of a number type in the file, without its native and little-endian bits;
// 0 for a type the check does not size.
unsigned number_type_size(unsigned type) { return unsigned(hdf4_type_size(int32_t(type & 0xfff))); }

enum class VdataFault { none, runs_past, fields_past_record };

// Interlace, record count, record size, field count; the fields' types, sizes, offsets and
// orders; their names; name, class, extension tag and ref; a version and two more bytes, then
// the attributes.
// The library converts order x type size bytes of each field out of a record of the stated size.
VdataFault vdata_fault(Record r) {
    unsigned interlace = 0, records = 0, record_size = 0, fields = 0;
    if (!r.u16(interlace) || !r.u32(records) || !r.u16(record_size) || !r.u16(fields))
        return VdataFault::runs_past;
    std::vector<unsigned> types(fields), orders(fields);
    for (unsigned& t : types)
        if (!r.u16(t)) return VdataFault::runs_past;
    if (!r.skip(4ull * fields)) return VdataFault::runs_past;
    unsigned long long field_bytes = 0;
    for (unsigned i = 0; i < fields; ++i) {
        if (!r.u16(orders[i])) return VdataFault::runs_past;
        field_bytes += (unsigned long long)orders[i] * number_type_size(types[i]);
    }
    for (unsigned i = 0; i < fields; ++i)
        if (!r.counted_text()) return VdataFault::runs_past;
    if (!r.counted_text() || !r.counted_text() || !r.skip(4)) return VdataFault::runs_past;
    // The library reads a 16-bit version right after the extension.
    if (!r.skip(2)) return VdataFault::runs_past;
    if (r.version() == kVersionWithAttributes && (!r.skip(2) || !attributes_fit(r, 8)))
        return VdataFault::runs_past;
    if (fields > 0 && (record_size == 0 || field_bytes > record_size))
        return VdataFault::fields_past_record;
    return VdataFault::none;
}

enum class ChunkFault { none, runs_past, zero_length, past_chunk_size };

// Kind, header length, version, flags, total length, chunk size (values), value size, chunk
// table tag and ref, own tag and ref, rank; then flags, length and chunk length of each
// dimension. The library divides by each length and copies a chunk of all chunk lengths'
// product into a buffer of the chunk size.
ChunkFault chunk_fault(Record r) {
    unsigned kind = 0, chunk_size = 0, rank = 0;
    if (!r.u16(kind) || kind != kSpecialChunked) return ChunkFault::none;
    if (!r.skip(13) || !r.u32(chunk_size) || !r.skip(12) || !r.u32(rank))
        return ChunkFault::runs_past;
    if (rank == 0) return ChunkFault::zero_length;
    unsigned long long values = 1;
    for (unsigned i = 0; i < rank; ++i) {
        unsigned length = 0, chunk = 0;
        if (!r.skip(4) || !r.u32(length) || !r.u32(chunk)) return ChunkFault::runs_past;
        if (length == 0 || chunk == 0) return ChunkFault::zero_length;
        values = std::min(values * chunk, 1ull << 40);
    }
    return values > chunk_size ? ChunkFault::past_chunk_size : ChunkFault::none;
}

struct Descriptor {
    unsigned tag, ref;
    long long offset, length;
};

std::string named(const char* what, const Descriptor& d) {
    return std::string(what) + " (ref " + std::to_string(d.ref) + ")";
}

std::string element(const Descriptor& d) {
    return "element (tag " + std::to_string(d.tag) + ", ref " + std::to_string(d.ref) + ")";
}

// Walks the chain of descriptor blocks; "" and the descriptors when it holds together.
std::string read_descriptors(const File& file, std::vector<Descriptor>& out) {
    std::set<long long> seen;
    for (long long at = 4; at != 0;) {
        if (!seen.insert(at).second) return "its descriptor blocks form a loop";
        unsigned char head[6];
        if (!file.read_at(at, head, 6)) return "a descriptor block lies outside the file";
        const long long count = int16_t(big_endian(head, 2));
        const long long next = int32_t(big_endian(head + 2, 4));
        std::vector<unsigned char> block(size_t(count > 0 ? count : 0) * kDescriptorBytes);
        if (count < 0 || next < 0 || !file.read_at(at + 6, block.data(), (long long)block.size()))
            return "a descriptor block lies outside the file";
        for (long long i = 0; i < count; ++i) {
            const unsigned char* p = block.data() + i * kDescriptorBytes;
            Descriptor d{unsigned(big_endian(p, 2)), unsigned(big_endian(p + 2, 2)),
                         int32_t(big_endian(p + 4, 4)), int32_t(big_endian(p + 8, 4))};
            if (d.tag == kTagNull) continue;
            if (d.offset == -1 && d.length == -1) continue;  // an element without data yet
            if (d.offset < 0 || d.length < 0 || d.length > file.size() - d.offset)
                return element(d) + " lies outside the file";
            out.push_back(d);
        }
        at = next;
    }
    return std::string();
}

std::string special_fault(const File& file, const Descriptor& d) {
    switch (chunk_fault(Record(file, d.offset, d.length))) {
        case ChunkFault::runs_past:
            return "the chunk header of " + element(d) + " runs past its record";
        case ChunkFault::zero_length:
            return "the chunk header of " + element(d) + " gives a rank or a length of 0";
        case ChunkFault::past_chunk_size:
            return "the chunks of " + element(d) + " hold more values than its chunk size";
        case ChunkFault::none: break;
    }
    return std::string();
}

// A number-type record: version, type, width, class. SDstart fails on a type it cannot read and
// frees that record's memory again at the next SDstart of the process.
std::string number_type_fault(const File& file, const Descriptor& d) {
    unsigned char head[2];
    if (d.length < 2 || !file.read_at(d.offset, head, 2) || number_type_size(head[1]) > 0)
        return std::string();
    return element(d) + " gives the unknown number type " + std::to_string(head[1]);
}

std::string header_fault(const File& file, const Descriptor& d) {
    if (d.tag & kTagSpecialBit) return special_fault(file, d);
    if (d.tag == kTagNumberType) return number_type_fault(file, d);
    Record record(file, d.offset, d.length);
    if (d.tag == kTagVgroup && !vgroup_fits(record))
        return "the header of " + named("vgroup", d) + " runs past its record";
    if (d.tag != kTagVdataHeader) return std::string();
    switch (vdata_fault(record)) {
        case VdataFault::runs_past:
            return "the header of " + named("vdata", d) + " runs past its record";
        case VdataFault::fields_past_record:
            return "the fields of " + named("vdata", d) + " do not fit its record size";
        case VdataFault::none: break;
    }
    return std::string();
}

}  // namespace

bool hdf4_structure_sound(const char* path, std::string& reason) {
    File file(path);
    static const unsigned char magic[4] = {0x0e, 0x03, 0x13, 0x01};
    unsigned char head[4];
    reason.clear();
    if (!file.read_at(0, head, 4) || std::memcmp(head, magic, 4) != 0) return true;
    std::vector<Descriptor> descriptors;
    reason = read_descriptors(file, descriptors);
    for (size_t i = 0; reason.empty() && i < descriptors.size(); ++i)
        reason = header_fault(file, descriptors[i]);
    return reason.empty();
}

bool check_hdf4_structure(const char* path) {
    std::string reason;
    if (hdf4_structure_sound(path, reason)) return true;
    reader_message("read_hdf4(): %s: damaged HDF4 file: %s\n", path, reason.c_str());
    return false;
}
