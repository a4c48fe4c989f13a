#pragma once
// Sink through which the tracers deliver isolines (newLine, addPoint..., addLabel..., addLine)
// and shaded polygons (newShadedLine, addShadedPoint..., addShadedLine).
#include "analysis/tag_isoline_layer.h"

class contourBuilder {
  public:
    virtual void newLine(double value, bool closed) = 0;
    virtual void addLine() = 0;
    virtual void addPoint(double x, double y, bool end_flag) = 0;
    virtual void addLabel(const char* text, double x, double y, double angle) = 0;
    virtual void newShadedLine(double value, int level_index, int kind) = 0;
    virtual void addShadedLine() = 0;
    virtual void addShadedPoint(double x, double y, bool end_flag) = 0;
    virtual tag_isoline_layer* getContour() = 0;  // the result, or null when nothing started
    virtual void releaseContour() = 0;
    virtual ~contourBuilder() {}
};
