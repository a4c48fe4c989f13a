/*
 * Reads and writes map lines as text with the same eight header values per line as the binary
 * form, followed by coordinate pairs. The reader checks the magic word and version, skips to the
 * records and takes numbers until the input ends; the map is touched only after all of them
 * parsed. The writer formats line by line and reports success only once the file has closed
 * without error.
 */
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "data/micapsTextReader.h"
#include "data/micapsTextWriter.h"
#include "map/core/micaps_map.h"

int read_map(const char* path, micaps_map& map) {
    micapsTextReader in;
    if (in.open(path) != 0) {
        std::fprintf(stderr, "Fail to open map data file %s\n", path);
        return -1;
    }
    char magic[16], name[256];
    int version = 0;
    // The tests run left to right, and each one consumes input, so their order is the order of the
    // words in the file.
    if (!in.readWord(magic, sizeof magic) || std::string(magic) != "March" ||
        !in.readInt(version) || version != 9) {
        std::fprintf(stderr, "Invalid map data.\n");
        return -1;
    }
    // Makes name a valid empty string for a header line that carries no name.
    name[0] = '\0';
    if (in.tokenOnLine()) in.readText(name, sizeof name);
    in.skipLine();
    in.skipLine();  // the reserved line
    std::vector<tag_mapline> lines;
    int max_points = 0;
    while (!in.atEnd()) {
        int h[8];
        // The values arrive in a fixed order, which the assignments below and the array in
        // write_map must share.
        for (int& v : h)
            if (!in.readInt(v)) {
                std::fprintf(stderr, "read_map(): bad line header in %s: %s\n", path,
                             in.errorText());
                return -1;
            }
        // Each point needs at least four bytes of text: a larger count is a damaged file.
        if (h[0] < 0 || size_t(h[0]) > (in.size() - in.offset()) / 4) {
            std::fprintf(stderr,
                         "read_map(): line %d of %s claims %d points, more than the file holds\n",
                         in.line(), path, h[0]);
            return -1;
        }
        tag_mapline line;
        line.count = h[0];
        line.kind = h[1];
        line.closed = h[2];
        line.color = h[3];
        line.width = h[4];
        line.style = h[5];
        line.area = h[6];
        line.region = h[7];
        line.points.resize(size_t(h[0]));
        for (tag_mappoint& p : line.points) {
            double lon, lat;
            if (!in.readDouble(lon) || !in.readDouble(lat)) {
                std::fprintf(stderr, "read_map(): bad point in %s: %s\n", path, in.errorText());
                return -1;
            }
            float x = float(lon), y = float(lat);
            normalize_map_point(x, y);
            p = {x, y, 0};
        }
        if (line.count > max_points) max_points = line.count;
        lines.push_back(std::move(line));
    }
    map.path = path;
    // Unlike read_map_bin, this keeps the name found in the file.
    map.name = name;
    map.max_points = max_points;
    map.raw_lines.insert(map.raw_lines.end(), std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
    return 0;
}

int write_map(const char* path, micaps_map& map) {
    micapsTextWriter out;
    if (out.open(path) != 0) {
        std::fprintf(stderr, "Could not open file %s\n", path);
        return -1;
    }
    // These two lines are what read_map consumes before its first record. The name is fixed, so
    // map.name is not saved.
    out.text("March 9 WorldMap\n");
    out.text(" 0  0  0  0  0  0  0  0  0  0\n");
    std::string text;
    for (const tag_mapline& line : map.raw_lines) {
        // The count comes from the points themselves, not from line.count, so it agrees with the
        // pairs that follow.
        const int h[8] = {int(line.points.size()),
                          line.kind,
                          line.closed,
                          line.color,
                          line.width,
                          line.style,
                          line.area,
                          line.region};
        text.clear();
        for (int i = 0; i < 8; ++i) text += (i ? " " : "") + std::to_string(h[i]);
        text += "\n";
        out.text(text.c_str());
        // "%f %f" without the process locale.
        for (const tag_mappoint& p : line.points) {
            char buffer[64];
            char* end =
                std::to_chars(buffer, buffer + 30, double(p.x), std::chars_format::fixed, 6).ptr;
            *end++ = ' ';
            // Stopping at 62 leaves the last two of the 64 bytes for the newline and the
            // terminating zero. A value such as -179.999000 takes 11 characters.
            end = std::to_chars(end, buffer + 62, double(p.y), std::chars_format::fixed, 6).ptr;
            *end++ = '\n';
            *end = '\0';
            out.text(buffer);
        }
    }
    // The results of text() are not examined, so close() is where a failed write has to show.
    if (out.close() != 0) {
        std::fprintf(stderr, "write_map(): could not write %s\n", path);
        return -1;
    }
    return 0;
}
