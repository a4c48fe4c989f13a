#include "data/gribSections.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <grib_api.h>
#include <unistd.h>

namespace {

struct File {
    FILE* f;
    long long size = 0;
    explicit File(const char* path) : f(path ? std::fopen(path, "rb") : nullptr) {
        if (f && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
        if (f) std::fseek(f, 0, SEEK_SET);
    }
    ~File() {
        if (f) std::fclose(f);
    }
    bool read_at(long long at, unsigned char* out, size_t n) const {
        return at >= 0 && at + (long long)n <= size && std::fseek(f, long(at), SEEK_SET) == 0 &&
               std::fread(out, 1, n, f) == n;
    }
};

unsigned long long big_endian(const unsigned char* p, int n) {
    unsigned long long v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Zeros after a message that no GRIB file holds: the unwritten rest of an unfinished download.
const long long kMostZeros = 1 << 20;

// Zero bytes at the end of the n bytes at p.
size_t trailing_zeros(const unsigned char* p, size_t n) {
    size_t k = 0;
    while (k < n && p[n - 1 - k] == 0) ++k;
    return k;
}

// The offset of the next "GRIB" at or after `from`, or -1 when none comes before the end or
// before a megabyte of zeros. ecCodes skips what lies between messages.
long long next_message(const File& file, long long from) {
    unsigned char chunk[65536];
    long long zeros = 0;
    for (long long at = from; at + 4 <= file.size;) {
        size_t n = size_t(std::min<long long>(sizeof chunk, file.size - at));
        if (!file.read_at(at, chunk, n)) return -1;
        const unsigned char* end = chunk + n;
        for (const unsigned char* p = chunk;
             (p = static_cast<const unsigned char*>(std::memchr(p, 'G', size_t(end - p)))); ++p)
            if (end - p >= 4 && std::memcmp(p, "GRIB", 4) == 0) return at + (p - chunk);
        const size_t tail = trailing_zeros(chunk, n);
        zeros = tail == n ? zeros + (long long)n : (long long)tail;
        if (zeros >= kMostZeros || n < 4) return -1;
        at += (long long)n - 3;
    }
    return -1;
}

// Whether section `next` may follow section `last` (0 before section 1, 8 for the end).
bool grib2_follows(int last, int next) {
    switch (last) {
        case 0: return next == 1;
        case 1: return next == 2 || next == 3;
        case 7: return next == 2 || next == 3 || next == 4 || next == 8;
        default: return last >= 2 && last <= 6 && next == last + 1;
    }
}

// Whether ecCodes has a definition of template `section`.`number`: it keeps memory it never frees
// for a message naming one it has not, so such a message is not handed to it.
bool ecc_knows_template(int section, unsigned number) {
    const char* path = grib_definition_path(nullptr);
    const std::string name =
        "/grib2/template." + std::to_string(section) + "." + std::to_string(number) + ".def";
    for (const char* from = path; from && *from;) {
        const char* colon = std::strchr(from, ':');
        const std::string dir = colon ? std::string(from, colon) : std::string(from);
        if (!dir.empty() && access((dir + name).c_str(), R_OK) == 0) return true;
        from = colon ? colon + 1 : nullptr;
    }
    return !path;  // no definitions found at all: ecCodes says so itself
}

// The template a section names and the octet its number starts at (1-based), or 0.
int template_octet(int section) {
    switch (section) {
        case 3: return 13;
        case 4: return 8;
        case 5: return 10;
        default: return 0;
    }
}

// "" when the templates named in the section at `at` are ones ecCodes reads, else the cause.
// Local grid templates (32768 and above) live under the centre's own definitions: left to it.
std::string template_fault(const File& file, long long at, unsigned long long size, int section) {
    const int octet = template_octet(section);
    unsigned char number[2];
    if (octet == 0 || size < unsigned(octet + 1) || !file.read_at(at + octet - 1, number, 2))
        return std::string();
    const unsigned n = unsigned(big_endian(number, 2));
    if ((section == 3 && n >= 32768) || ecc_knows_template(section, n)) {
        if (section != 5 || ecc_knows_template(7, n)) return std::string();
        return "packs its values by template 7." + std::to_string(n) +
               ", which ecCodes cannot read";
    }
    static const char* what[] = {"", "", "", "grid", "product", "packing"};
    return std::string("names ") + what[section] + " template " + std::to_string(section) + "." +
           std::to_string(n) + ", which ecCodes cannot read";
}

// "" when the edition-2 message at `at` of `length` bytes is sound, else the cause. A sound
// message naming a template ecCodes cannot read gets the first such one in `unreadable`.
std::string grib2_fault(const File& file, long long at, unsigned long long length,
                        std::string& unreadable) {
    if (length < 16 + 4) return "is shorter than its own header";
    int last = 0;
    unsigned long long p = 16;
    unsigned char head[5];
    while (p + 4 < length) {
        if (!file.read_at(at + (long long)p, head, 5)) return "is cut short";
        const unsigned long long size = big_endian(head, 4);
        const int number = head[4];
        if (number < 1 || number > 7 || !grib2_follows(last, number))
            return "has a section " + std::to_string(number) + " out of order";
        if (size < 5 || size > length - 4 - p)
            return "has a section " + std::to_string(number) + " that runs past its end";
        if (unreadable.empty()) unreadable = template_fault(file, at + (long long)p, size, number);
        p += size;
        last = number;
    }
    unsigned char tail[4];
    if (p != length - 4 || !grib2_follows(last, 8) || !file.read_at(at + (long long)p, tail, 4) ||
        std::memcmp(tail, "7777", 4) != 0)
        return "does not end in 7777 after its sections";
    return std::string();
}

// The offset in the edition-1 message at `at` of its data section: past the product section
// and the grid and bitmap sections its flags name; 0 when the file ends first.
unsigned long long grib1_data_section(const File& file, long long at) {
    unsigned char pds[8], head[3];
    if (!file.read_at(at + 8, pds, 8)) return 0;
    unsigned long long p = 8 + big_endian(pds, 3);
    for (int flag : {0x80, 0x40}) {
        if (!(pds[7] & flag)) continue;
        if (!file.read_at(at + (long long)p, head, 3)) return 0;
        p += big_endian(head, 3);
    }
    return p;
}

// Whether the edition-1 message at `at`, whose length octets hold `stored`, is of ECMWF's large
// form (as ecCodes reads it): the top bit set and a data section length below 120, which is
// then the padding; the length counts in units of 120. A message of 8 to 16 MB sets the top
// bit of its plain length and has a data section of millions of octets.
bool grib1_large(const File& file, long long at, unsigned long long stored,
                 unsigned long long& length) {
    if (!(stored & 0x800000)) return false;
    unsigned char head[3];
    const unsigned long long data = grib1_data_section(file, at);
    if (data == 0 || !file.read_at(at + (long long)data, head, 3)) return false;
    const unsigned long long padding = big_endian(head, 3);
    if (padding >= 120) return false;
    const unsigned long long units = (stored & 0x7fffff) * 120;
    length = units < padding ? 0 : units - padding + 4;
    return true;
}

// "" when the edition-1 message is sound. Of the large form, the data section's length is what
// its message leaves it.
std::string grib1_fault(const File& file, long long at, unsigned long long length, bool large) {
    if (length < 8 + 28 + 11 + 4) return "is shorter than its sections";
    unsigned char pds[8], tail[4];
    if (!file.read_at(at + 8, pds, 8)) return "is cut short";
    unsigned long long p = 8 + big_endian(pds, 3);
    if (big_endian(pds, 3) < 28 || p > length - 4)
        return "has a product section that runs past its end";
    unsigned char head[3];
    for (int flag : {0x80, 0x40}) {
        if (!(pds[7] & flag)) continue;
        if (!file.read_at(at + (long long)p, head, 3)) return "is cut short";
        const unsigned long long size = big_endian(head, 3);
        if (size < 6 || size > length - 4 - p)
            return "has a grid or bitmap section that runs past its end";
        p += size;
    }
    if (!file.read_at(at + (long long)p, head, 3)) return "is cut short";
    const unsigned long long data = large ? length - 4 - p : big_endian(head, 3);
    if (data < 11 || data > length - 4 - p) return "has a data section that runs past its end";
    if (!file.read_at(at + (long long)length - 4, tail, 4) || std::memcmp(tail, "7777", 4) != 0)
        return "does not end in 7777";
    return std::string();
}

}  // namespace

bool grib_file_has_message(const char* path) {
    File file(path);
    return file.f && next_message(file, 0) >= 0;
}

bool grib_sections_sound(const char* path, std::string& reason) {
    long long end = 0;
    return grib_sections_sound(path, reason, end);
}

bool grib_sections_sound(const char* path, std::string& reason, long long& end) {
    File file(path);
    end = 0;
    if (!file.f) {
        reason = std::string("cannot open ") + (path ? path : "(null)");
        return false;
    }
    long long at = 0;
    for (int number = 1;; ++number) {
        at = next_message(file, at);
        if (at < 0) return true;
        unsigned char head[16];
        std::string fault, unreadable;
        unsigned long long length = 0;
        if (!file.read_at(at, head, 8)) {
            fault = "is cut short";
        } else if (head[7] == 2) {
            if (!file.read_at(at, head, 16)) fault = "is cut short";
            else length = big_endian(head + 8, 8);
        } else if (head[7] == 1) {
            length = big_endian(head + 4, 3);
        } else {
            fault = "is of GRIB edition " + std::to_string(head[7]);
        }
        const bool large = fault.empty() && head[7] == 1 && grib1_large(file, at, length, length);
        if (fault.empty() && length > (unsigned long long)(file.size - at))
            fault = "is cut short (" + std::to_string(length) + " bytes declared, " +
                    std::to_string(file.size - at) + " left)";
        if (fault.empty())
            fault = head[7] == 2 ? grib2_fault(file, at, length, unreadable)
                                 : grib1_fault(file, at, length, large);
        if (!fault.empty() || !unreadable.empty()) {
            reason = std::string(fault.empty() ? "" : "damaged GRIB file: ") + "message " +
                     std::to_string(number) + " at byte " + std::to_string(at) + " " +
                     (fault.empty() ? unreadable : fault);
            return false;
        }
        at += (long long)length;
        end = at;
    }
}
