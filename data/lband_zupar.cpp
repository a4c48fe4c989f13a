/*
 * Reads a ZCZC file: five header lines, then one or two sections of second or minute samples, each
 * ended by a line with "NNNN". The header is read in strict line order, the section line then
 * picks the sample layout, and samples are appended to the matching list. Header numbers must
 * parse, whereas sample values go through str2float() and do not stop the read.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/lband_soundings.h"
#include "data/lband_text.h"
#include "data/micapsLineTokens.h"
#include "data/micapsTextReader.h"
#include "util/mReaderMessage.h"

using lband_text::copy;
using lband_text::line;
using lband_text::number;
using lband_text::numbers;
using lband_text::truncated;

namespace {

typedef std::vector<std::string> Tokens;

// Puts one blank between tokens, so a section mark is found however widely its two words are
// spaced.
std::string joined(const Tokens& t) {
    std::string s;
    for (const std::string& x : t) s += (s.empty() ? "" : " ") + x;
    return s;
}

enum Section { kNone, kSecond, kMinute };

Section section_of(const Tokens& t) {
    std::string s = joined(t);
    if (s.find("ZCZC SECOND") != std::string::npos) return kSecond;
    if (s.find("ZCZC MINUTE") != std::string::npos) return kMinute;
    return kNone;
}

bool read_header(micapsTextReader& in, LBandSoundingsZUPAR& z) {
    Tokens t;
    float v[9];
    if (!line(in, t, 2) || !numbers(t, 1, 1, v)) return false;
    z.l1_value = v[0];
    if (!line(in, t, 4) || !numbers(t, 1, 3, v)) return false;
    copy(z.station_id, sizeof z.station_id, t[0]);
    z.longitude = v[0];
    z.latitude = v[1];
    z.altitude = v[2];
    if (!line(in, t, 10) || !numbers(t, 1, 1, v)) return false;
    copy(z.l3_0, sizeof z.l3_0, t[0]);
    z.l3_1 = v[0];
    copy(z.l3_2, sizeof z.l3_2, t[2]);
    copy(z.l3_3, sizeof z.l3_3, t[3]);
    if (!numbers(t, 4, 6, v)) return false;
    for (int i = 0; i < 6; ++i) z.l3_ints[i] = truncated(v[i]);
    // The tenth value goes through v because it is kept as an integer.
    if (!line(in, t, 10) || !numbers(t, 0, 9, z.l4_values) || !numbers(t, 9, 1, v)) return false;
    z.l4_int = truncated(v[0]);
    if (!line(in, t, 26)) return false;
    char* texts[8] = {z.l5_0, z.observation_time, z.l5_2, z.l5_3, z.l5_4, z.l5_5, z.l5_6, z.l5_7};
    // Must match the array sizes of the fields in the struct, as sizeof on the pointers in texts
    // would not give them.
    const size_t sizes[8] = {15, 15, 15, 15, 3, 3, 6, 8};
    for (int i = 0; i < 8; ++i) copy(texts[i], sizes[i], t[i]);
    if (!numbers(t, 8, 7, z.l5_values)) return false;
    // Sizes per text, at most the 5 bytes of a row; size 3 keeps two characters.
    const size_t tail_sizes[8] = {3, 3, 3, 4, 4, 3, 3, 5};
    for (int i = 0; i < 8; ++i) copy(z.l5_texts[i], tail_sizes[i], t[15 + i]);
    return numbers(t, 23, 3, z.l5_tail);
}

// Sample lines up to the one that holds "NNNN".
bool read_section(micapsTextReader& in, Section kind, LBandSoundingsZUPAR& z) {
    Tokens t;
    // A time and 11 values, or a time and 8 values.
    const size_t need = kind == kSecond ? 12 : 9;
    for (;;) {
        if (!read_line_tokens(in, t)) return false;  // no "NNNN" before the end
        // Tested before the token count, since a line with just "NNNN" is shorter than a sample.
        if (joined(t).find("NNNN") != std::string::npos) return true;
        if (t.size() < need) return false;
        if (kind == kSecond) {
            LBandZuparSecond s;
            copy(s.time, sizeof s.time, t[0]);
            for (int i = 0; i < 11; ++i) s.values[i] = str2float(t[1 + i].c_str());
            z.seconds.push_back(s);
        } else {
            LBandZuparMinute m;
            copy(m.time, sizeof m.time, t[0]);
            float* v[8] = {&m.temperature, &m.pressure, &m.humidity, &m.wind_dir,
                           &m.wind_speed,  &m.height,   &m.extra[0], &m.extra[1]};
            for (int i = 0; i < 8; ++i) *v[i] = str2float(t[1 + i].c_str());
            z.minutes.push_back(m);
        }
    }
}

}  // namespace

bool lband_zupar_file_begins_with_header(const char* path) {
    micapsTextReader in;
    LBandSoundingsZUPAR z;
    Tokens t;
    return lband_text::open_head(path, in) && read_header(in, z) && read_line_tokens(in, t) &&
           section_of(t) != kNone;
}

int read_lbandsoundings_zupar(const char* path, LBandSoundingsZUPAR& z) {
    // Cleared before opening, so a failed call does not leave samples of an earlier file.
    z.seconds.clear();
    z.minutes.clear();
    micapsTextReader in;
    if (!path || in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    if (!read_header(in, z)) {
        reader_message("read_lbandsoundings_zupar(): %s: short header near line %d\n", path,
                       in.line());
        return -1;
    }
    Tokens t;
    Section kind = read_line_tokens(in, t) ? section_of(t) : kNone;
    if (kind == kNone) {
        reader_message(
            "read_lbandsoundings_zupar(): %s: no \"ZCZC SECOND\" or \"ZCZC MINUTE\" section\n",
            path);
        return -1;
    }
    // Reads at most two sections, and two of the same kind go into one list; a following line that
    // is no section line ends the read with success.
    for (int sections = 0; sections < 2; ++sections) {
        if (!read_section(in, kind, z)) {
            reader_message("read_lbandsoundings_zupar(): %s: bad sample near line %d\n", path,
                           in.line());
            return -1;
        }
        if (!read_line_tokens(in, t) || (kind = section_of(t)) == kNone) break;
    }
    return 0;
}
