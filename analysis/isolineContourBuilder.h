#pragma once
// The contour builder that collects everything into one tag_isoline_layer. addLine and
// addShadedLine move the pending line's nodes into the result (each line is added once).
#include "analysis/contourBuilder.h"

class isolineContourBuilder : public contourBuilder {
  public:
    isolineContourBuilder();
    ~isolineContourBuilder() override;
    isolineContourBuilder(const isolineContourBuilder&) = delete;
    isolineContourBuilder& operator=(const isolineContourBuilder&) = delete;

    void newLine(double value, bool closed) override;
    void addLine() override;
    void addPoint(double x, double y, bool end_flag) override;
    void addLabel(const char* text, double x, double y, double angle) override;
    void newShadedLine(double value, int level_index, int kind) override;
    void addShadedLine() override;
    void addShadedPoint(double x, double y, bool end_flag) override;
    tag_isoline_layer* getContour() override;
    void releaseContour() override;

  private:
    tag_isoline_layer* result_;
    tag_isoline* line_;
    tag_shade_isoline* shade_;
};
