/*
 * Reads and writes colour tables in one binary and three text layouts, with colours held as
 * 0xRRGGBB. The colour readers fill a grey ramp before opening the file and then overwrite entries
 * as records arrive, so a failure halfway leaves the colours read so far on top of the ramp. Small
 * helpers fetch one integer, line or token at a time, and a record is stored only once all its
 * parts are in. The file handle is closed by a scope object on each return.
 */
#include "util/mPaletteFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "util/mLittleEndian.h"

namespace {

const char kMagic[5] = {'M', 'a', 'r', 'c', 'h'};
// Serves twice: as the value stored after the magic and as the number of integers that follow the
// description.
const int kReservedInts = 15;
const int kDescriptionLength = 11;

unsigned int clampByte(long v) { return v < 0 ? 0u : (v > 255 ? 255u : static_cast<unsigned>(v)); }

// Red goes to bits 16..23, green to 8..15 and blue to 0..7, each limited first so that it cannot
// spill into its neighbour: (300, -5, 16) gives 0xFF0010.
unsigned int packRgb(long r, long g, long b) {
    return clampByte(r) << 16 | clampByte(g) << 8 | clampByte(b);
}

// Entries past 255 stay at the end of the ramp, because packRgb clamps: index 300 is white, or
// black when inverted (255 - 300 = -45 becomes 0).
void fillGreyRamp(unsigned int* colors, int count, bool inverted) {
    for (int i = 0; i < count; ++i) {
        long level = inverted ? 255 - i : i;
        colors[i] = packRgb(level, level, level);
    }
}

// Closes the file on every way out.
struct File {
    FILE* f;
    explicit File(const char* path, const char* mode)
        : f(path ? std::fopen(path, mode) : nullptr) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

bool readInt32(FILE* f, int32_t* value) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *value = mGetInt32LE(b);
    return true;
}

bool writeInt32(FILE* f, int32_t value) {
    unsigned char b[4];
    mPutInt32LE(b, value);
    return std::fwrite(b, 1, 4, f) == 4;
}

// One text line without its CR/LF; false at the end of the file.
bool readLine(FILE* f, std::string* line) {
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line->push_back(static_cast<char>(c));
    }
    while (!line->empty() && (line->back() == '\r')) line->pop_back();
    return any;
}

