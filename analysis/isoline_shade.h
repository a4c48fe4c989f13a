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
    void find_edge_runs(int level_count);
    // Outlines along strip and missing-value edges; rank -1 for the region below the first level.
    void start_on_edges(int rank, double level, int w, int colour);
    void start_on_clear_edges(int rank, double level, int w, int colour);
    void shade_strip(int first_row, int last_row, const double* levels, const int* colours,
                     int level_count);
    void prepare_strip();    // missing-value flags of the strip, once per strip
    void set_strip_flags();  // the strip's flags for a new level
    // The walk along one outline, from state `state` at cell or point (i, j).
    void follow(int i, int j, int state, double level, int w, int colour);
    struct Walk {
        int i, j, state;
        int start_i, start_j, start_state;
        double level;
        int w, colour;
        bool touched = false;  // ran along a strip or missing-value edge
        bool allow = false;    // the next side entered may be a missing-value edge
        long steps = 0, max_steps = 0;
        size_t skipped = 0;  // grid points passed along an edge but not put
    };
    enum class Step { going, ended };
    Step step_through_cell(Walk& walk);        // states 1 to 4: the side the cell was entered by
    int exit_side(const Walk& walk) const;     // the side a walk leaves its cell by, 0 for none
    Step step_along_strip_edge(Walk& walk);    // states 5 to 8, 11 to 18
    Step step_along_missing_edge(Walk& walk);  // states 9, 10, 19 to 22
    Step closed(Walk& walk);                   // hands the outline on to finish
    Step failed(const char* message);
    void put(double x, double y) {
        outline_.emplace_back();
        outline_.back().x = x;
        outline_.back().y = y;
    }
    bool closes(const Walk& walk) const;  // back at the start point of an edge start
    int& side_flag(bool horizontal, int i, int j);
    int& side_between(int i, int j, int di, int dj);  // the side from (i, j) to (i + di, j + dj)
    bool leaves_strip(int i, int j, int di, int dj) const;  // (i + di, j + dj) is off the strip
    int undcol(int i, int j) const;
    // skipped: points left out of the outline inside straight runs (see step_along_strip_edge).
    void finish(double level, int w, int colour, bool touched, size_t skipped);
    // The outline's corners, without repeated points; gives the number of distinct points.
    static size_t keep_corners(const std::vector<isolinePoint>& outline,
                               std::vector<isolinePoint>& corners);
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
        changed_flags_.push_back(flag);
        changed_values_.push_back(*flag);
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
    bool strip_missing_ = false;  // the strip holds missing values
    // Flags set during a level, with their old values (apart: one store each, no pairs built).
    std::vector<int*> changed_flags_;
    std::vector<int> changed_values_;
    std::vector<int> sorted_;                  // level indices by increasing level
    std::vector<double> sorted_levels_;        // the levels in that order
    std::vector<int> bucket_;                  // strip points: number of levels below the value
    std::vector<int> rank_;                    // position of each level in sorted_
    std::vector<std::vector<int>> crossings_;  // per level: strip sides crossed, in scan order
    bool levels_ordered_ = false;              // no level is NaN
    bool runs_ready_ = false;                  // edge_runs_ hold the strip's runs
    std::vector<std::vector<std::pair<int, int>>>
        edge_runs_[2];                    // bottom, top row: see find_edge_runs
    std::vector<isolinePoint> outline_;   // the outline being followed
    std::vector<isolinePoint> smoothed_;  // the finished outline, smoothed
    std::vector<isolinePoint> points_;    // its cleaned points
    std::vector<Hole> holes_;
    bool spline_;
    double spline_step_;
    int failures_ = 0;
};
