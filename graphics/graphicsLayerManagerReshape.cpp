// Reshaping the highlighted line or isoline with a pen stroke: the part of
// the line between where the stroke starts and ends is replaced by the stroke.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mCanvasLabels.h"
#include "util/mGeometry.h"
#include "util/mSpline.h"
#include "util/mStrokeOrientation.h"

namespace {

struct Points {
    std::vector<double> x, y;
    void push(double px, double py) {
        x.push_back(px);
        y.push_back(py);
    }
    int size() const { return int(x.size()); }
};

// The first segment of the line within the tolerance of the point; -1 when none.
int segment_near(const Points& line, double px, double py, double tolerance) {
    for (int i = 0; i + 1 < line.size(); ++i)
        if (p2l(line.x[size_t(i)], line.y[size_t(i)], line.x[size_t(i) + 1], line.y[size_t(i) + 1],
                px, py, tolerance))
            return i;
    return -1;
}

int orientation(const Points& p) { return stroke_orientation(p.x.data(), p.y.data(), p.size()); }

// Appends the points strictly between `from` and `to` walking by g, thinned:
// a point is kept once the squared steps since the last kept one sum to 1.
void walk_thinned(const Points& line, int from, int to, int g, Points& out) {
    double sum = 0;
    for (int k = from + g; (to - k) * g > 0 && k >= 0 && k < line.size(); k += g) {
        const double dx = line.x[size_t(k)] - line.x[size_t(k - g)],
                     dy = line.y[size_t(k)] - line.y[size_t(k - g)];
        sum += dx * dx + dy * dy;
        if (sum >= 1) {
            out.push(line.x[size_t(k)], line.y[size_t(k)]);
            sum = 0;
        }
    }
}

mGraphicLinestrip* line_of(mGraphicComponent* target, mGraphicIsoline** isoline) {
    *isoline = nullptr;
    const std::string name = target->name();
    if (name == "linestrip") return dynamic_cast<mGraphicLinestrip*>(target);
    if (name != "isoline" && name != "closed_isoline" && name != "isolinex") return nullptr;
    *isoline = dynamic_cast<mGraphicIsoline*>(target);
    if (!*isoline) return nullptr;
    for (mGraphicComponent* child : (*isoline)->children)
        if (child && child->name() == "linestrip") return dynamic_cast<mGraphicLinestrip*>(child);
    return nullptr;
}

// Labels of the isoline farther than 1 from every segment of its line are deleted.
void drop_stray_labels(mGraphicIsoline* isoline, const mGraphicLinestrip* line) {
    std::vector<mGraphicComponent*> stray;
    for (mGraphicComponent* child : isoline->children) {
        auto* text = dynamic_cast<mGraphicText*>(child);
        if (!text || text->name() != "text") continue;
        bool near = false;
        for (int i = 0; i + 1 < line->point_count && !near; ++i)
            near = p2l(line->longitudes[size_t(i)], line->latitudes[size_t(i)],
                       line->longitudes[size_t(i) + 1], line->latitudes[size_t(i) + 1], text->x,
                       text->y, 1.0);
        if (!near) stray.push_back(child);
    }
    for (mGraphicComponent* child : stray) isoline->Remove(child);  // deletes it
}

}  // namespace

bool graphicsLayerManager::reshape(mGraphicComponent* target, int n, const float* xs,
                                   const float* ys) {
    mGraphicIsoline* isoline = nullptr;
    mGraphicLinestrip* element = line_of(target, &isoline);
    if (!element || element->point_count < 2) return false;
    Points line, stroke;
    const int len = element->point_count;
    for (int i = 0; i < len; ++i)
        line.push(element->longitudes[size_t(i)], element->latitudes[size_t(i)]);
    for (int i = 0; i < n; ++i) stroke.push(xs[i], ys[i]);

    const int so = orientation(stroke);
    // The line's orientation from every fourth point; a short line from all of them.
    Points sparse;
    const int stride = len / 4 >= 2 ? 4 : 1;
    for (int i = 0; i < len; i += stride) sparse.push(line.x[size_t(i)], line.y[size_t(i)]);
    int lo = orientation(sparse);

    const double tolerance = hit_tolerance;
    const int i0 = segment_near(line, stroke.x.front(), stroke.y.front(), tolerance);
    if (i0 < 0) {
        std::fprintf(stderr, "Strange error: the first stroke is not on the line.\n");
        return false;
    }
    const int t = segment_near(line, stroke.x.back(), stroke.y.back(), 6 * tolerance);

    // A closed or turning line: the orientation of the part the stroke replaces.
    bool wrap = false;
    int w = lo;
    if (lo == 2 || lo == -2) {
        Points part;
        auto take = [&](int from, int to) {
            for (int k = from; k <= to; ++k) part.push(line.x[size_t(k)], line.y[size_t(k)]);
        };
        if (t == -1) {
            if (len - i0 < i0) take(i0, len - 1);
            else take(0, i0);
        } else {
            const int direct = std::abs(t - i0);
            wrap = len - direct < direct;
            if (wrap) {
                take(std::max(i0, t), len - 1);
                take(0, std::min(i0, t));
            } else {
                take(std::min(i0, t), std::max(i0, t));
            }
        }
        w = orientation(part);
    }

    int g, D, E;
    if (w * so < 0) {
        g = -1;
        D = wrap ? t : len - 1;
        E = wrap ? i0 : 0;
        if (D - E < 0) {
            std::fprintf(stderr, "Warning: wrong guess in modifying isoline.\n");
            D = len - 1, E = 0;
        }
    } else {
        g = 1;
        D = wrap ? t : 0;
        E = wrap ? i0 : len - 1;
        if (E - D < 0) {
            std::fprintf(stderr, "Warning: wrong guess in modifying isoline.\n");
            D = 0, E = len - 1;
        }
    }

    Points fresh;
    fresh.push(line.x[size_t(D)], line.y[size_t(D)]);
    walk_thinned(line, D, i0, g, fresh);
    for (int i = 0; i < n; ++i) fresh.push(stroke.x[size_t(i)], stroke.y[size_t(i)]);
    if (t != -1 && t != E && !wrap) {
        walk_thinned(line, t, E, g, fresh);
        fresh.push(line.x[size_t(E)], line.y[size_t(E)]);  // the line keeps its end
    }

    int count = 0;
    double* smooth = spline(fresh.x.data(), fresh.y.data(), fresh.size(), 3, &count);
    if (!smooth || count < 2) {
        std::free(smooth);
        return false;
    }
    element->longitudes.resize(size_t(count));
    element->latitudes.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        element->longitudes[size_t(i)] = float(smooth[2 * i]);
        element->latitudes[size_t(i)] = float(smooth[2 * i + 1]);
    }
    element->point_count = count;
    std::free(smooth);
    mGraphicLinestrip::recreate_symbol_list();
    mCanvasLabels::restart();  // the line's labels follow it
    if (isoline) drop_stray_labels(isoline, element);
    return true;
}
