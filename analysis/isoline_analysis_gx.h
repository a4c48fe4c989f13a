#pragma once
// Isoline tracer: marks the grid sides a level crosses, follows each crossing from cell to
// cell both ways until the line leaves the grid, meets missing values or closes, optionally
// smooths it, converts it to world coordinates and hands it with its labels to the builder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/isolineSpline.h"
#include "analysis/isoline_analysis_base.h"

class isoline_analysis_gx : public isoline_analysis_base {
  public:
    static const int max_labelcnt;      // 6
    static const double min_labeldist;  // 40 world units between labels

    explicit isoline_analysis_gx(contourBuilder* builder);
    ~isoline_analysis_gx() override;

    bool create_isoline(const double* values, int nx, int ny, double origin_x, double origin_y,
                        double step_x, double step_y, const std::vector<double>& levels,
                        double missing) override;
    bool create_isoline(const double* values, int nx, int ny, double origin_x, double origin_y,
                        double step_x, double step_y, const double* levels, int level_count,
                        double missing) override;

    void setSpline(bool on) { spline_ = on; }
    bool spline() const { return spline_; }
    double splineStep() const { return spline_step_; }  // grid units

  private:
    void find_crossings();                                       // buckets and crossings per level
    void collect_starts(size_t first_level, size_t last_level);  // start lists of those levels
    template <typename F>
    void for_each_crossed_side(F f) const;  // f(bucket a, bucket b, start code), scan order
    void gxclev(int first_column, int last_column, int first_row, int last_row, double level,
                const std::vector<int64_t>& starts);
    void gxcflw(int i, int j, int side, bool forward, double level);
    void hand_over(double level);
    void gxclab(double level);

    double r(int i, int j) const { return values_[(j - 1) * nx_ + (i - 1)]; }
    int16_t& H(int i, int j) { return flags_[size_t(j) * stride_ + i]; }
    int16_t& V(int i, int j) { return flags_[plane_ + size_t(j) * stride_ + i]; }

    std::vector<int16_t> flags_;   // two planes of (nx + 2) x (ny + 2): H then V
    std::vector<int64_t> bucket_;  // per point: levels below its value (sorted), -1 missing
    std::vector<std::vector<int64_t>> starts_;  // per level: (flag index << 1) | vertical
    std::vector<size_t> order_;                 // level indices by increasing level
    std::vector<int64_t> crossings_;            // per level: number of crossed sides
    int stride_ = 0;                            // nx + 2
    size_t plane_ = 0;                          // (nx + 2) * (ny + 2)
    std::vector<isolinePoint> forward_, backward_, line_, smoothed_, world_;
    bool spline_;
    double spline_step_;
};
