// Lines with ticks across them: the frost line (with end brackets) and bars.

#include <algorithm>

#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mLineView.h"

namespace {

// Ticks of length k to the right of the line every g along it, as separate lines.
void draw_ticks(const mLineView& view, const std::vector<tag_mpointex>& p, float k, float g) {
    if (p.size() < 2) return;
    const int n = static_cast<int>(p.size());
    const double length = view.length(p);
    std::vector<tag_mpointex> segments;
    for (double t = g; t < length; t += g) {
        tag_mpointex q;
        int j = std::min(view.findPoint(p.data(), n, float(t), &q), n - 2);
        double d = view.direction(p[j], p[j + 1]);
        segments.push_back(q);
        segments.push_back(view.offset(q, d - 90.0, k));
    }
    draw_points(1, segments);
}

// Four-point bracket at p: down by k, then across by e (to the right when
// `right`, else to the left), then back up.
void draw_bracket(const mLineView& view, const tag_mpointex& p, float k, float e, bool right) {
    const double across = right ? 0.0 : 180.0;
    tag_mpointex foot = view.offset(p, -90.0, k);
    tag_mpointex points[4] = {p, foot, view.offset(foot, across, e, p), view.offset(p, across, e)};
    draw_points(3, points, 4);
}

}  // namespace

void mGraphicLinestrip::DrawFrostline(int count, const float* lon, const float* lat) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    if (p.empty()) return;
    const float k = view.pick(15, 0.04f, 0.02f);
    const float e = view.pick(20, 0.06f, 0.03f);
    DrawBaseline(p.data(), static_cast<int>(p.size()));
    draw_bracket(view, p.front(), k, e, true);
    draw_bracket(view, p.back(), k, e, false);
    draw_ticks(view, p, k, view.pick(40, 0.08f, 0.04f));
}

void mGraphicLinestrip::DrawBars(int count, const float* lon, const float* lat) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    if (p.size() < 2) return;
    DrawBaseline(p.data(), static_cast<int>(p.size()));
    draw_ticks(view, p, view.pick(20, 0.06f, 0.03f), view.pick(40, 0.08f, 0.04f));
}
