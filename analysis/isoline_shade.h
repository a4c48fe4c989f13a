#pragma once
// Filled bands between isoline levels, as polygons for painting in delivery order: per strip
// of rows (in the direction of increasing y), for each level the regions beyond the level
// (above it for ascending levels, below for descending ones) in the level's colour (kind 0),
// then, at the end of the strip, the regions enclosed by the level's own closed lines on the
// near side (holes, kind 1) in the colour of the band before, last level first. Where a strip
// holds values on the near side of the first level, its valid area comes first in the first
// level's colour, so that the lowest class is painted too.
#include <cstddef>
#include <utility>
#include <vector>

#include "analysis/contourBuilder.h"
#include "analysis/isolineSpline.h"

class isoline_shade {
  public:
    explicit isoline_shade(contourBuilder* builder);
    ~isoline_shade();
    isoline_shade(const isoline_shade&) = delete;
    isoline_shade& operator=(const isoline_shade&) = delete;

    // Levels ascending; colours[k] is the colour index of level k. True on success (also when
    // nothing was shaded); false when outlines could not be followed (the others are kept).
    bool create_isoshade(const double* values, int nx, int ny, const double* levels,
                         const int* colours, double origin_x, double origin_y, double step_x,
                         double step_y, double missing, int level_count, int strip_height);
    // The same for descending levels.
    bool create_isoshade_high2low(const double* values, int nx, int ny, const double* levels,
                                  const int* colours, double origin_x, double origin_y,
                                  double step_x, double step_y, double missing, int level_count,
                                  int strip_height);

    void setSpline(bool on) { spline_ = on; }
    double splineStep() const { return spline_step_; }  // grid units

  private:
    struct Hole {
        int colour;
        double level;
        std::vector<isolinePoint> points;  // world coordinates
    };

    bool shade(const double* values, int nx, int ny, const double* levels, const int* colours,
               double origin_x, double origin_y, double step_x, double step_y, double missing,
               int level_count, int strip_height, bool descending);
    void find_strip_crossings(const double* levels, int level_count);
    void shade_level(int k, double level, int w, int colour);
    void shade_below_first(double lo, double hi, double first_level, int colour);
    void start_on_edges(double level, int w, int colour);  // outlines along strip/missing edges
    void shade_strip(int first_row, int last_row, const double* levels, const int* colours,
                     int level_count);
    void prepare_strip();    // missing-value flags of the strip, once per strip
    void set_strip_flags();  // the strip's flags for a new level
    void follow(int i, int j, int state, double level, int w, int colour);  // gxsflw / gxsflwrev
    int undcol(int i, int j) const;
    void finish(double level, int w, int colour, bool touched);
    bool is_hole(const std::vector<isolinePoint>& outline, double level) const;
    void deliver_holes();

    double r(int i, int j) const { return values_[size_t(j - 1) * nx_ + (i - 1)]; }
    // A value equal to the level lies on the level's low side, as in the crossing rule.
    bool inside(double v) const {
        return v != missing_ && (descending_ ? v <= level_ : v > level_);
    }
    bool crossed(double a, double b) const {
        return (a <= level_ && level_ < b) || (b <= level_ && level_ < a);
    }
    // Sets a flag, remembering its old value for the next level of the strip.
    void mark(int* flag, int value) {
        changed_.push_back({flag, *flag});
        *flag = value;
    }
    int& H(int i, int j) { return hflags_[size_t(j - 1) * nx_ + (i - 1)]; }
    int& V(int i, int j) { return vflags_[size_t(j - 1) * nx_ + (i - 1)]; }

    contourBuilder* builder_;
    const double* values_ = nullptr;
    int nx_ = 0, ny_ = 0;
    double origin_x_ = 0, origin_y_ = 0, step_x_ = 0, step_y_ = 0, missing_ = 0;
    int first_row_ = 0, last_row_ = 0;
    double level_ = 0;
    bool descending_ = false;
    std::vector<int> hflags_, vflags_;
    bool strip_missing_ = false;                 // the strip holds missing values
    std::vector<std::pair<int*, int>> changed_;  // flags set during a level, with old values
    std::vector<int> sorted_;                    // level indices by increasing level
    std::vector<double> sorted_levels_;          // the levels in that order
    std::vector<int> bucket_;                    // strip points: number of levels below the value
    std::vector<int> rank_;                      // position of each level in sorted_
    std::vector<std::vector<int>> crossings_;    // per level: strip sides crossed, in scan order
    std::vector<isolinePoint> buffer_;           // the outline being followed (grows)
    std::vector<isolinePoint> polygon_, smoothed_;  // a finished outline
    std::vector<isolinePoint> points_;              // its cleaned points
    std::vector<Hole> holes_;
    bool spline_;
    double spline_step_;
    int failures_ = 0;
};
