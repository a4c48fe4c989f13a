// Line segments of one style gathered for a single draw call: the diagram
// issues one call per element instead of one per segment.
#ifndef TALVIX_SOUNDING_TLOGPLINEBATCH_H
#define TALVIX_SOUNDING_TLOGPLINEBATCH_H

#include <vector>

#include "util/tag_mpoint.h"

class tlogpLineBatch {
  public:
    tlogpLineBatch() = default;
    // Segments are kept only where they fall inside the box x0..x1, y0..y1.
    tlogpLineBatch(float x0, float y0, float x1, float y1);
    tlogpLineBatch(const tlogpLineBatch&) = delete;
    tlogpLineBatch& operator=(const tlogpLineBatch&) = delete;

    void add(float x1, float y1, float x2, float y2);
    // The consecutive points as a chain of segments (none below two points).
    void addPolyline(const std::vector<float>& xs, const std::vector<float>& ys);
    void draw();  // one mgral call of separate segments; empties the batch
    int size() const { return int(m_points.size() / 2); }

  private:
    std::vector<tag_mpoint> m_points;
    bool m_clip = false;
    float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
};

#endif
