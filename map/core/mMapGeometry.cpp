/*
 * Turns map outlines in longitude and latitude into lines ready to draw, and builds the graticule.
 * clip_map copies raw_lines into drawn_lines, cut and marked at the seam, and leaves the raw lines
 * as they were. proj_map then overwrites drawn_lines with image coordinates, so each new
 * projection needs clip_map again before it. The graticule goes through the same projection step,
 * which uses the seam marks to choose a chart edge and splits lines at points that cannot be
 * projected.
 */
#include "map/core/mMapGeometry.h"

#include <cmath>
#include <cstdio>

#include "map/core/mMapProjection.h"
#include "map/core/mclip.h"

// A centre of 110 gives -70 and one of -100 gives 80; centres within -180..180 keep the seam in
// that range.
float map_seam_longitude(float center_lon) {
    return center_lon > 0 ? center_lon - 180 : center_lon + 180;
}

namespace {

bool at_pole(const tag_mpoint& p) { return std::fabs(p.y) >= 89.99f; }

// A closed ring that goes once round a pole without coming back along it: its longitudes
// add up to a whole turn.
bool winds_round_pole(const std::vector<tag_mappoint>& ring) {
    // Sums the longitude steps, each folded into -180..180. An ordinary ring comes back to about
    // 0, one round the pole to about 360 either way: 0, 120, 240 and back gives 120 + 120 + 120.
    // The limit of 180 lies halfway, so rounding does not matter.
    double turn = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        // The modulus takes in the closing edge from the last point to the first.
        double d = ring[(i + 1) % ring.size()].x - ring[i].x;
        // Keeps the loops below short for huge steps. An infinite or NaN step becomes NaN, which
        // ends both loops and makes the ring count as not winding.
        if (!(std::fabs(d) <= 720)) d = std::remainder(d, 360.0);  // far, or not a number
        while (d > 180) d -= 360;
        while (d < -180) d += 360;
        turn += d;
    }
    return std::fabs(turn) > 180;
}

}  // namespace

void clip_map(micaps_map& map, float seam) {
    mclip clipper;
    clipper.setClipLon(seam);
    map.drawn_lines.clear();
    map.max_points = 0;
    std::vector<tag_mpoint> input, pieces[2];
    auto on_seam = [seam](const tag_mpoint& p) {
        return p.x == seam || p.x == seam + 360 || p.x == seam - 360;
    };
    for (const tag_mapline& raw : map.raw_lines) {
        if (raw.points.empty()) continue;
        input.clear();
        for (const tag_mappoint& p : raw.points) input.push_back({p.x, p.y, 0});
        int n = clipper.clip(input, pieces, raw.closed != 0);
        const bool round_pole = raw.closed && winds_round_pole(raw.points);
        for (int k = 0; k < n; ++k) {
            // The copy carries over the raw line's other fields, such as its value and kind;
            // points and marks are then refilled.
            tag_mapline line = raw;
            line.points.clear();
            line.on_seam.clear();
            bool any = false;
            for (const tag_mpoint& p : pieces[k]) {
                line.points.push_back({p.x, p.y, p.z});
                const unsigned char mark =
                    (on_seam(p) ? MAP_MARK_SEAM : 0) | (at_pole(p) ? MAP_MARK_POLE : 0);
                line.on_seam.push_back(mark);
                any = any || mark;
            }
            // A ring round the pole cut once at the seam: the piece's closing edge joins the seam
            // to where the ring began, across the chart.
            const std::vector<tag_mpoint>& piece = pieces[k];
            if (round_pole && piece.size() > 2 && on_seam(piece.front()) != on_seam(piece.back())) {
                line.on_seam.back() |= MAP_MARK_CUT;
                any = true;
            }
            // Marks are either absent or one per point; project_line compares the two sizes to
            // tell which.
            if (!any) line.on_seam.clear();
            line.count = int(line.points.size());
            if (line.count > map.max_points) map.max_points = line.count;
            map.drawn_lines.push_back(std::move(line));
        }
    }
}

