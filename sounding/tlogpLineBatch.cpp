/*
 * Stores segments as pairs of points, cut to a box when one was given, and sends them to the
 * toolkit together in draw(). Nothing is drawn until that call.
 */
#include "sounding/tlogpLineBatch.h"

#include "mgral/mgral.h"

tlogpLineBatch::tlogpLineBatch(float x0, float y0, float x1, float y1)
    : m_clip(true), m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1) {}

void tlogpLineBatch::add(float x1, float y1, float x2, float y2) {
    if (m_clip) {
        // Liang-Barsky against the box.
        const double dx = double(x2) - x1, dy = double(y2) - y1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {double(x1) - m_x0, double(m_x1) - x1, double(y1) - m_y0,
                             double(m_y1) - y1};
        // a and b bound the part still inside. For a box 0..10 and a segment from (-5, 5) to (15,
        // 5), the left edge raises a to 0.25 and the right lowers b to 0.75, leaving x from 0 to
        // 10.
        double a = 0, b = 1;
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                // Parallel to this edge and beyond it, so no part can be inside.
                if (q[i] < 0) return;
                continue;
            }
            const double r = q[i] / p[i];
            if (p[i] < 0) {
                if (r > b) return;
                if (r > a) a = r;
            } else {
                if (r < a) return;
                if (r < b) b = r;
            }
        }
        // Both ends are computed before x1 and y1 are overwritten, since each starts from the
        // original point.
        const float sx = float(x1 + a * dx), sy = float(y1 + a * dy);
        const float ex = float(x1 + b * dx), ey = float(y1 + b * dy);
        x1 = sx;
        y1 = sy;
        x2 = ex;
        y2 = ey;
    }
    m_points.push_back({x1, y1, 0});
    m_points.push_back({x2, y2, 0});
}

void tlogpLineBatch::addPolyline(const std::vector<float>& xs, const std::vector<float>& ys) {
    for (size_t i = 0; i + 1 < xs.size() && i + 1 < ys.size(); ++i)
        add(xs[i], ys[i], xs[i + 1], ys[i + 1]);
}

void tlogpLineBatch::draw() {
    if (m_points.empty()) return;
    mgral::drawGeometricObject(1, m_points.data(), int(m_points.size()));
    m_points.clear();
}
