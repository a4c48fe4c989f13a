#ifndef TESTS_SUPPORT_CHART_ELEMENTS_H
#define TESTS_SUPPORT_CHART_ELEMENTS_H

// The elements of a synoptic chart as texts, for comparing a chart with the chart its saved
// file reads back into: codes, points, styles, label and text positions, winds.
#include <string>
#include <vector>

class mGraphicComponent;
class mGraphicCompositeComponent;

// Everything of an element that a save and a re-read keep.
std::string describe_chart_element(const mGraphicComponent* element);
// The chart's elements described and sorted: a chart read back lists them by file section.
std::vector<std::string> chart_elements(const mGraphicCompositeComponent& chart);

#endif
