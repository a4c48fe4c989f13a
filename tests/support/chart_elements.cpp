/*
 * Turns the elements of a chart into lines of text and sorts them, so that two charts can be
 * compared as plain string lists whatever order their elements are held in. An isoline is
 * described through its parts, by recursion.
 */
#include "support/chart_elements.h"

#include <algorithm>
#include <sstream>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "graphics/mGraphicCompositeComponent.h"

std::string describe_chart_element(const mGraphicComponent* c) {
    std::ostringstream s;
    // Five significant digits hide small rounding differences: 116.3912 is written as 116.39.
    s.precision(5);
    s << c->name();
    // The first type that fits decides what is written; an element of none of these types gives
    // its name alone.
    if (auto* line = dynamic_cast<const mGraphicLinestrip*>(c)) {
        // std::hex stays in force on a stream, so std::dec has to follow the colour before further
        // integers are written.
        s << " code " << line->code << " width " << line->line_width << " colour " << std::hex
          << line->colour << std::dec << " style " << line->line_style;
        for (int i = 0; i < line->point_count; ++i)
            s << " " << line->longitudes[i] << "," << line->latitudes[i];
    } else if (auto* iso = dynamic_cast<const mGraphicIsoline*>(c)) {
        s << " code " << iso->code << " [";
        // The parts keep their stored order, so two isolines with the same parts in a different
        // order give different texts.
        for (const mGraphicComponent* part : iso->children)
            s << describe_chart_element(part) << "; ";
        s << "]";
    } else if (auto* text = dynamic_cast<const mGraphicText*>(c)) {
        s << " code " << text->code << " " << text->x << "," << text->y << " '" << text->text
          << "' size " << text->size << " colour " << std::hex << text->colour;
    } else if (auto* symbol = dynamic_cast<const mGraphicWhetherSymbol*>(c)) {
        s << " code " << symbol->code << " " << symbol->x << "," << symbol->y;
    } else if (auto* wind = dynamic_cast<const mGraphicWind*>(c)) {
        s << " code " << wind->code << " " << wind->x << "," << wind->y << " dir "
          << wind->direction << " speed " << wind->speed;
    }
    return s.str();
}

std::vector<std::string> chart_elements(const mGraphicCompositeComponent& chart) {
    std::vector<std::string> out;
    for (const mGraphicComponent* c : chart.children) out.push_back(describe_chart_element(c));
    // Sorting keeps duplicates: an element present twice gives two equal lines, so a lost or
    // doubled one still shows in a comparison.
    std::sort(out.begin(), out.end());
    return out;
}
