/*
 * Reads and writes map lines in a binary layout: a fixed header, then for each line eight integers
 * followed by its longitude and latitude pairs. The reader loads the whole file, checks each size
 * before using it and collects lines locally, handing them to the map only when the entire file
 * has passed. The writer builds the same layout in memory and writes it in one go.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "map/core/mBinaryFile.h"
#include "map/core/micaps_map.h"

using mBinaryFile::get_float;
using mBinaryFile::get_int;
using mBinaryFile::put_float;
using mBinaryFile::put_int;

namespace {

// 5 + 4 + 8 + 10 * 4 = 57, matching what write_map_bin puts before the first line.
const int HEADER_BYTES = 57;  // magic, version, name, ten reserved integers
const int RECORD_BYTES = 32;  // eight integers before the points

}  // namespace

int read_map_bin(const char* path, micaps_map& map) {
    std::vector<unsigned char> bytes;
    if (!mBinaryFile::read_all(path, bytes)) {
        std::fprintf(stderr, "Could not open file %s\n", path);
        return -1;
    }
    // The size test comes first because the magic and the version occupy bytes 0 to 8.
    if (bytes.size() < 9 || std::memcmp(bytes.data(), "March", 5) != 0 || get_int(&bytes[5]) != 9) {
        std::fprintf(stderr, "Invalid map data.\n");
        return -1;
    }
    if (bytes.size() < size_t(HEADER_BYTES)) {
        std::fprintf(stderr, "read_map_bin(): %s ends inside its header\n", path);
        return -1;
    }
    std::vector<tag_mapline> lines;
    int max_points = 0;
    size_t pos = HEADER_BYTES;
    // A file that ends right after its header is valid and adds no lines.
    while (pos < bytes.size()) {
        // Counts come from the file: each is checked against the bytes really there.
        if (bytes.size() - pos < size_t(RECORD_BYTES)) {
            std::fprintf(stderr, "read_map_bin(): %s ends inside a line header at byte %zu\n", path,
                         pos);
            return -1;
        }
        const unsigned char* h = &bytes[pos];
        int32_t count = get_int(h);
        // Dividing the remaining bytes avoids the overflow that multiplying count by 8 could
        // cause, and the check above keeps the subtraction from wrapping. With 48 bytes left, (48
        // - 32) / 8 allows 2 points.
        if (count < 0 || size_t(count) > (bytes.size() - pos - RECORD_BYTES) / 8) {
            std::fprintf(stderr,
                         "read_map_bin(): line at byte %zu of %s claims %d points, more than the "
                         "file holds\n",
                         pos, path, count);
            return -1;
        }
        tag_mapline line;
        line.count = count;
        line.kind = get_int(h + 4);
        line.closed = get_int(h + 8);
        line.color = get_int(h + 12);
        line.width = get_int(h + 16);
        line.style = get_int(h + 20);
        line.area = get_int(h + 24);
        line.region = get_int(h + 28);
        pos += RECORD_BYTES;
        line.points.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i, pos += 8) {
            float lon = get_float(&bytes[pos]), lat = get_float(&bytes[pos + 4]);
            // Must precede normalizing: comparisons with NaN are false, so normalize_map_point
            // would let it through.
            if (!std::isfinite(lon) || !std::isfinite(lat)) {
                std::fprintf(stderr, "read_map_bin(): point at byte %zu of %s is not a number\n",
                             pos, path);
                return -1;
            }
            normalize_map_point(lon, lat);
            line.points[size_t(i)] = {lon, lat, 0};
        }
        if (count > max_points) max_points = count;
        lines.push_back(std::move(line));
    }
    // The name stored in the file is not used. Lines are appended to those already in the map, but
    // max_points covers this file alone.
    map.path = path;
    map.name = "WorldMap";
    map.max_points = max_points;
    map.raw_lines.insert(map.raw_lines.end(), std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
    return 0;
}

// Only raw_lines are saved, and of each line just the eight header values and x and y; value,
// inner and the seam marks are lost on a round trip.
int write_map_bin(const char* path, micaps_map& map) {
    std::vector<unsigned char> out = {'M', 'a', 'r', 'c', 'h'};
    put_int(out, 9);
    // The name field is exactly eight bytes: longer names are cut, shorter padded.
    char name[8] = {0};
    // A name of eight or more characters fills the field with no terminating zero.
    std::memcpy(name, map.name.data(), map.name.size() < 8 ? map.name.size() : 8);
    out.insert(out.end(), name, name + 8);
    for (int i = 0; i < 10; ++i) put_int(out, 0);
    for (const tag_mapline& line : map.raw_lines) {
        // The count written is the number of points written, so the file reads back.
        put_int(out, int32_t(line.points.size()));
        put_int(out, line.kind);
        put_int(out, line.closed);
        put_int(out, line.color);
        put_int(out, line.width);
        put_int(out, line.style);
        put_int(out, line.area);
        put_int(out, line.region);
        for (const tag_mappoint& p : line.points) {
            put_float(out, p.x);
            put_float(out, p.y);
        }
    }
    if (!mBinaryFile::write_all(path, out)) {
        std::fprintf(stderr, "Could not open file %s\n", path);
        return -1;
    }
    return 0;
}
