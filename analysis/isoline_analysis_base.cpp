/*
 * Starts a tracer with no grid and zero geometry; the destructor leaves the builder alone,
 * undeleted.
 */
#include "analysis/isoline_analysis_base.h"

isoline_analysis_base::isoline_analysis_base(contourBuilder* builder)
    : values_(nullptr),
      nx_(0),
      ny_(0),
      origin_x_(0),
      origin_y_(0),
      step_x_(0),
      step_y_(0),
      missing_(0),
      builder_(builder) {}

isoline_analysis_base::~isoline_analysis_base() {}
