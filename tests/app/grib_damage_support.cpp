/*
 * Makes GRIB2 test input: gfs_message has the ecCodes command-line tools copy out one field,
 * repack it if asked, and returns the file's bytes. damaged_packing then walks the section lengths
 * of such bytes and alters a copy between section 5's start and section 7's end, leaving earlier
 * sections intact. Random choices come from the caller's generator, so one seed repeats the same
 * damage.
 */
#include "grib_damage_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

const std::string kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned octets_at(const std::string& s, size_t at) {
    unsigned v = 0;
    // The cast stops a byte of 0x80 or more from being sign-extended over the higher octets; 00 00
    // 01 02 gives 258.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | (unsigned char)s[at + i];
    return v;
}

// Where section 5 starts and section 7 ends in a one-field message.
void packing_sections(const std::string& message, size_t& from, size_t& to) {
    from = to = 0;
    // Section 0 is 16 octets with no leading length, so the walk starts after it. A section of 21
    // octets at 16 puts the next at 37.
    for (size_t at = 16; at + 5 < message.size() && message.compare(at, 4, "7777") != 0;) {
        const unsigned size = octets_at(message, at);
        if (message[at + 4] == 5) from = at;
        if (message[at + 4] == 7) to = at + size;
        at += size;
    }
}

}  // namespace

const char* const kGribPackings[7] = {"grid_complex_spatial_differencing",
                                      "grid_complex",
                                      "grid_simple",
                                      "grid_ieee",
                                      "grid_jpeg",
                                      "grid_png",
                                      "grid_ccsds"};

std::string gfs_message(const std::string& packing, const std::string& work) {
    const std::string first = work + "_first.grib2";
    if (std::system(("grib_copy -w count=1 " + kGfs + " " + first + " 2> /dev/null").c_str()) != 0)
        return "";
    if (packing == "grid_complex_spatial_differencing") return read_all(first);
    const std::string repacked = work + "_" + packing + ".grib2";
    if (std::system(
            ("grib_set -r -s packingType=" + packing + " " + first + " " + repacked).c_str()) != 0)
        return "";
    return read_all(repacked);
}

// The message must hold sections 5 and 7, so an empty result of gfs_message must not come here:
// the span would be 0, and the remainder by it undefined.
std::string damaged_packing(const std::string& message, std::mt19937& random) {
    size_t from, to;
    packing_sections(message, from, to);
    std::string d = message;
    const size_t span = to - from;
    const size_t at =
        from + (random() % 3 ? random() % std::min<size_t>(span, 80) : random() % span);
    // Cut short near the end, so a replacement never runs past section 7: 2 bytes before `to`, the
    // word is 2 bytes.
    const size_t word = std::min<size_t>(4, to - at);
    switch (random() % 6) {
        case 0: d[at] = char(random()); break;
        case 1: d.replace(at, word, "\x7f\xff\xff\xff", word); break;
        case 2: d.replace(at, word, std::string(word, '\0')); break;
        case 3: d[at] = char(0xff); break;
        case 4: d[at] = char(d[at] ^ (1 << (random() % 8))); break;
        default: d[at] = 0; break;
    }
    return d;
}
