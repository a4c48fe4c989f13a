/*
 * Reads a KML text or a zipped KMZ into map lines and thins them. The bytes are loaded whole,
 * unpacked if they are an archive, and parsed with an observer attached, which appends a line to a
 * working map whenever a coordinate list ends. The working map is then copied, thinned, into the
 * caller's map as the last step, so a failed read leaves the caller's map as it was. Points that
 * no map can place are counted on the way and reported at the end.
 */
#include "map/vector/mKmlReader.h"

#include <kml/engine.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "util/mReaderMessage.h"

bool CoordinatesObserver::EndElement(const kmldom::ElementPtr& parent,
                                     const kmldom::ElementPtr& child) {
    // Elements end from the inside out: a ring's coordinates arrive here before the LinearRing
    // that holds them, so the line already exists when the ring is found to be a hole.
    if (!child || !map) return true;
    switch (child->Type()) {
        case kmldom::Type_coordinates: {
            kmldom::CoordinatesPtr coordinates = kmldom::AsCoordinates(child);
            const size_t n = coordinates ? coordinates->get_coordinates_array_size() : 0;
            if (n == 0) break;
            tag_mapline line;
            line.kind = MAPLINE_LAND;
            line.color = 0x808080;
            line.width = 1;
            line.style = 0xffff;
            line.points.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                kmlbase::Vec3 v = coordinates->get_coordinates_array_at(i);
                if (!map_point_placeable(v.get_longitude(), v.get_latitude())) {
                    ++dropped;
                    continue;
                }
                line.points.push_back(
                    {float(v.get_longitude()), float(v.get_latitude()), float(v.get_altitude())});
            }
            // A list whose points were all dropped adds no line and leaves last_coordinates on the
            // earlier one.
            if (line.points.empty()) break;
            line.count = int(line.points.size());
            const tag_mappoint& a = line.points.front();
            const tag_mappoint& b = line.points.back();
            // Altitude is not compared. From 16 degrees up, neighbouring float values lie more
            // than 1e-6 apart, so there the ends must be equal; nearer zero a tiny difference
            // still counts as closed.
            line.closed = std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f;
            if (line.count > map->max_points) map->max_points = line.count;
            map->raw_lines.push_back(std::move(line));
            last_coordinates = child;
            break;
        }
        case kmldom::Type_LinearRing: {
            if (!parent || parent->Type() != kmldom::Type_innerBoundaryIs || map->raw_lines.empty())
                break;
            kmldom::LinearRingPtr ring = kmldom::AsLinearRing(child);
            // Compares element identity, not values. If this ring's own coordinates added no line,
            // the last line belongs to another element and must not be marked as a hole.
            if (ring && ring->has_coordinates() && ring->get_coordinates() == last_coordinates)
                map->raw_lines.back().inner = 1;
            break;
        }
        case kmldom::Type_Schema: {
            kmldom::SchemaPtr schema = kmldom::AsSchema(child);
            if (schema) map->name = schema->get_name();
            break;
        }
        default: break;
    }
    return true;
}

// The most bytes of a KMZ archive: a zipped overlay of millions of points is far below it.
const long long kMostKmzBytes = 256LL << 20;

// The KMZ archive whole, or the KML text up to its first NUL (no XML holds one; the zeros of an
// unfinished download follow it). False for a file that cannot be read or an archive larger
// than any KMZ file (reported).
bool read_kml_bytes(const char* path, std::string& text) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        reader_message("error: fail to read file %s\n", path ? path : "");
        return false;
    }
    char head[4] = {0};
    // The type is told by the four bytes that open a zip entry, not by the file name; a file
    // shorter than four bytes counts as text.
    const bool archive = std::fread(head, 1, 4, f) == 4 && std::memcmp(head, "PK\3\4", 4) == 0;
    long long size = -1;
    if (archive && std::fseek(f, 0, SEEK_END) == 0) size = ftello(f);
    // Applies to archives alone, and a size that could not be determined stays -1 and passes. An
    // archive of exactly 268435456 bytes is still accepted.
    if (archive && size > kMostKmzBytes) {
        reader_message("read_googlekml(): %s: a KMZ archive of %lld bytes is larger than any\n",
                       path, size);
        std::fclose(f);
        return false;
    }
    std::rewind(f);
    std::vector<char> chunk(1 << 20);
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        // Zero bytes are ordinary data in an archive, so the search for a NUL is limited to text.
        const void* nul = archive ? nullptr : std::memchr(chunk.data(), 0, n);
        text.append(chunk.data(), nul ? size_t(static_cast<const char*>(nul) - chunk.data()) : n);
        // A short read marks the end. A file of exactly 1 MiB takes a second read, which returns 0
        // bytes and stops the loop.
        if (nul || n < chunk.size()) break;
    }
    std::fclose(f);
    return true;
}

