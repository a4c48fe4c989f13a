#ifndef GRAPHICS_CHART_MCHARTPICK_H
#define GRAPHICS_CHART_MCHARTPICK_H

class mGraphicComponent;

// Pixels from a pointer to where a chart element is drawn in the current view, for picking the
// nearest element whatever the scale: infinite when it has no place on screen, negative for a
// kind measured only by its own hit test.
float chart_element_screen_distance(const mGraphicComponent& element, float px, float py);

// Pixels within which the pointer picks an element.
constexpr float kChartPickPixels = 6.0f;

#endif
