// Semicircles and triangles standing on chords of a line: the fronts, the dry
// line and the temperature trough.

#include <algorithm>
#include <cmath>

#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mLineView.h"
#include "mgral/mgral.h"
#include "util/mColor.h"

namespace {

const unsigned int kRed = 0xFFFF0000;
const unsigned int kBlue = 0xFF0000FF;
const unsigned int kYellow = 0xFFFFFF00;

// Lengths that should be equal on screen differ by rounding only.
const double kSlack = 1e-4;

// The alpha byte is dropped; shapes take only red, green and blue.
void select_rgb(unsigned int colour) {
    float r, g, b;
    mcolor_get_norm_component(colour, r, g, b);
    mgral::foregroundColor3f(r, g, b);
}

}  // namespace

void DrawSemicircle(const mLineView& view, const tag_mpointex* a, const tag_mpointex* b,
                    unsigned int colour, bool outline) {
    tag_mpointex m = view.midpoint(*a, *b);
    // The chord is the diameter. The 21 points are its two ends plus 19 arc points, 10 degrees
    // apart from 0 to 180.
    double r = mLineView::chord(*a, *b) / 2;
    tag_mpointex points[21];
    // The arc runs from one end of the chord to the other through the right side.
    if (view.dimension == GRAPHICS_2D_PLANE) {
        points[0] = *a;
        points[1] = *b;
        double start = view.direction(*a, *b);
        for (int k = 0; k <= 18; ++k) points[2 + k] = view.place(m, start - 10.0 * k, r, 0);
    } else {
        // The same half disc as on the flat chart, but with its points in the opposite winding:
        // swapping the ends and adding the angle instead of subtracting it keeps the bulge on the
        // right of a -> b.
        points[0] = *b;
        points[1] = *a;
        double start = view.direction(*b, *a);
        for (int k = 0; k <= 18; ++k) points[2 + k] = view.place(m, start + 10.0 * k, r, 0);
    }
    select_rgb(colour);
    draw_points(outline ? 3 : 9, points, 21);
}

void DrawTriangle(const mLineView& view, const tag_mpointex* a, const tag_mpointex* b,
                  unsigned int colour) {
    tag_mpointex m = view.midpoint(*a, *b);
    double side = mLineView::chord(*a, *b);
    // On the globe the triangle is equilateral (0.866 is about half the root of 3); elsewhere it
    // is flatter, a side of 30 giving a height of 15.
    double height = view.dimension == GRAPHICS_3D_SPHERE ? 0.866 * side : side / 2;
    tag_mpointex points[3] = {*a, *b, view.place(m, view.direction(*a, *b) + 90.0, height, 0)};
    select_rgb(colour);
    draw_points(4, points, 3);
}

// Draws the baseline, then walks along it by distance, setting pairs of shapes on chords of length
// s with a gap between pairs. The code only chooses shapes, colours and sides.
void mGraphicLinestrip::DrawFront(int c, int count, const float* lon, const float* lat) {
    mLineView view;
    const double s = view.pick(30, 0.12f, 0.06f);
    const double gap = view.pick(120, 0.4f, 0.2f);
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    DrawBaseline(p.data(), n);
    const double length = view.length(p);
    const double slack = kSlack * s;
    // A line too short for one pair keeps just its baseline.
    if (2 * s > length + slack) return;
    // Pairs are centred: half of what whole gaps leave over comes first.
    double h = (length - std::trunc(length / gap) * gap) / 2;
    double t = h;
    // Keeps one pair on short lines. At length 100, h is 50 but a pair must start by 40, so
    // without this the loop would draw nothing; t becomes 40 and the pair ends at the line's end.
    if (length < 2 * s + h) t = std::max(0.0, length - 2 * s);
    while (t <= length - 2 * s + slack) {
        tag_mpointex p0, p1, p2;
        view.findPoint(p.data(), n, float(t), &p0);
        view.findPoint(p.data(), n, float(t + s), &p1);
        view.findPoint(p.data(), n, float(t + 2 * s), &p2);
        switch (c) {
            case 142:
            case 207:
                // Semicircles bulge to the right of their chord and triangles point to the left,
                // so semicircles get their ends reversed to stand on the left of the line, as
                // triangles do in forward order.
                DrawSemicircle(view, &p1, &p0, kRed, false);
                DrawSemicircle(view, &p2, &p1, kRed, false);
                break;
            case 145:
            case 220:
                DrawTriangle(view, &p0, &p1, kBlue);
                DrawTriangle(view, &p1, &p2, kBlue);
                break;
            case 143:
            case 219:
                DrawTriangle(view, &p0, &p1, kBlue);
                DrawSemicircle(view, &p2, &p1, kRed, false);
                break;
            case 144:
            case 208:
                DrawSemicircle(view, &p1, &p0, kRed, false);
                // The reversed chord puts this triangle on the right of the line, opposite the
                // semicircle.
                DrawTriangle(view, &p2, &p1, kBlue);
                break;
            case 210:
                DrawSemicircle(view, &p1, &p0, kYellow, false);
                DrawSemicircle(view, &p2, &p1, kYellow, false);
                break;
            case 222:
                DrawTriangle(view, &p0, &p1, kYellow);
                DrawTriangle(view, &p1, &p2, kYellow);
                break;
            // Any other code leaves the bare baseline.
            default: return;
        }
        t += 2 * s + gap;
    }
}

// Outlined semicircles stand end to end on the left of the line. With s = 30 and length 100 they
// start at 0, 30 and 60, and the last 10 shows only the baseline.
void mGraphicLinestrip::DrawDryline(int count, const float* lon, const float* lat,
                                    unsigned int col) {
    mLineView view;
    const double s = view.pick(30, 0.1f, 0.05f);
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    DrawBaseline(p.data(), n);
    const double length = view.length(p);
    if (length + kSlack * s < s) return;
    tag_mpointex prev = p[0];
    double t = 0;
    do {
        tag_mpointex q;
        view.findPoint(p.data(), n, float(t + s), &q);
        DrawSemicircle(view, &q, &prev, col, true);
        // Reusing the end point makes neighbouring arcs meet exactly and saves a second search.
        prev = q;
        t += s;
    } while (t <= length - s + kSlack * s);
}

// Unlike the other two, this draws no baseline: the row of triangles is the line. They point to
// its left and advance by 1.5 s, leaving half a side between them; with s = 30 and length 100 they
// cover 0 to 30 and 45 to 75.
void mGraphicLinestrip::DrawTempTrough(int count, const float* lon, const float* lat,
                                       unsigned int col) {
    mLineView view;
    const double s = view.pick(30, 0.1f, 0.05f);
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    const double length = view.length(p);
    // The loop tests its condition only after drawing, so a line shorter than one side has to be
    // turned away here.
    if (length + kSlack * s < s) return;
    double t = 0;
    do {
        tag_mpointex a, b;
        view.findPoint(p.data(), n, float(t), &a);
        view.findPoint(p.data(), n, float(t + s), &b);
        DrawTriangle(view, &a, &b, col);
        t += 1.5 * s;
    } while (t <= length - s + kSlack * s);
}
