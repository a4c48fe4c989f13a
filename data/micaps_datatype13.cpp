/*
 * Reads an image stored as one line of text followed by one raw byte per pixel. The header line is
 * found in the file's bytes and parsed by a second reader that sees only that line; the pixels are
 * then copied from the position after it. Everything is gathered in a local object and assigned to
 * the caller's at the very end, so a failed read leaves the caller's image unchanged.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/micapsGridFiles.h"
#include "data/micapsGridLimits.h"
#include "data/micapsTextReader.h"
#include "util/mReaderMessage.h"

namespace {

const size_t kMaxHeaderLine = 1024;  // real headers are below 128 characters

}  // namespace

int read_datatype13(const char* path, micaps_data13& image) {
    micapsTextReader file;
    if (file.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    // The text header is the first line; the pixels follow right after its line end.
    const unsigned char* bytes = file.bytes();
    size_t size = file.size();
    size_t end = 0;
    while (end < size && end < kMaxHeaderLine && bytes[end] != '\n') ++end;
    // When the file ends before a line end is found, there is no place where pixels could start.
    if (size == 0 || end >= size) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    // Fixed before the carriage returns are trimmed: for "abc\r\n" the text length becomes 3, yet
    // the pixels start at 5.
    size_t pixels_at = end + 1;
    size_t line_length = end;
    while (line_length > 0 && bytes[line_length - 1] == '\r') --line_length;

    micapsTextReader in;
    // Limiting this reader to the header line keeps number parsing from running on into pixel
    // bytes.
    if (in.openBuffer(bytes, line_length) != 0) {
        reader_message("Memory allocation error.\n");
        return -1;
    }
    micaps_data13 m;
    int type = 0;
    double lon0 = 0, lat0 = 0, extra = 0;
    bool ok = in.readHeader(type, m.description, sizeof m.description) == 0 && type == 13 &&
              in.readInt(m.year) && in.readInt(m.month) && in.readInt(m.day) &&
              in.readInt(m.hour) && in.readInt(m.columns) && in.readInt(m.rows) &&
              in.readDouble(lon0) && in.readDouble(lat0) && in.readInt(m.extra_int) &&
              in.readDouble(extra) && in.readInt(m.image_kind) &&
              in.readText(m.header_text, sizeof m.header_text);
    if (!ok) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    m.lon_first = static_cast<float>(lon0);
    m.lat_first = static_cast<float>(lat0);
    m.extra_float = static_cast<float>(extra);
    // Up to 16 characters after the blanks that follow the text token: the opposite corner.
    size_t at = in.offset();
    while (at < line_length && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    char corner[17];
    // At most 16 characters are taken, leaving the last place of the array for the terminator.
    size_t n = line_length - at < 16 ? line_length - at : 16;
    memcpy(corner, bytes + at, n);
    corner[n] = '\0';
    // Kind 2 has a fixed opposite corner, so whatever the header holds there is not parsed.
    if (m.image_kind == 2) {
        m.lon_last = 105.0f;
        m.lat_last = 36.0f;
    } else {
        micapsTextReader corner_in;
        double lon1 = 0, lat1 = 0;
        if (corner_in.openBuffer(corner, n) != 0 || !corner_in.readDouble(lon1) ||
            !corner_in.readDouble(lat1)) {
            reader_message("Invalid file header.\n");
            return -1;
        }
        m.lon_last = static_cast<float>(lon1);
        m.lat_last = static_cast<float>(lat1);
    }
    if (m.year < 100) m.year += 2000;
    // The limit is eight times that of the grids because a pixel takes one byte where a grid value
    // takes an eight-byte double.
    if (m.columns <= 0 || m.rows <= 0 || int64_t(m.columns) * m.rows > kMaxGridValues * 8) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    size_t count = size_t(m.columns) * size_t(m.rows);
    // The line end lies inside the file, so pixels_at is at most size and the subtraction cannot
    // wrap. Bytes beyond the last pixel are ignored.
    if (size - pixels_at < count) {
        reader_message("Fail to read file %s.\n", path);
        return -1;
    }
    unsigned char* pixels = static_cast<unsigned char*>(malloc(count));
    if (!pixels) {
        reader_message("Memory allocation error.\n");
        return -1;
    }
    memcpy(pixels, bytes + pixels_at, count);
    m.set_dataPtr(pixels);
    image = m;
    return 0;
}
