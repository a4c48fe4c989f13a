// Rainbow type-1 files are read whole into memory and every count and size is checked against
// the bytes that are really there before anything is allocated or decompressed.
#include "data/rainbow_files.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/micapsTextReader.h"
#include "util/mReaderMessage.h"

namespace {

// The seven bytes carry no terminating zero, so they are compared with memcmp and written with an
// explicit length of 7; string functions would run past the end.
const char kMagic[7] = {'R', 'A', 'I', 'N', 'B', 'O', 'W'};
// zlib's deflate never shrinks data by more than about 1032 to 1.
const double kMaxInflation = 1040.0;

// A forward reader over bytes it does not own: the buffer must outlive it and stay unchanged. The
// position at never passes size, because take() moves it after its check has passed.
struct Cursor {
    const unsigned char* data;
    size_t size, at = 0;
    bool take(void* out, size_t n) {
        // Comparing with the remainder cannot wrap, as at never exceeds size, whereas at + n could
        // overflow for a huge n. A refused take() leaves both the position and the output
        // untouched.
        if (n > size - at) return false;
        memcpy(out, data + at, n);
        at += n;
        return true;
    }
    size_t left() const { return size - at; }
};

// Appends the file's content to bytes. An empty file counts as a success here and is turned away
// later, when the magic cannot be taken.
bool read_file(const char* path, std::string& bytes) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike, so the error flag tells them
    // apart; it must be asked before the stream is closed.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// A longitude row that spans the globe without its closing column.
bool needs_wrap_column(const rainbow_data1_variable& v) {
    // 360 columns of 1 degree give 360 and need the extra column; 361 columns of 1 degree give 361
    // and are left alone. The sign of the step does not matter, and a single column is never
    // extended.
    return v.nx > 1 && std::fabs(v.nx * std::fabs(v.lon_step) - 360.0) < 0.5;
}

// Returns -1 so that a check can report and leave in one statement. It frees nothing, so it is
// used only before the value block is allocated.
int corrupt(const char* path, const char* why) {
    reader_message("read_rainbow1(): file %s is damaged: %s.\n", path, why);
    return -1;
}

}  // namespace

