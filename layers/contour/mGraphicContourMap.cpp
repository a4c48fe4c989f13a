/*
 * Cuts traced contour lines and shaded bands at the map's seam, so that no piece runs across the
 * image from one side to the other. When the projection changes, the clipped lists are rebuilt
 * from the uncut isolines and shades before the batch list is generated. Points pass through a
 * fixed chain: grid nodes, extra points for bands, longitudes wrapped, the cut, latitudes held
 * within the projection's limits, and nodes again. The sphere view leaves the clipping to the base
 * class.
 */
#include "layers/contour/mGraphicContourMap.h"

#include <algorithm>
#include <cmath>

#include "graphics/mMissingCells.h"
#include "layers/contour/mContourSeam.h"
#include "map/core/micapsproj_param.h"

mGraphicContourMap::mGraphicContourMap(const micaps_data4& grid, const micaps_data4& filled,
                                       const tag_isoline_layer& traced,
                                       const tagGraphicContourParam& param,
                                       CoordinateConverter* converter)
    : mGraphicContour(grid, filled, traced, param, converter) {
    init();
    missing_image = new_missing_cells_image(grid);
}

mGraphicContourMap::~mGraphicContourMap() {}

void mGraphicContourMap::OnProjChange() {
    if (proj_param.is_clip_required()) clip_contour();
    GenBatchList();
}

namespace {

std::vector<tag_mpoint> raw_points(const std::vector<tag_isoline_node>& nodes) {
    std::vector<tag_mpoint> pts;
    pts.reserve(nodes.size());
    for (const tag_isoline_node& n : nodes)
        pts.push_back({static_cast<float>(n.x), static_cast<float>(n.y), 0.0f});
    return pts;
}

// Longitudes above 180 into -180..180.
std::vector<tag_mpoint> wrapped(std::vector<tag_mpoint> pts) {
    // 190 becomes -170, while 180 itself stays. One turn is taken off at most, so longitudes are
    // expected not to exceed 540.
    for (tag_mpoint& p : pts)
        if (p.x > 180.0f) p.x -= 360.0f;
    return pts;
}

std::vector<tag_mpoint> as_points(const std::vector<tag_isoline_node>& nodes) {
    return wrapped(raw_points(nodes));
}

std::vector<tag_isoline_node> as_nodes(const std::vector<tag_mpoint>& pts) {
    std::vector<tag_isoline_node> nodes(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        nodes[i].x = pts[i].x;
        nodes[i].y = pts[i].y;
        nodes[i].end_flag = i == 0 || i + 1 == pts.size();
    }
    return nodes;
}

// Band outlines have straight edges along whole rows of the grid: they get a
// point every degree, so that they bend with the projection and no edge is
// longer than half the globe.
std::vector<tag_mpoint> densified(const std::vector<tag_mpoint>& pts, bool closed) {
    const float step = 1.0f;
    std::vector<tag_mpoint> out;
    out.reserve(pts.size());
    // A closed outline has one edge more, from the last point back to the first; the modulo below
    // supplies its end.
    size_t edges = closed ? pts.size() : (pts.empty() ? 0 : pts.size() - 1);
    for (size_t i = 0; i < pts.size(); ++i) {
        out.push_back(pts[i]);
        if (i >= edges) break;
        const tag_mpoint& a = pts[i];
        const tag_mpoint& b = pts[(i + 1) % pts.size()];
        float d = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        // An edge of 2.5 degrees gives n = 2, so points at 1/3 and 2/3 and three parts of 0.83
        // degrees; an edge of exactly 1 degree is not divided.
        int n = static_cast<int>(d / step);
        for (int k = 1; k <= n && d > step; ++k) {
            float t = static_cast<float>(k) / (n + 1);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0f});
        }
    }
    return out;
}

// Latitudes beyond the chart's limits brought back to them.
void hold_within(float south, float north, std::vector<tag_mpoint>& pts) {
    for (tag_mpoint& p : pts) p.y = std::max(south, std::min(north, p.y));
}

// A single node coincides with itself and counts as closed; an empty list does not.
bool coincide(const std::vector<tag_isoline_node>& n) {
    return !n.empty() && std::fabs(n.front().x - n.back().x) < 1e-9 &&
           std::fabs(n.front().y - n.back().y) < 1e-9;
}

}  // namespace

void mGraphicContourMap::clip_contour() {
    if (dimension == GRAPHICS_3D_SPHERE) {
        mGraphicContour::clip_contour();
        return;
    }
    float seam = contour_seam_longitude();
    float south, north;
    contour_latitude_limits(converter ? converter->projection_handle() : -1, &south, &north);
    clipped_isolines.clear();
    std::vector<tag_mpoint> pieces[2];
    for (const tag_isoline& line : isolines) {
        // n is 0 after a failed cut, and the line is then left out.
        int n = cut_at_seam(seam, as_points(line.nodes), line.closed, pieces);
        for (int k = 0; k < n; ++k) {
            if (pieces[k].empty()) continue;
            hold_within(south, north, pieces[k]);
            tag_isoline piece;
            piece.value = line.value;
            piece.nodes = as_nodes(pieces[k]);
            piece.node_count = piece.nodes.size();
            // Each piece takes all labels of the line, wherever they lie.
            piece.labels = line.labels;
            piece.label_count = line.labels.size();
            // The cut can open a closed line, so the flag comes from the piece's own ends and is
            // not copied from the line.
            piece.closed = coincide(piece.nodes);
            clipped_isolines.push_back(piece);
        }
    }
    clipped_shades.clear();
    // In the grid's longitudes an edge from 170 to 190 is 20 degrees long and gets points less
    // than a degree apart. Wrapped first, it would run from 170 to -170 and be filled in across
    // 340 degrees, the wrong way round the globe.
    for (const tag_shade_isoline& shade : shades) {
        // Densified first, in the grid's own longitudes: the cutter joins two
        // points the short way round.
        int n = cut_at_seam(seam, wrapped(densified(raw_points(shade.nodes), true)), true, pieces);
        for (int k = 0; k < n; ++k) {
            if (pieces[k].empty()) continue;
            hold_within(south, north, pieces[k]);
            tag_shade_isoline piece;
            piece.level_index = shade.level_index;
            piece.value = shade.value;
            piece.kind = shade.kind;
            piece.nodes = as_nodes(pieces[k]);
            // as_nodes marks the first and last node as ends; a band outline is treated as closed
            // and has none, so the marks are taken off again.
            for (tag_isoline_node& node : piece.nodes) node.end_flag = false;
            piece.node_count = piece.nodes.size();
            clipped_shades.push_back(piece);
        }
    }
}
