// The packing check before ecCodes reads values: every message of the real GRIB2 files at hand
// passes it (the damaged ones are in the window tests of damaged GRIB packings).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "data/gribPacking.h"

namespace {

// A file that cannot be opened gives an empty string, so it adds no messages and does not fail the
// test.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The caller must make sure that n bytes exist from at on. Bytes 00 00 04 a4 give 1188; without
// the unsigned cast, a4 could sign-extend and set the high bits.
uint64_t big_endian(const std::string& s, size_t at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | (unsigned char)s[at + size_t(i)];
    return v;
}

}  // namespace

TEST(GribPacking, EveryRealMessagePassesTheCheck) {
    const std::string python = "/usr/share/doc/python-grib-doc/examples/";
    const std::string ncarg = "/usr/share/ncarg/data/grb/";
    int messages = 0;
    for (const std::string& path :
         {python + "gfs.t12z.pgrbf120.2p5deg.grib2", python + "rap.wrfnat.grib2",
          python + "reduced_latlon_surface.grib2", python + "safrica.grib2", python + "ds.maxt.bin",
          python + "ds.waveh.bin", python + "dspr.temp.bin",
          ncarg + "MET9_IR108_cosmode_0909210000.grb2", ncarg + "fh.0012_tl.press_gr.awp211.grb2",
          ncarg + "wafsgfs_L_t06z_intdsk60.grib2"}) {
        const std::string bytes = read_all(path);
        for (size_t at = bytes.find("GRIB"); at != std::string::npos && at + 16 <= bytes.size();
             at = bytes.find("GRIB", at + 4)) {
            const uint64_t length = big_endian(bytes, at + 8, 8);
            // Other editions and lengths running past the file are passed over; the subtraction
            // cannot wrap, since the loop condition keeps at inside the file.
            if (bytes[at + 7] != 2 || length > bytes.size() - at) continue;
            ++messages;
            EXPECT_EQ(grib2_packing_fault(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                                          length),
                      "")
                << path << " at byte " << at;
            // With the 4 added by the loop's step the search resumes right after this message, so
            // the letters GRIB inside packed data do not count as a start.
            at += length - 4;
        }
    }
    if (messages == 0) GTEST_SKIP() << "python-grib-doc and libncarg-data are not installed";
    EXPECT_GT(messages, 600);
}