// Parses in file order: magic, version, title, dates, times, variables with their levels, missing
// value, sizes, compressed values. Fields are stored as they are read, so a failure can leave the
// header part of grids changed; the data pointer is set only on success.
int read_rainbow1(const char* path, rainbow_data1& grids) {
    std::string bytes;
    if (!read_file(path, bytes)) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    Cursor in{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    char magic[7];
    int32_t version = 0;
    if (!in.take(magic, 7) || !in.take(&version, 4) || memcmp(magic, kMagic, 7) != 0 ||
        version != 1) {
        reader_message("File %s is not a recognized format.\n", path);
        return -1;
    }
    int32_t date[5], count = 0;
    if (!in.take(grids.title, 128) || !in.take(date, sizeof date) || !in.take(&count, 4))
        return corrupt(path, "header cut short");
    grids.title[127] = '\0';
    grids.year = date[0];
    grids.month = date[1];
    grids.day = date[2];
    grids.hour = date[3];
    grids.forecast_hour = date[4];
    // Dividing the bytes left avoids the overflow that multiplying the count could cause: with 40
    // bytes left at most 10 times are accepted.
    if (count < 0 || size_t(count) > in.left() / 4) return corrupt(path, "bad time count");
    grids.time_count = count;
    grids.times.assign(size_t(count), 0);
    // The result needs no test because the count was just checked against the bytes left.
    if (count) in.take(grids.times.data(), size_t(count) * 4);
    if (!in.take(&count, 4)) return corrupt(path, "variable count missing");
    // The fixed part of a variable is 16 + 48 + 4 = 68 bytes, its size with no levels. With 136
    // bytes left, at most 2 variables can be real.
    const size_t kVariableBytes = 4 * 4 + 6 * 8 + 4;
    if (count < 0 || size_t(count) > in.left() / kVariableBytes)
        return corrupt(path, "bad variable count");
    grids.variable_count = count;
    grids.variables.assign(size_t(count), rainbow_data1_variable());
    for (rainbow_data1_variable& v : grids.variables) {
        int32_t ints[4], levels = 0;
        double geometry[6];
        if (!in.take(ints, sizeof ints) || !in.take(geometry, sizeof geometry) ||
            !in.take(&levels, 4))
            return corrupt(path, "variable cut short");
        v.element_id = ints[0];
        v.level_type = ints[1];
        v.nx = ints[2];
        v.ny = ints[3];
        v.lon_start = geometry[0];
        v.lon_step = geometry[1];
        v.lon_end = geometry[2];
        v.lat_start = geometry[3];
        v.lat_step = geometry[4];
        v.lat_end = geometry[5];
        if (v.nx < 1 || v.ny < 1) return corrupt(path, "bad grid size");
        // The levels follow their variable directly, so this count also fixes where the next
        // variable starts. It is checked anew for each variable because the bytes left shrink
        // along the way.
        if (levels < 0 || size_t(levels) > in.left() / 8) return corrupt(path, "bad level count");
        v.level_count = levels;
        v.levels.assign(size_t(levels), 0.0);
        if (levels) in.take(v.levels.data(), size_t(levels) * 8);
    }
    uint32_t raw_half[2], packed_half[2];
    if (!in.take(&grids.undef, 8) || !in.take(raw_half, 8) || !in.take(packed_half, 8))
        return corrupt(path, "sizes missing");
    // Each size is stored as two 32-bit halves, the low one first: halves 0 and 1 mean 4294967296
    // bytes.
    const uint64_t raw_size = uint64_t(raw_half[0]) | (uint64_t(raw_half[1]) << 32);
    const uint64_t packed_size = uint64_t(packed_half[0]) | (uint64_t(packed_half[1]) << 32);
    // This can be asked only now that times, variables and levels are filled in. A negative result
    // is refused before the cast to unsigned would turn it into a huge size.
    const int64_t values = grids.expected_value_count();
    if (values < 0 || uint64_t(values) * 8 != raw_size)
        return corrupt(path, "value size does not match the grids");
    if (packed_size > in.left()) return corrupt(path, "compressed data cut short");
    // 100 compressed bytes allow at most 100 * 1040 + 1024 = 105024 bytes of values. The test
    // stands before malloc so that a false size cannot claim memory; doubles keep the product from
    // overflowing.
    if (double(raw_size) > double(packed_size) * kMaxInflation + 1024)
        return corrupt(path, "value size beyond what the compressed data can hold");

    // A record without values gets a null block and skips decompression. Otherwise this function
    // owns the block until setDataPtr() and frees it on each failure path.
    double* raw = raw_size ? static_cast<double*>(malloc(raw_size)) : nullptr;
    if (raw_size && !raw) {
        reader_message("Memory allocation error\n");
        return -1;
    }
    // Goes in as the room available and comes back as the bytes written. For an empty record it
    // stays 0, which also satisfies the test below.
    uLongf produced = uLongf(raw_size);
    int status = raw_size ? uncompress(reinterpret_cast<Bytef*>(raw), &produced, in.data + in.at,
                                       uLong(packed_size))
                          : Z_OK;
    if (status != Z_OK || produced != raw_size) {
        free(raw);
        reader_message(
            "read_rainbow1(): file %s is damaged: compressed values do not unpack (%s).\n", path,
            status == Z_OK ? "short data" : zError(status));
        return -1;
    }

    // Global rows get their closing column, a copy of the row's first value.
    int64_t rows_to_wrap = 0;
    // Each global row grows by one value: 181 rows, 2 levels and 3 times add 1086. The cast comes
    // first so the product is formed in 64 bits.
    for (const rainbow_data1_variable& v : grids.variables)
        if (needs_wrap_column(v)) rows_to_wrap += int64_t(v.ny) * v.level_count * grids.time_count;
    // With nothing to widen, the decompressed block is handed over as it is, without a second
    // allocation.
    if (rows_to_wrap == 0) {
        grids.data_size = int64_t(raw_size);
        grids.setDataPtr(raw);
        return 0;
    }
    const int64_t total = values + rows_to_wrap;
    double* block = static_cast<double*>(malloc(size_t(total) * 8));
    if (!block) {
        free(raw);
        reader_message("Memory allocation error\n");
        return -1;
    }
    // Both pointers walk the variables in their stored order. On a global row from moves by nx and
    // to by nx + 1, so they drift apart by one value per widened row.
    const double* from = raw;
    double* to = block;
    for (rainbow_data1_variable& v : grids.variables) {
        const int64_t grid_rows = int64_t(v.ny) * v.level_count * grids.time_count;
        if (!needs_wrap_column(v)) {
            memcpy(to, from, size_t(grid_rows * v.nx) * 8);
            from += grid_rows * v.nx;
            to += grid_rows * v.nx;
            continue;
        }
        for (int64_t r = 0; r < grid_rows; ++r) {
            memcpy(to, from, size_t(v.nx) * 8);
            to[v.nx] = from[0];
            from += v.nx;
            to += v.nx + 1;
        }
        // The count may rise only after the rows are moved, since the copy and needs_wrap_column()
        // rely on the old width. With 360 columns from 0 by 1 degree, nx becomes 361 and lon_end
        // 360.
        v.nx += 1;
        v.lon_end = (v.nx - 1) * v.lon_step + v.lon_start;
    }
    free(raw);
    grids.data_size = total * 8;
    grids.setDataPtr(block);
    return 0;
}

// Writes the layout read_rainbow1() expects, with the grids as they stand in memory, including
// closing columns added on reading.
int write_rainbow1(const char* path, const rainbow_data1& grids) {
    const int64_t values = grids.expected_value_count();
    // The sizes are compared before the file is opened, so a record refused here leaves an
    // existing file as it was. A null data pointer is accepted only when there are no values.
    if (values < 0 || values * 8 != grids.data_size || (values > 0 && !grids.dataPtr()) ||
        grids.time_count != int(grids.times.size()) ||
        grids.variable_count != int(grids.variables.size())) {
        reader_message("write_rainbow1(): the record's sizes and counts do not agree.\n");
        return -1;
    }
    for (const rainbow_data1_variable& v : grids.variables)
        if (v.level_count != int(v.levels.size())) {
            reader_message("write_rainbow1(): the record's sizes and counts do not agree.\n");
            return -1;
        }
    FILE* f = fopen(path, "wb");
    if (!f) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    const uLong raw_size = uLong(grids.data_size);
    // compressBound gives the worst-case length, so incompressible values still fit. compress()
    // then replaces it with the real length, which is what gets written.
    uLongf packed_size = compressBound(raw_size);
    Bytef* packed = static_cast<Bytef*>(malloc(packed_size ? packed_size : 1));
    if (!packed) {
        reader_message("Memory allocation error\n");
        fclose(f);
        return -1;
    }
    int status =
        compress(packed, &packed_size, reinterpret_cast<const Bytef*>(grids.dataPtr()), raw_size);
    if (status != Z_OK) {
        free(packed);
        fclose(f);
        reader_message("write_rainbow1(): compression fails (%s).\n", zError(status));
        return -1;
    }
    bool ok = fwrite(kMagic, 1, 7, f) == 7;
    // Once a write has failed, ok stays false and later calls write nothing, so a single test
    // after closing covers the whole sequence.
    auto put = [&](const void* p, size_t n) { ok = ok && fwrite(p, 1, n, f) == n; };
    const int32_t version = 1;
    put(&version, 4);
    char title[128] = {0};
    // Copies 127 bytes at most, so the last byte of the stored title remains zero.
    memcpy(title, grids.title, sizeof title - 1);
    put(title, 128);
    const int32_t date[5] = {grids.year, grids.month, grids.day, grids.hour, grids.forecast_hour};
    put(date, sizeof date);
    const int32_t times = grids.time_count;
    put(&times, 4);
    if (times) put(grids.times.data(), size_t(times) * 4);
    const int32_t count = grids.variable_count;
    put(&count, 4);
    for (const rainbow_data1_variable& v : grids.variables) {
        const int32_t ints[4] = {v.element_id, v.level_type, v.nx, v.ny};
        const double geometry[6] = {v.lon_start, v.lon_step, v.lon_end,
                                    v.lat_start, v.lat_step, v.lat_end};
        const int32_t levels = v.level_count;
        put(ints, sizeof ints);
        put(geometry, sizeof geometry);
        put(&levels, 4);
        if (levels) put(v.levels.data(), size_t(levels) * 8);
    }
    put(&grids.undef, 8);
    // Low half first, as the reader joins them. The widening to 64 bits comes before the shift
    // because uLong may have just 32 bits, and shifting it by 32 would be undefined.
    const uint32_t sizes[4] = {uint32_t(uint64_t(raw_size)), uint32_t(uint64_t(raw_size) >> 32),
                               uint32_t(uint64_t(packed_size)),
                               uint32_t(uint64_t(packed_size) >> 32)};
    put(sizes, sizeof sizes);
    put(packed, packed_size);
    free(packed);
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (fclose(f) != 0) ok = false;
    if (!ok) {
        reader_message("write_rainbow1(): fail to write file %s.\n", path);
        return -1;
    }
    return 0;
}

// Reads the header, then tracks until the input ends. Earlier tracks are dropped once the file is
// open; a failed open leaves them in place.
int read_rainbow7(const char* path, rainbow_data7& tracks) {
    micapsTextReader in;
    if (in.open(path) != 0) {
        printf("Fail to open file %s\n", path);
        return -1;
    }
    tracks.tracks.clear();
    char word[32] = {0};
    int type = 0;
    if (!in.readWord(word, sizeof word) || strcmp(word, "rainbow") != 0 || !in.readInt(type) ||
        type != 7) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    tracks.description[0] = '\0';
    // Read only when tokenOnLine() reports something; otherwise the description stays empty and
    // the year is read next.
    if (in.tokenOnLine()) in.readText(tracks.description, sizeof tracks.description);
    if (!in.readInt(tracks.year) || !in.readInt(tracks.month) || !in.readInt(tracks.day) ||
        !in.readInt(tracks.hour)) {
        reader_message("read error.\n");
        return -1;
    }
    while (!in.atEnd()) {
        rainbow_data7_track track;
        int points = 0;
        // A track header that does not read in full, or a negative point count, ends the loop and
        // the tracks so far are returned as a success. A bad point inside a track, by contrast,
        // fails the call.
        if (!in.readText(track.text[0], 32) || !in.readText(track.text[1], 32) ||
            !in.readText(track.text[2], 32) || !in.readInt(points) || points < 0)
            break;
        for (int p = 0; p < points; ++p) {
            tagTCGI point;
            double lon = 0, lat = 0, fourth = 0;
            if (!in.readInt(point.forecast_hour) || !in.readDouble(lon) || !in.readDouble(lat) ||
                !in.readDouble(fourth) || in.readDoubles(point.values, 19) != 19) {
                reader_message("read_rainbow7(): track %s point %d: %s\n", track.text[0], p + 1,
                               in.errorText());
                return -1;
            }
            point.lon = float(lon);
            point.lat = float(lat);
            // The 19 values read after it fill indexes 0 to 18, so the fourth number takes the
            // last place.
            point.values[19] = fourth;
            track.points.push_back(point);
        }
        // A track is added only after all its points are read, so a failure never leaves a partial
        // one in the list.
        tracks.tracks.push_back(track);
    }
    return 0;
}
