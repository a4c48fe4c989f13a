// The sine-wave line: a row of bumps on the left of the line ending in an arrow head.

#include <algorithm>
#include <cmath>

#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mLineView.h"

namespace {

const double kPi = 3.14159265358979323846;

// The 37 points of one bump on the chord a-b (a first), rising d / 3 at its middle.
void append_bump(const mLineView& view, const tag_mpointex& a, const tag_mpointex& b,
                 std::vector<tag_mpointex>* out) {
    tag_mpointex m = view.midpoint(a, b);
    double d = mLineView::chord(a, b);
    double dir = view.direction(a, b);
    for (int k = -18; k <= 18; ++k) {
        double u = k * d / 36, v = d > 0 ? (d / 6) * (1 + std::cos(2 * kPi * u / d)) : 0;
        out->push_back(view.place(m, dir, u, v));
    }
}

}  // namespace

void mGraphicLinestrip::DrawSineWave(int count, const float* lon, const float* lat) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    const double period = view.pick(42, 0.1f, 0.05f);
    const double length = view.length(p);
    // Bumps follow each other end to end, so they and the tail make one strip.
    std::vector<tag_mpointex> strip;
    int j = -1;
    tag_mpointex last_b = p[0];
    if (length > 2 * period) {
        for (double t = 0; t < length - period; t += period) {
            tag_mpointex a, b;
            view.findPoint(p.data(), n, float(t), &a);
            j = view.findPoint(p.data(), n, float(t + period), &b);
            if (!strip.empty()) strip.pop_back();  // the bump starts where the last ended
            append_bump(view, a, b, &strip);
            last_b = b;
        }
    }
    if (j < 0) {
        strip = p;
    } else {
        strip.back() = last_b;
        for (int i = j + 1; i < n; ++i) strip.push_back(p[i]);
    }
    DrawBaseline(strip.data(), static_cast<int>(strip.size()));

    const tag_mpointex& tip = p[n - 1];
    double d = view.direction(p[n - 2], tip);
    const float half = view.pick(10, 0.05f, 0.02f);
    const float head = view.pick(25, 0.125f, 0.05f);
    tag_mpointex tri[3] = {view.offset(tip, d - 90.0, half), view.offset(tip, d, head),
                           view.offset(tip, d + 90.0, half)};
    draw_points(4, tri, 3);
}