namespace {

// A point on the seam lies on both edges of the chart and projects to either one; moved a
// hair toward its neighbours it lands on the edge of its own side.
float seam_point_lon(const tag_mapline& line, size_t i) {
    // Searches outward for the nearest point off the seam at another longitude. With the seam at
    // 180 and that neighbour at 175, the result is 179.999.
    const float lon = line.points[i].x;
    for (size_t d = 1; d < line.points.size(); ++d) {
        // When d exceeds i, i - d wraps to a huge index, which the range check below drops.
        for (size_t j : {i - d, i + d}) {
            if (j >= line.points.size() || (line.on_seam[j] & MAP_MARK_SEAM)) continue;
            const float toward = line.points[j].x;
            if (toward != lon) return lon + (toward > lon ? 1e-3f : -1e-3f);
        }
    }
    // No neighbour shows a side, so the longitude stays as it is.
    return lon;
}

// Projects a line's points; runs of at least two projectable points become
// lines of their own. A closed line that projects whole stays closed; a broken
// one has its last and first runs joined and becomes open. Seam marks follow
// their points.
void project_line(const tag_mapline& line, int handle, std::vector<tag_mapline>& out) {
    struct Run {
        std::vector<tag_mappoint> points;
        std::vector<unsigned char> on_seam;
    };
    const bool marked = line.on_seam.size() == line.points.size();
    std::vector<Run> runs(1);
    bool broken = false, first_ok = false, last_ok = false;
    for (size_t i = 0; i < line.points.size(); ++i) {
        float x = 0, y = 0;
        const float lon = marked && (line.on_seam[i] & MAP_MARK_SEAM) ? seam_point_lon(line, i)
                                                                      : line.points[i].x;
        bool ok = project_world2image(handle, x, y, 1, lon, line.points[i].y) == 0;
        if (i == 0) first_ok = ok;
        last_ok = ok;
        if (ok) {
            runs.back().points.push_back({x, y, 0});
            if (marked) runs.back().on_seam.push_back(line.on_seam[i]);
        } else {
            broken = true;
            // A new run starts only after a filled one, so several failures in a row leave no
            // empty runs between.
            if (!runs.back().points.empty()) runs.emplace_back();
        }
    }
    // Drops the empty run left by a failure at the end, or by a line with no projectable point.
    if (runs.back().points.empty()) runs.pop_back();
    // In a ring of points 0..9 where 4 and 5 fail, the runs 0..3 and 6..9 become 6..9, 0..3,
    // because the edge from 9 to 0 is still whole. If either end point failed, that edge is gone
    // and the runs stay apart.
    if (broken && line.closed && runs.size() > 1 && first_ok && last_ok) {
        Run& last = runs.back();
        last.points.insert(last.points.end(), runs.front().points.begin(),
                           runs.front().points.end());
        last.on_seam.insert(last.on_seam.end(), runs.front().on_seam.begin(),
                            runs.front().on_seam.end());
        runs.erase(runs.begin());
    }
    for (Run& run : runs) {
        // A lone point between two breaks has no edge to draw; an unbroken line is kept whatever
        // its length.
        if (broken && run.points.size() < 2) continue;
        tag_mapline piece = line;
        piece.points = std::move(run.points);
        piece.on_seam = std::move(run.on_seam);
        piece.count = int(piece.points.size());
        if (broken) piece.closed = 0;
        out.push_back(std::move(piece));
    }
}

void project_lines(std::vector<tag_mapline>& lines, int handle, int& max_points) {
    std::vector<tag_mapline> projected;
    projected.reserve(lines.size());
    for (const tag_mapline& line : lines) project_line(line, handle, projected);
    lines.swap(projected);
    // Breaking and joining change the point counts, so the maximum is taken afresh.
    max_points = 0;
    for (const tag_mapline& line : lines)
        if (line.count > max_points) max_points = line.count;
}

}  // namespace

void proj_map(micaps_map& map, int handle) {
    project_lines(map.drawn_lines, handle, map.max_points);
}

int create_lonlat_lines(micaps_map& map, int handle, float seam, float dlon, float dlat) {
    map.grid_lines.clear();
    // Written as a negation so that NaN intervals are refused as well.
    if (!(dlon > 0) || !(dlat > 0)) {
        std::fprintf(stderr, "create_lonlat_lines(): grid intervals must be positive (%g, %g)\n",
                     dlon, dlat);
        return -1;
    }
    // Rounds the seam to the nearest ten degrees, halves away from zero: -67 becomes -70 and 113
    // becomes 110.
    float s = float(int(seam * 0.1f + (seam < 0 ? -0.5f : 0.5f)) * 10);
    // The grid spans one turn with a start that is never positive: -70 gives -70..290, and 80
    // gives -280..80.
    float start = s <= 0 ? s : s - 360, end = s <= 0 ? s + 360 : s;
    // The small addend keeps the last meridian when the division falls just short of a whole
    // number. At 10 degrees there are 37, the first and last a full turn apart.
    int meridians = int(std::floor((end - start) / dlon + 1e-4f)) + 1;
    for (int i = 0; i < meridians; ++i) {
        tag_mapline line;
        line.value = start + i * dlon;
        line.kind = MAPLINE_MERIDIAN;
        // One point per degree lets the line bend with the projection; meridians stop at 80
        // degrees on both sides.
        for (int lat = -80; lat <= 80; ++lat) line.points.push_back({line.value, float(lat), 0});
        line.count = int(line.points.size());
        map.grid_lines.push_back(std::move(line));
    }
    int parallels = int(std::floor(160 / dlat + 1e-4f)) + 1;
    for (int i = 0; i < parallels; ++i) {
        tag_mapline line;
        line.value = -80 + i * dlat;
        line.kind = MAPLINE_PARALLEL;
        line.closed = 1;
        for (int lon = 0; lon <= 360; ++lon) line.points.push_back({start + lon, line.value, 0});
        line.count = int(line.points.size());
        map.grid_lines.push_back(std::move(line));
    }
    if (handle != -1) {
        // max_points belongs to the drawn lines, so the graticule's own maximum is thrown away.
        int unused;
        project_lines(map.grid_lines, handle, unused);
    }
    return 0;
}
