/*
 * Turns binned shoreline and line files into map lines in degrees. Both readers first load the bin
 * tables, then walk the bins and their segments, and convert points through whole-globe integer
 * units. Shoreline segments are also chained from bin to bin into closed rings, while the other
 * lines stay one per segment. The integer units matter for the chaining, since joints are found by
 * exact equality, which rounded degrees could not promise. A file that cannot be loaded gives a
 * message and an empty result.
 */
#include "gshhgBinned.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "netcdfFile.h"

namespace {

const long UNITS = 65535;  // relative coordinates per bin side

// The grid of bins and the points stored relative to them. The conversions divide by nx and index
// without checks, so they may be used only after load() has returned true.
struct Bins {
    int size_minutes = 0, nx = 0, ny = 0;
    std::vector<int> first_segment;
    std::vector<int> segment_count;
    std::vector<unsigned short> dx, dy;
    bool load(const netcdfFile& nc) {
        std::vector<int> s = nc.ints("Bin_size_in_minutes"),
                         x = nc.ints("N_bins_in_360_longitude_range"),
                         y = nc.ints("N_bins_in_180_degree_latitude_range");
        if (s.empty() || x.empty() || y.empty()) return false;
        size_minutes = s[0];
        nx = x[0];
        ny = y[0];
        first_segment = nc.ints("Id_of_first_segment_in_a_bin");
        segment_count = nc.ints("N_segments_in_a_bin");
        dx = nc.ushorts("Relative_longitude_from_SW_corner_of_bin");
        dy = nc.ushorts("Relative_latitude_from_SW_corner_of_bin");
        // The tables per bin must have one entry for each bin, and the two coordinate arrays must
        // pair up, because the readers index them together.
        return nx > 0 && ny > 0 && first_segment.size() == size_t(nx) * ny &&
               segment_count.size() == first_segment.size() && dx.size() == dy.size();
    }
    // Whole-globe integer coordinates of point p in bin b: east from 0 E, north from 90 S.
    long lon_units(int b, int p) const { return long(b % nx) * UNITS + dx[size_t(p)]; }
    // Bin rows count from the north, hence the reversal. With nx 18 and ny 9, bin 20 is in row 1,
    // so its south edge lies 9 - 1 - 1 = 7 bins above the South Pole.
    long lat_units(int b, int p) const { return long(ny - 1 - b / nx) * UNITS + dy[size_t(p)]; }
    double degrees(long units) const { return double(units) * size_minutes / 60.0 / UNITS; }
    long turn() const { return long(nx) * UNITS; }
};

// Brings longitudes into the range above -180 up to 180: 190 becomes -170, and 180 stays.
// Unwrapped values beyond one turn or below zero are accepted, since fmod and the first correction
// handle both.
tag_mappoint to_point(const Bins& bins, long lon_u, long lat_u) {
    double lon = bins.degrees(lon_u), lat = bins.degrees(lat_u) - 90;
    lon = std::fmod(lon, 360.0);
    if (lon < 0) lon += 360;
    if (lon > 180) lon -= 360;
    return {float(lon), float(lat), 0};
}

// One shoreline piece. The bin is kept because the point words mean nothing without it.
struct Segment {
    int bin, first, count, level, gid;
    bool inside;  // closed within its bin
};

}  // namespace