int read_googlekml(const char* path, micaps_map& map) {
    std::string text;
    if (!read_kml_bytes(path, text)) return 1;
    std::string kml;
    if (kmlengine::KmzFile::IsKmz(text)) {
        kmlengine::KmzFilePtr kmz(kmlengine::KmzFile::OpenFromString(text));
        if (!kmz) {
            reader_message("Failed opening KMZ file\n");
            return 1;
        }
        if (!kmz->ReadKml(&kml)) {
            reader_message("Failed to read KML from KMZ\n");
            return 1;
        }
    } else {
        kml.swap(text);
    }
    micaps_map working;
    working.path = path;
    working.name = "Untitled";
    working.max_points = 0;
    CoordinatesObserver observer(&working);
    kmldom::Parser parser;
    parser.AddObserver(&observer);
    std::string errors;
    kmldom::ElementPtr root = parser.Parse(kml, &errors);
    if (!root) {
        reader_message("parse failed: %s\n", errors.c_str());
        return 1;
    }
    // Fails when points were dropped and no line is left; a document that has no coordinates at
    // all still succeeds with an empty map.
    if (observer.dropped && working.raw_lines.empty()) {
        reader_message("read_googlekml(): %s: all %ld points have impossible coordinates\n", path,
                       observer.dropped);
        return 1;
    }
    if (observer.dropped)
        reader_left_out(
            "read_googlekml(): %s: %ld points with impossible coordinates left out "
            "(beyond -360..360 E, -90..90 N)\n",
            path, observer.dropped);
    traverse_simplify(working, map, 0.01f, true);
    return 0;
}

namespace {

// Plain distance in degrees, with no correction for latitude and without the altitude.
float step(const tag_mappoint& a, const tag_mappoint& b) {
    return float(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

}  // namespace

// The two maps must be different objects, since the result's raw lines are cleared before the
// source's are read. Flags such as closed and inner travel with the copied line.
int traverse_simplify(const micaps_map& source, micaps_map& result, float tolerance,
                      bool keepShort) {
    result.path = source.path;
    result.name = source.name;
    result.max_points = 0;
    result.raw_lines.clear();
    double source_points = 0, result_points = 0;
    for (const tag_mapline& line : source.raw_lines) {
        tag_mapline copy = line;
        source_points += double(line.points.size());
        double length = 0;
        for (size_t i = 1; i < line.points.size(); ++i)
            length += step(line.points[i - 1], line.points[i]);
        // With a tolerance of 0.01, keepShort leaves lines up to 0.03 degrees long untouched. The
        // test for empty points guards front() and the size() - 1 further down.
        if (!(keepShort && length <= 3.0 * tolerance) && !line.points.empty()) {
            copy.points.clear();
            copy.points.push_back(line.points.front());
            size_t last_kept = 0;
            double sum = 0;
            for (size_t i = 1; i < line.points.size(); ++i) {
                sum += step(line.points[i - 1], line.points[i]);
                if (sum >= tolerance) {
                    copy.points.push_back(line.points[i]);
                    last_kept = i;
                    // The excess is not carried over. Eleven points 0.004 apart with tolerance
                    // 0.01 keep 0, 3, 6 and 9, where the sum reaches 0.012, and then point 10 as
                    // the end.
                    sum = 0;
                }
            }
            // The end point is kept even when the walk stops short of the tolerance, so closed
            // rings stay closed; the index test prevents adding it twice.
            if (last_kept != line.points.size() - 1) copy.points.push_back(line.points.back());
        }
        copy.count = int(copy.points.size());
        result_points += double(copy.count);
        if (copy.count > result.max_points) result.max_points = copy.count;
        result.raw_lines.push_back(std::move(copy));
    }
    // A document without coordinates keeps 0 %, not 0 / 0.
    double share = source_points > 0 ? result_points * 100.0 / source_points : 0.0;
    std::printf("%.0f points in source file, %.0f points (%.2f%%) in output file\n", source_points,
                result_points, share);
    return 0;
}
