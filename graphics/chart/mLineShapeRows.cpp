// Rows of the toolkit's shapes along a line, the convergence line, the filled
// area and the 35 C line.

#include <algorithm>

#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mLineView.h"
#include "mgral/mgral.h"

namespace {

// Hands one shape to the toolkit call of the current view. The flat map has no depth, so z is
// dropped there.
void draw_shape(const mLineView& view, int shape, const tag_mpointex& at, double angle,
                float size) {
    switch (view.dimension) {
        case GRAPHICS_2D_PLANE:
            mGraphicComponent::drawShape(shape, at.x, at.y, float(angle), size);
            break;
        case GRAPHICS_3D_CUBE:
            mGraphicComponent::drawShape3dcube(shape, at.x, at.y, at.z, float(angle), size);
            break;
        default:
            mGraphicComponent::drawShape3dsphere(shape, at.x, at.y, at.z, float(angle), size);
            break;
    }
}

}  // namespace

void mGraphicLinestrip::DrawLineWithSymbols(int count, const float* lon, const float* lat,
                                            int shape, bool drawLine) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    if (drawLine) DrawBaseline(p.data(), n);
    const double s = view.pick(40, 0.15f, 0.08f);
    const float factor = view.pick(0.15f, 0.15f, 0.075f);
    const double length = view.length(p);
    // A line shorter than one spacing keeps its baseline, if asked for, but gets no shapes.
    if (length < s) return;
    float width = mgral::getLineWidth();
    mgral::setLineWidth(2);
    // A shape stands at the start of each whole spacing that fits: a flat line of 100 with s = 40
    // gets them at 0 and 40, since 80 is beyond 100 - 40.
    for (double t = 0; t <= length - s; t += s) {
        tag_mpointex q;
        // findPoint can answer n - 1 at the end of the line, where p[j + 1] would run past the
        // vertices, so the index is held to the last segment.
        int j = std::min(view.findPoint(p.data(), n, float(t), &q), n - 2);
        // The angle is taken backwards along the segment, from its end to its start, and then
        // turned by 90 degrees. A segment running right on the flat map gives 180 - 90 = 90.
        draw_shape(view, shape, q, view.shape_angle(p[j + 1], p[j]) - 90.0, factor);
    }
    mgral::setLineWidth(width);
}

void mGraphicLinestrip::DrawConvergence(int count, const float* lon, const float* lat,
                                        unsigned int) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    const double c = view.pick(30, 0.08f, 0.06f);
    const float factor = view.pick(0.15f, 0.15f, 0.1f);
    const double length = view.length(p);
    if (length < 2 * c) return;
    float width = mgral::getLineWidth();
    mgral::setLineWidth(2);
    // One pass covers two cells, shape 3 on the first and shape 4 on the second. A pass starts as
    // long as one cell still fits: a flat line of 100 with c = 30 has passes at 0 and 60, and the
    // second one's e, asked for at 120, becomes the last vertex.
    for (double t = 0; t <= length - c; t += 2 * c) {
        tag_mpointex a, b, e;
        view.findPoint(p.data(), n, float(t), &a);
        view.findPoint(p.data(), n, float(t + c), &b);
        view.findPoint(p.data(), n, float(t + 2 * c), &e);
        double first = view.shape_angle(b, a) - 90.0;
        // On the globe both shapes of a pair share the first cell's angle; in the other views the
        // second shape follows its own cell, so the row bends with the line.
        double second =
            view.dimension == GRAPHICS_3D_SPHERE ? first : view.shape_angle(e, b) - 90.0;
        draw_shape(view, 3, view.midpoint(a, b), first, factor);
        draw_shape(view, 4, view.midpoint(b, e), second, factor);
    }
    mgral::setLineWidth(width);
}

void mGraphicLinestrip::DrawFilledArea(int count, const float* lon, const float* lat) {
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(count, lon, lat);
    // Counted after lift, which drops points the projection can't place, so an area given with
    // three or more points may still end here.
    if (p.size() < 3) return;
    // Counter-clockwise on screen, as the 3D views keep only such faces.
    if (view.screen_area(p) < 0) std::reverse(p.begin(), p.end());
    draw_points(9, p);
}

void mGraphicLinestrip::DrawTemp35c(int count, const float* lon, const float* lat) {
    // The temporary view is gone after this statement; the vertices are returned by value and
    // don't depend on it.
    std::vector<tag_mpointex> p = mLineView().lift(count, lon, lat);
    DrawBaseline(p.data(), static_cast<int>(p.size()));
}