std::vector<tag_mapline> read_gshhg_shorelines(const std::string& path) {
    std::vector<tag_mapline> lines;
    netcdfFile nc(path);
    Bins bins;
    if (!nc.ok() || !bins.load(nc)) {
        std::fprintf(stderr, "read_gshhg_shorelines(): %s is not a binned shoreline file\n",
                     path.c_str());
        return lines;
    }
    std::vector<int> info = nc.ints("Embedded_npts_levels_exit_entry_for_a_segment");
    std::vector<int> first_point = nc.ints("Id_of_first_point_in_a_segment");
    std::vector<int> gid = nc.ints("Id_of_GSHHS_ID");
    std::vector<Segment> segments;
    for (int b = 0; b < bins.nx * bins.ny; ++b)
        for (int k = 0; k < bins.segment_count[size_t(b)]; ++k) {
            size_t s = size_t(bins.first_segment[size_t(b)] + k);
            if (s >= info.size() || s >= first_point.size() || s >= gid.size()) continue;
            // One integer packs three values: the count from bit 9 up, the level in bits 6 to 8,
            // and the low three bits, where 4 marks a closed piece. So 2628 = 5 * 512 + 64 + 4 is
            // five points, level 1, closed.
            Segment seg{b,      first_point[s],    info[s] >> 9, (info[s] >> 6) & 7,
                        gid[s], (info[s] & 7) == 4};
            // A piece running past the end of the coordinate arrays is dropped here, as the point
            // loops below do not check again.
            if (seg.level < 1 || seg.level > 4 || seg.count < 2 ||
                size_t(seg.first) + size_t(seg.count) > bins.dx.size())
                continue;
            segments.push_back(seg);
        }
    // Segments that leave their bin continue in the neighbour bin from the same
    // point: chain them by polygon id and whole-globe position.
    typedef std::tuple<int, long, long> Key;
    // A point on a shared edge has equal units from both sides: 65535 in bin 0 equals 0 in bin 1.
    // The remainder does the same for the last column's east edge, which becomes 0.
    auto key = [&](const Segment& s, int p) {
        long lon = bins.lon_units(s.bin, p) % bins.turn();
        return Key(s.gid, lon, bins.lat_units(s.bin, p));
    };
    std::map<Key, size_t> by_start;
    for (size_t i = 0; i < segments.size(); ++i)
        if (!segments[i].inside) by_start[key(segments[i], segments[i].first)] = i;
    std::vector<bool> used(segments.size(), false);
    int open_chains = 0;
    // Each unused segment starts a ring, which then follows the segment starting where the current
    // one ends until it returns to the start.
    for (size_t i = 0; i < segments.size(); ++i) {
        if (used[i]) continue;
        std::vector<std::pair<long, long>> ring;  // unwrapped longitude units, latitude units
        size_t cur = i;
        bool closed = false;
        while (true) {
            used[cur] = true;
            const Segment& s = segments[cur];
            for (int p = s.first; p < s.first + s.count; ++p) {
                // With a turn of 100 units, a step from 98 to 2 is stored as 98 to 102.
                long lon = bins.lon_units(s.bin, p), lat = bins.lat_units(s.bin, p);
                if (!ring.empty()) {
                    // Keep longitudes continuous across 0/360.
                    long prev = ring.back().first;
                    while (lon - prev > bins.turn() / 2) lon -= bins.turn();
                    while (prev - lon > bins.turn() / 2) lon += bins.turn();
                    // The last point of one segment is the first of the next, so the joint would
                    // otherwise appear twice.
                    if (ring.back() == std::make_pair(lon, lat)) continue;
                }
                ring.push_back({lon, lat});
            }
            if (s.inside) {
                closed = true;
                break;
            }
            auto next = by_start.find(key(s, s.first + s.count - 1));
            if (next == by_start.end()) break;
            if (next->second == i) {
                closed = true;
                break;
            }
            // Running into a segment already taken, other than the ring's start, ends the chain as
            // open. Without this stop the loop could circle forever.
            if (used[next->second]) break;
            cur = next->second;
        }
        // A few tiny islands lose a piece in the binning; they are closed across the gap.
        if (!closed) ++open_chains;
        if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
        if (ring.size() < 3) continue;
        tag_mapline line;
        line.kind = MAPLINE_LAND;
        line.closed = 1;
        line.area = segments[i].level;
        // An ordinary ring ends near the longitude it began at, so this is small. Around the pole
        // the unwrapped longitudes add up to nearly a full turn.
        long winding = ring.back().first - ring.front().first;
        for (const auto& p : ring) line.points.push_back(to_point(bins, p.first, p.second));
        if (std::labs(winding) > bins.turn() / 2) {
            // A ring around the pole: close it along the South Pole, 10 degrees a step.
            line.area = 7;
            double end = bins.degrees(ring.back().first), start = bins.degrees(ring.front().first);
            // Walks back from the ring's end to its start along latitude unit 0, which is 90
            // south. From 359 to 0 it adds 359, 349 and so on down to 9, and the start itself
            // follows after the loop.
            double step = end > start ? -10 : 10;
            for (double lon = end; (step < 0 ? lon > start : lon < start); lon += step)
                line.points.push_back(to_point(bins, long(std::lround(lon / bins.degrees(1))), 0));
            line.points.push_back(to_point(bins, ring.front().first, 0));
        }
        line.count = int(line.points.size());
        lines.push_back(std::move(line));
    }
    if (open_chains)
        std::printf("read_gshhg_shorelines(): closed %d shorelines across a gap\n", open_chains);
    return lines;
}

// Each segment becomes a line of its own, cut at the bin edges, with its level stored as the area.
// Segments with a level above max_level are left out.
std::vector<tag_mapline> read_gshhg_lines(const std::string& path, int kind, int max_level) {
    std::vector<tag_mapline> lines;
    netcdfFile nc(path);
    Bins bins;
    if (!nc.ok() || !bins.load(nc)) {
        std::fprintf(stderr, "read_gshhg_lines(): %s is not a binned line file\n", path.c_str());
        return lines;
    }
    std::vector<int> counts = nc.ints("N_points_for_a_segment");
    std::vector<int> levels = nc.ints("Hierarchial_level_of_a_segment");
    std::vector<int> first_point = nc.ints("Id_of_first_point_in_a_segment");
    for (int b = 0; b < bins.nx * bins.ny; ++b)
        for (int k = 0; k < bins.segment_count[size_t(b)]; ++k) {
            size_t s = size_t(bins.first_segment[size_t(b)] + k);
            if (s >= counts.size() || s >= levels.size() || s >= first_point.size()) continue;
            if (levels[s] < 1 || levels[s] > max_level || counts[s] < 2 ||
                size_t(first_point[s]) + size_t(counts[s]) > bins.dx.size())
                continue;
            tag_mapline line;
            line.kind = kind;
            line.area = levels[s];
            for (int p = first_point[s]; p < first_point[s] + counts[s]; ++p)
                line.points.push_back(to_point(bins, bins.lon_units(b, p), bins.lat_units(b, p)));
            line.count = int(line.points.size());
            lines.push_back(std::move(line));
        }
    return lines;
}
