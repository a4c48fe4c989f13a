/*
 * Collects the colour bars posted during a frame and stacks them upwards from the canvas's lower
 * left, clear of covering windows. begin_frame must come first, since it sets the canvas and drops
 * the previous bars. Positions are not stored: placed works them out on each call, and area and
 * draw both go through it, so they agree while nothing is posted in between.
 */
#include "graphics/mLegendStrips.h"

#include <algorithm>

namespace {

const int kMargin = 10;      // pixels from the canvas edges and from covering windows
const int kGap = 6;          // pixels between two bars
const int kWidest = 640;     // a bar never spans more
const int kNarrowest = 200;  // a bar squeezed narrower goes above the window instead

bool overlaps(const tagLayoutRect& a, const tagLayoutRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

void mLegendStrips::begin_frame(const tagLayoutRect& c, const std::vector<tagLayoutRect>& cover) {
    canvas = c;
    covered = cover;
    bars.clear();
}

void mLegendStrips::post(const void* owner, const mGraphicColorbar& bar) {
    if (bar.count <= 0) return;
    for (auto& b : bars)
        if (b.first == owner) {
            // The later bar replaces the earlier but keeps its place in the stack.
            b.second = bar;
            return;
        }
    bars.emplace_back(owner, bar);
}

// Left-aligned on the bottom line given, narrowed or lifted past each window it would meet.
tagLayoutRect mLegendStrips::place_one(const mGraphicColorbar& bar, int* bottom) const {
    const int x = canvas.x + kMargin;
    const int room = std::min(kWidest, canvas.width - 2 * kMargin);
    const int h = mGraphicColorbar::kPanelHeight;
    tagLayoutRect r{x, *bottom - h, bar.PanelWidth(room), h};
    // The limit on tries ends the loop even if moving clear of one window keeps meeting another.
    for (size_t tries = 0; tries <= covered.size(); ++tries) {
        const tagLayoutRect* hit = nullptr;
        for (const tagLayoutRect& c : covered)
            if (overlaps(r, c)) hit = &c;
        if (!hit) break;
        // With canvas.x = 0, a window at x = 400 leaves 380 pixels, so the bar is narrowed; one at
        // 150 leaves 130, so it is lifted.
        const int beside = hit->x - kMargin - x;
        if (beside >= kNarrowest) r.width = bar.PanelWidth(beside);
        else r.y = hit->y - kMargin - h;
    }
    *bottom = r.y - kGap;
    return r;
}

std::vector<tagLayoutRect> mLegendStrips::placed() const {
    std::vector<tagLayoutRect> out;
    int bottom = canvas.y + canvas.height - kMargin;
    for (const auto& b : bars) out.push_back(place_one(b.second, &bottom));
    return out;
}

mScreenBox mLegendStrips::area() const {
    mScreenBox box{0, 0, 0, 0};
    bool first = true;
    for (const tagLayoutRect& r : placed()) {
        const mScreenBox b{float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height)};
        // The first box replaces the zero box, which would otherwise stretch the union to the
        // origin.
        if (first) box = b;
        else
            box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
                   std::max(box.y1, b.y1)};
        first = false;
    }
    return box;
}

void mLegendStrips::draw() const {
    const std::vector<tagLayoutRect> rects = placed();
    for (size_t i = 0; i < bars.size(); ++i) bars[i].second.DrawPanel(rects[i]);
}
