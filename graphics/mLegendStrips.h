#ifndef GRAPHICS_MLEGENDSTRIPS_H
#define GRAPHICS_MLEGENDSTRIPS_H

#include <utility>
#include <vector>

#include "graphics/mGraphicColorbar.h"
#include "graphics/mLabelPlacer.h"
#include "graphics/tagLayoutRect.h"

// The colour bars of the frame being drawn. Layers post their bars while they draw; the bars
// are drawn last, one above the other from the lower left of the canvas, each clear of the
// windows that cover the canvas (the layer manager).
class mLegendStrips {
  public:
    // A new frame: no bars yet; covered: rectangles of the canvas (device pixels) other
    // windows cover.
    void begin_frame(const tagLayoutRect& canvas, const std::vector<tagLayoutRect>& covered);
    // The owner's bar of this frame: posted twice, it is kept once.
    void post(const void* owner, const mGraphicColorbar& bar);
    // Where the bars go, in the order posted.
    std::vector<tagLayoutRect> placed() const;
    // What they take together; empty without bars.
    mScreenBox area() const;
    void draw() const;
    size_t size() const { return bars.size(); }
    const mGraphicColorbar& bar(size_t i) const { return bars[i].second; }

  private:
    tagLayoutRect place_one(const mGraphicColorbar& bar, int* bottom) const;

    tagLayoutRect canvas{0, 0, 0, 0};
    std::vector<tagLayoutRect> covered;
    std::vector<std::pair<const void*, mGraphicColorbar>> bars;
};

#endif
