#pragma once
// Base of the isoline tracers: a grid, its world geometry, the levels and the builder that
// receives the traced lines.
#include <vector>

#include "analysis/contourBuilder.h"

class isoline_analysis_base {
  public:
    explicit isoline_analysis_base(contourBuilder* builder);
    virtual ~isoline_analysis_base();

    // Traces every level; true when the builder holds a result afterwards. values: ny rows of nx
    // (borrowed for the call); origin: world position of the first value; steps signed.
    virtual bool create_isoline(const double* values, int nx, int ny, double origin_x,
                                double origin_y, double step_x, double step_y,
                                const std::vector<double>& levels, double missing) = 0;
    virtual bool create_isoline(const double* values, int nx, int ny, double origin_x,
                                double origin_y, double step_x, double step_y, const double* levels,
                                int level_count, double missing) = 0;

  protected:
    const double* values_;
    int nx_, ny_;
    double origin_x_, origin_y_;
    double step_x_, step_y_;
    std::vector<double> levels_;
    double missing_;
    contourBuilder* builder_;
};
