/*
 * Classifies a stroke by its direction in x or, when x turns back, by the way it bends at an
 * outermost interior point.
 */
#include "util/mStrokeOrientation.h"

namespace {

// The extreme interior point of one pass: leftmost or rightmost x, ties
// broken toward the lowest or highest y.
int extremePoint(const double* xs, const double* ys, int n, bool rightmost, bool highest) {
    // The search stays within 1 to n - 2, so the caller can read both neighbours of the result.
    int best = 1;
    for (int i = 2; i <= n - 2; ++i) {
        bool better = rightmost ? xs[i] > xs[best] : xs[i] < xs[best];
        bool tie = xs[i] == xs[best] && (highest ? ys[i] > ys[best] : ys[i] < ys[best]);
        if (better || tie) best = i;
    }
    return best;
}

}  // namespace

int stroke_orientation(const double* xs, const double* ys, int n) {
    if (!xs || n < 2) return 0;
    // The first pair sets the direction and equal x values never break it; a stroke of constant x
    // therefore counts as rising and gives -1.
    bool falling = xs[1] < xs[0];
    bool monotone = true;
    for (int i = 1; i < n && monotone; ++i)
        monotone = falling ? !(xs[i] > xs[i - 1]) : !(xs[i] < xs[i - 1]);
    if (monotone) return falling ? 1 : -1;
    return curve_orientation(xs, ys, n);
}

int curve_orientation(const double* xs, const double* ys, int n) {
    if (!xs || !ys || n < 3) return 0;
    const bool passes[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& pass : passes) {
        int i = extremePoint(xs, ys, n, pass[0], pass[1]);
        // Positive for a left turn: (0,0), (1,0), (1,1) gives 1 * 1 - 0 * 1 = 1.
        double cross = (xs[i] - xs[i - 1]) * (ys[i + 1] - ys[i - 1]) -
                       (ys[i] - ys[i - 1]) * (xs[i + 1] - xs[i - 1]);
        // A nearly straight corner decides nothing and leaves the choice to the next pass.
        if (cross >= 1e-9) return 2;
        if (cross <= -1e-9) return -2;
    }
    return 0;
}
