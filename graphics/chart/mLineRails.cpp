// Lines with a second rail beside them: arrows, double lines, the jet core.

#include <algorithm>
#include <cmath>

#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mLineView.h"
#include "mgral/mgral.h"
#include "util/mColor.h"

namespace {

// Direction of the segment starting at vertex i; the last vertex takes the last segment's.
double segment_direction(const mLineView& view, const std::vector<tag_mpointex>& p, size_t i) {
    // Unsigned arithmetic, so p needs at least two vertices; the drawing methods return early on
    // fewer. With four vertices, i = 3 gives j = 2, the segment from vertex 2 to vertex 3.
    size_t j = std::min(i, p.size() - 2);
    return view.direction(p[j], p[j + 1]);
}

// Each vertex moved by d to the left of its drawing direction (needs two vertices).
std::vector<tag_mpointex> rail(const mLineView& view, const std::vector<tag_mpointex>& p, float d) {
    // As many vertices as p, so q[i] is the partner of p[i]; the band of a wide arrow is built on
    // that pairing.
    std::vector<tag_mpointex> q(p.size());
    // Angles grow counter-clockwise as seen on screen, so adding 90 degrees to the drawing
    // direction points to the left of the line.
    for (size_t i = 0; i < p.size(); ++i)
        q[i] = view.offset(p[i], segment_direction(view, p, i) + 90.0, d);
    return q;
}

void push_segment(std::vector<tag_mpointex>* out, const tag_mpointex& a, const tag_mpointex& b) {
    out->push_back(a);
    out->push_back(b);
}

}  // namespace

// The plain arrow runs through the same head code as the wide one: w is 0 and q is a copy of p, so
// pn and qn coincide and the head is centred on the line's end.
void mGraphicLinestrip::DrawArrow(int count, const float* lon, const float* lat, bool wide) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    if (p.size() < 2) return;
    const float w = wide ? view.pick(8, 0.04f, 0.02f) : 0.0f;
    const float head = view.pick(20, 0.1f, 0.05f);
    const float head_length = view.pick(25, 0.125f, 0.125f);
    std::vector<tag_mpointex> q = p;
    if (wide) {
        q = rail(view, p, w);
        // The band's quadrilaterals P_i P_i+1 Q_i+1 Q_i, as one strip whose
        // triangles turn counter-clockwise on screen (the 3D views cull the others).
        std::vector<tag_mpointex> band;
        band.reserve(2 * p.size());
        // The left rail goes first in each pair. Swapping q[i] and p[i] would turn the triangles
        // clockwise.
        for (size_t i = 0; i < p.size(); ++i) push_segment(&band, q[i], p[i]);
        draw_points(5, band);
    } else {
        DrawBaseline(p.data(), static_cast<int>(p.size()));
    }
    const tag_mpointex& pn = p.back();
    const tag_mpointex& qn = q.back();
    double d = view.direction(p[p.size() - 2], pn);
    // What is left of the head's width is shared between both sides of the band. Flat and wide
    // this is (20 - 8) / 2 = 6, a base of 6 + 8 + 6 = 20; without a band it is 10 on either side.
    float h = (head - w) / 2;
    // Right corner, tip, left corner: counter-clockwise like the band. The three offsets use the
    // frame at pn, so on the globe they are laid off along the same tangent directions.
    tag_mpointex tri[3] = {view.offset(pn, d - 90.0, h),
                           view.offset(view.midpoint(pn, qn), d, head_length, pn),
                           view.offset(qn, d + 90.0, h, pn)};
    draw_points(4, tri, 3);
}

void mGraphicLinestrip::DrawDoubleline(int count, const float* lon, const float* lat, bool rungs) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    if (p.size() < 2) return;
    std::vector<tag_mpointex> q = rail(view, p, view.pick(8, 0.04f, 0.02f));
    DrawBaseline(p.data(), static_cast<int>(p.size()));
    DrawBaseline(q.data(), static_cast<int>(q.size()));
    if (!rungs) return;
    const double r = view.pick(30, 0.15f, 0.075f);
    const double length = view.length(p);
    const int n = static_cast<int>(p.size());
    std::vector<tag_mpointex> segments;
    if (length > 0) {
        // Both rails are sampled at the same distance t from their own start. Where a bend makes q
        // shorter than p, findPoint answers with q's last vertex for the remaining rungs.
        for (double t = 0; t < length; t += r) {
            tag_mpointex a, b;
            view.findPoint(p.data(), n, float(t), &a);
            view.findPoint(q.data(), n, float(t), &b);
            push_segment(&segments, a, b);
        }
    }
    // The loop stops short of the end, so the closing rung is added here: a flat line of 100 gets
    // rungs at 0, 30, 60 and 90, then this one at 100.
    push_segment(&segments, p.back(), q.back());
    draw_points(1, segments);
}

void mGraphicLinestrip::DrawJetCore(int count, const float* lon, const float* lat,
                                    unsigned int col) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    if (p.size() < 2) return;
    const int n = static_cast<int>(p.size());
    std::vector<tag_mpointex> q = rail(view, p, view.pick(10, 0.05f, 0.025f));
    // The rails are drawn before col and width 1 are set, which are meant for the diagonals
    // between them.
    DrawBaseline(p.data(), n);
    DrawBaseline(q.data(), n);
    float r, g, b;
    mcolor_get_norm_component(col, r, g, b);
    mgral::foregroundColor3f(r, g, b);
    float width = mgral::getLineWidth();
    mgral::setLineWidth(1);
    const double l1 = view.length(p), l2 = view.length(q);
    if (l1 > 0) {
        const double e = view.pick(6, 0.03f, 0.015f);
        // At least one cell: a core shorter than a cell gets one pair of diagonals.
        const double k = std::max(1.0, std::trunc(l1 / e));
        std::vector<tag_mpointex> segments;
        tag_mpointex prev_p = p[0], prev_q = q[0];
        double t1 = 0, t2 = 0;
        // The first pass runs before the length is tested. With e = 6 and l1 = 20 the passes end
        // at 6, 12, 18 and 24, and the last one is held at the final vertex by findPoint.
        do {
            tag_mpointex a, bq;
            t1 += e;
            view.findPoint(p.data(), n, float(t1), &a);
            // The second rail is cut into k equal steps of its own length, so the cells stay in
            // step although the rails differ in length. For l1 = 20 and e = 6, k is 3 and the step
            // is l2 / 3.
            t2 += l2 / k;
            view.findPoint(q.data(), n, float(t2), &bq);
            push_segment(&segments, prev_p, bq);
            push_segment(&segments, prev_q, a);
            prev_p = a;
            prev_q = bq;
        } while (l1 > t1);
        draw_points(1, segments);
    }
    mgral::setLineWidth(width);
}
