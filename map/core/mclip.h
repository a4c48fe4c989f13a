#ifndef MAP_CORE_MCLIP_H
#define MAP_CORE_MCLIP_H

#include <vector>

#include "util/tag_mpoint.h"

// Cuts longitude/latitude lines at the seam longitude opposite the projection
// centre, so that each piece's longitudes form one continuous range of 360
// degrees starting at the seam.
class mclip {
  public:
    mclip() : clip_lon(-70.0f) {}
    // Seam in -180..180 (degrees); other values are refused and the seam kept.
    int setClipLon(float lon);
    float getClipLon() const { return clip_lon; }
    // Cuts the line into out[0] and, when it crosses the seam, out[1]; returns
    // the number of pieces (1 or 2).
    int clip(const std::vector<tag_mpoint>& in, std::vector<tag_mpoint>* out, bool closed) const;

    // One segment a-b into the current piece, switching pieces at a crossing.
    void addLineseg(const tag_mpoint& a, const tag_mpoint& b, std::vector<tag_mpoint>*& current,
                    std::vector<tag_mpoint>* A, std::vector<tag_mpoint>* B) const;
    // Shifts the longitudes of a piece into the continuous range.
    void translateLongitude(std::vector<tag_mpoint>& line) const;
    // The point where segment a-b crosses the seam.
    tag_mpoint intersect(const tag_mpoint& a, const tag_mpoint& b) const;
    // Moves the piece's points on the seam a hair toward their neighbours: projected as they
    // are they may land on the opposite edge of the chart.
    void moveOffSeam(std::vector<tag_mpoint>& piece) const;
    // Degrees to add to longitude x.
    float getTranslateOffset(float x) const;

  private:
    float clip_lon;
};

#endif
