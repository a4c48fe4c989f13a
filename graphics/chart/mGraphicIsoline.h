#ifndef GRAPHICS_CHART_MGRAPHICISOLINE_H
#define GRAPHICS_CHART_MGRAPHICISOLINE_H

#include <string>

#include "graphics/mGraphicCompositeComponent.h"

// A chart line with labels: its first child is the mGraphicLinestrip that
// draws the line, the further children are its label texts. Code 156 is an
// isoline, 150 a closed isoline, any other code a line symbol with its own
// colour, width and style.
class mGraphicIsoline : public mGraphicCompositeComponent {
  public:
    // The line takes the default style of the code.
    mGraphicIsoline(int code, int count, const float* lon, const float* lat);
    mGraphicIsoline(int code, int count, const float* lon, const float* lat, unsigned int colour,
                    int width, int style);

    mGraphicComponent* Clone() const override;  // children cloned, ids kept
    unsigned int color() const override;        // the line's; 0 without one
    std::string name() const override;          // "isoline", "closed_isoline" or "isolinex"

    int code;  // drawing tool code
};

#endif