// A '#' counts as a comment only when nothing but white space precedes it, so a colour line with a
// trailing remark is still read.
bool isBlankOrComment(const std::string& line) {
    for (char c : line) {
        if (c == '#') return true;
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Next whitespace-separated token as an integer; false at the end or on a
// token that is not an integer.
bool readIntToken(FILE* f, long* value, bool* atEnd) {
    // The width 63 in the format leaves room for the terminator; both must change together.
    char token[64];
    *atEnd = false;
    // atEnd lets the caller tell a file that has run out from a token that is no number; both
    // return false.
    if (std::fscanf(f, "%63s", token) != 1) {
        *atEnd = true;
        return false;
    }
    char* end = nullptr;
    *value = std::strtol(token, &end, 10);
    // The whole token must be consumed, so "12x" is refused instead of being read as 12.
    return end != token && *end == '\0';
}

}  // namespace

int read_palette_bin_file(const char* path, unsigned int* colors, int count) {
    if (!colors || count < 0) return -1;
    fillGreyRamp(colors, count, false);
    File file(path, "rb");
    if (!file.f) {
        std::fprintf(stderr, "Could not open file %s\n", path ? path : "(null)");
        return -1;
    }
    char magic[5];
    int32_t reserved = 0;
    // The 5 magic bytes and the integer are read, then 11 + 4 * 15 = 71 bytes are skipped, which
    // puts the first record at offset 80.
    if (std::fread(magic, 1, 5, file.f) != 5 || std::memcmp(magic, kMagic, 5) != 0 ||
        !readInt32(file.f, &reserved) || reserved != kReservedInts ||
        std::fseek(file.f, kDescriptionLength + 4 * kReservedInts, SEEK_CUR) != 0) {
        std::fprintf(stderr, "Invalid palette data.\n");
        return -1;
    }
    for (;;) {
        int32_t rec[4];
        int got = 0;
        while (got < 4 && readInt32(file.f, &rec[got])) ++got;
        // Running out before the first integer of a record is the normal end of the file; running
        // out inside a record is an error.
        if (got == 0) break;
        if (got < 4) {
            std::fprintf(stderr, "Invalid palette data.\n");
            return -1;
        }
        // Records carry their own 1-based index, so they may come in any order and a later
        // duplicate wins. An index outside 1..count is skipped. The file order is blue, green,
        // red, hence the reversed arguments.
        if (rec[0] >= 1 && rec[0] <= count) colors[rec[0] - 1] = packRgb(rec[3], rec[2], rec[1]);
    }
    return 0;
}

// A null colors pointer writes just the header, and a null description gives 11 spaces. The
// description is stored without a terminator.
int write_one_palette_bin(const char* path, const char* description, const unsigned int* colors,
                          int count) {
    File file(path, "wb");
    if (!file.f) {
        std::fprintf(stderr, "Could not open file %s\n", path ? path : "(null)");
        return -1;
    }
    char text[kDescriptionLength];
    std::memset(text, ' ', sizeof text);
    if (description)
        std::memcpy(text, description, std::min<size_t>(std::strlen(description), sizeof text));
    // ok carries through the two loops below, so nothing more is written after the first failure.
    bool ok = std::fwrite(kMagic, 1, 5, file.f) == 5 && writeInt32(file.f, kReservedInts) &&
              std::fwrite(text, 1, sizeof text, file.f) == sizeof text;
    for (int i = 0; ok && i < kReservedInts; ++i) ok = writeInt32(file.f, 0);
    for (int i = 0; ok && colors && i < count; ++i) {
        unsigned int c = colors[i];
        // The colour 0x112233 at i = 0 is written as 1, 51, 34, 17: index, blue, green, red.
        ok = writeInt32(file.f, i + 1) && writeInt32(file.f, c & 0xFF) &&
             writeInt32(file.f, (c >> 8) & 0xFF) && writeInt32(file.f, (c >> 16) & 0xFF);
    }
    if (!ok) {
        std::fprintf(stderr, "write_one_palette_bin(): could not write %s\n", path);
        return -1;
    }
    return 0;
}

int read_ncl_colormap_file(const char* path, unsigned int* colors, int count) {
    if (!colors || count < 0) return -1;
    fillGreyRamp(colors, count, true);
    File file(path, "rb");
    if (!file.f) return -1;
    std::string line;
    readLine(file.f, &line);
    // The key is looked for in the first 127 characters only; a longer first line is cut, not
    // refused.
    if (line.size() > 127) line.resize(127);
    size_t key = line.find("ncolors=");
    int n = 0;
    if (key == std::string::npos || std::sscanf(line.c_str() + key + 8, "%d", &n) != 1) {
        std::fprintf(stderr, "read_ncl_colormap(): no \"ncolors=\" on the first line of %s\n",
                     path);
        return -1;
    }
    // i advances only on colour lines, so blank lines and comments do not use up the announced
    // count. A count of zero or less ends at once with the ramp in place.
    for (int i = 0; i < n;) {
        if (!readLine(file.f, &line)) return 0;  // fewer colours than announced: keep what was read
        if (isBlankOrComment(line)) continue;
        int r, g, b;
        if (std::sscanf(line.c_str(), "%d %d %d", &r, &g, &b) != 3) {
            std::fprintf(stderr, "read_ncl_colormap(): bad colour line %d in %s\n", i + 1, path);
            return -1;
        }
        // Colours beyond the caller's array are still parsed, so a bad line there fails the call,
        // but they are not stored.
        if (i < count) colors[i] = packRgb(r, g, b);
        ++i;
    }
    return 0;
}

// values must have room for 2 * count ints. No ramp is written, so entries that are not read keep
// their contents.
int read_valued_palette_file(const char* path, int* values, int count) {
    if (!values || count < 0) return -1;
    File file(path, "rb");
    if (!file.f) {
        std::fprintf(stderr, "Could not open file %s\n", path ? path : "(null)");
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        long v[4];
        bool atEnd = false;
        int got = 0;
        while (got < 4 && readIntToken(file.f, &v[got], &atEnd)) ++got;
        if (got == 0 && atEnd) return 0;
        if (got < 4) {
            std::fprintf(stderr, "read_valued_palette(): broken entry %d in %s\n", i + 1, path);
            return -1;
        }
        values[i] = static_cast<int>(v[0]);
        // The offset is count, not the number of entries read: with count 99 the first colour
        // lands in values[99] even in a short file.
        values[count + i] = static_cast<int>(packRgb(v[1], v[2], v[3]));
    }
    return 0;
}

int read_palette_text_file(const char* path, unsigned int* colors, int count) {
    if (!colors || count < 0) return -1;
    fillGreyRamp(colors, count, false);
    File file(path, "rb");
    // The missing file is reported by the result 1 alone, without a message, so that the caller
    // can treat it apart from bad data.
    if (!file.f) return 1;
    char word[64];
    long number;
    bool atEnd = false;
    // The header is checked only for its shape: two words around an integer, whose values are not
    // used.
    if (std::fscanf(file.f, "%63s", word) != 1 || !readIntToken(file.f, &number, &atEnd) ||
        std::fscanf(file.f, "%63s", word) != 1) {
        std::fprintf(stderr, "Invalid palette data.\n");
        return -1;
    }
    for (;;) {
        long rec[4];
        int got = 0;
        while (got < 4 && readIntToken(file.f, &rec[got], &atEnd)) ++got;
        // The loop has no count of its own: it ends here at the end of the file, or below on a
        // partial or non-numeric record.
        if (got == 0 && atEnd) return 0;
        if (got < 4) {
            std::fprintf(stderr, "Invalid palette data.\n");
            return -1;
        }
        if (rec[0] >= 1 && rec[0] <= count) colors[rec[0] - 1] = packRgb(rec[3], rec[2], rec[1]);
    }
}
