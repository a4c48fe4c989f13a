// The chart's elements built from its type-14 record, section by section.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/chart/mSynopticChartCodes.h"

namespace {

// The element constructors take longitudes and latitudes as two separate float arrays; both
// vectors are filled together, so one count serves both.
struct Points {
    std::vector<float> lon, lat;
    int count() const { return static_cast<int>(lon.size()); }
};

Points points_of(const std::vector<tag_isoline_node>& nodes) {
    Points p;
    p.lon.reserve(nodes.size());
    p.lat.reserve(nodes.size());
    for (const tag_isoline_node& n : nodes) {
        p.lon.push_back(static_cast<float>(n.x));
        p.lat.push_back(static_cast<float>(n.y));
    }
    return p;
}

// A text of a fixed-size field, never read beyond it.
std::string field_text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Labels become children of the isoline, and labels_of looks for them from the second child on
// when the chart is written.
void add_labels(mGraphicIsoline* iso, const std::vector<tag_isoline_label>& labels, int code) {
    for (const tag_isoline_label& l : labels)
        iso->Add(new mGraphicText(code, static_cast<float>(l.x), static_cast<float>(l.y),
                                  field_text(l.text, sizeof l.text)));
}

// Whether a property line repeats this line symbol (same points within 0.1 degrees squared).
bool repeats_property_line(const tag_linesymbol& s, const std::vector<tag_linesymbolex>& lines) {
    // Points are compared in order, so a line stored in reverse does not match. The squared
    // differences are summed over the whole line: 10 points each 0.05 degrees off give 0.025 and
    // match, 100 such points give 0.25 and do not.
    for (const tag_linesymbolex& e : lines) {
        // Both node lists are indexed by the same i below, so the counts must agree first.
        if (e.nodes.size() != s.nodes.size()) continue;
        double sum = 0;
        for (size_t i = 0; i < s.nodes.size(); ++i) {
            double dx = s.nodes[i].x - e.nodes[i].x, dy = s.nodes[i].y - e.nodes[i].y;
            sum += dx * dx + dy * dy;
        }
        if (sum < 0.1) return true;
    }
    return false;
}

// Decides the class of the element built: true gives an isoline that takes the labels, false a
// plain line strip without them. Type 0 is tested by itself because its tool code 141 is not in
// the list; type 2, read as 145, gives false.
bool property_line_is_isoline(int micaps_code, int code) {
    return micaps_code == 0 || code == 147 || code == 205 || code == 216 || code == 217 ||
           code == 218 || code == 228 || code == 235 || (code >= 236 && code <= 248);
}

// The writer stores an annotation both as a point symbol and as a note, from the same coordinates
// and text, so an exact comparison finds the twin.
bool note_repeats(const tag_pointsymbol& s, const std::vector<tag_textsymbol>& notes) {
    std::string text = field_text(s.text, sizeof s.text);
    for (const tag_textsymbol& n : notes)
        if (n.x == s.x && n.y == s.y && field_text(n.text, sizeof n.text) == text) return true;
    return false;
}

// 270 - radians in degrees, brought into 0..360.
float wind_direction(const char* text) {
    // Inverse of the formula in add_child: 3.141593 gives 270 - 180, about 90. Text that is no
    // number reads as 0 and gives 270.
    double d = 270.0 - std::atof(text) * 57.29577951308232;
    // In whole turns at once: a huge value from a damaged file ends the reduction too.
    if (d > 360.0 || d < 0.0) d = std::fmod(d, 360.0);
    // fmod keeps the sign of its first argument: 6.283185 radians leave about -90, which becomes
    // 270 here.
    if (d < 0.0) d += 360.0;
    return static_cast<float>(d);
}

}  // namespace

// Adds the elements section by section, notes before point symbols. An unknown code costs only its
// own element and a message; running out of memory returns false, and nothing here removes the
// elements added until then.
bool mGraphicSynopticChart::build_children() {
    try {
        // Both sections hold the same type of entry: pass 0 gives the lines tool code 156, pass 1
        // gives the closed contours 150.
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<tag_isolinex>& lines =
                pass == 0 ? record.lines : record.closed_contours;
            for (const tag_isolinex& l : lines) {
                Points p = points_of(l.nodes);
                auto* iso = new mGraphicIsoline(pass == 0 ? 156 : 150, p.count(), p.lon.data(),
                                                p.lat.data());
                add_labels(iso, l.labels, 158);
                Add(iso);
            }
        }
        for (const tag_linesymbolex& e : record.property_lines) {
            int code = chart_line_code_read(e.type);
            if (!code) {
                std::fprintf(stderr, "Unknown line symbol identifier (%d).\n", e.type);
                continue;
            }
            Points p = points_of(e.nodes);
            if (property_line_is_isoline(e.type, code)) {
                auto* iso = new mGraphicIsoline(code, p.count(), p.lon.data(), p.lat.data(),
                                                e.color, e.line_width, e.line_style);
                add_labels(iso, e.labels, 250);
                Add(iso);
            } else {
                Add(new mGraphicLinestrip(code, p.count(), p.lon.data(), p.lat.data(), e.color,
                                          e.line_width, e.line_style));
            }
        }
        for (const tag_linesymbol& s : record.line_symbols) {
            int code = chart_line_code_read(s.type);
            if (!code) {
                std::fprintf(stderr, "Unknown line symbol identifier (%d).\n", s.type);
                continue;
            }
            // add_property_line stores lines of types 0 and 1225 a second time as line symbols;
            // without this test they would come back as two elements.
            if ((s.type == 0 || s.type == 1225) && repeats_property_line(s, record.property_lines))
                continue;
            Points p = points_of(s.nodes);
            Add(new mGraphicLinestrip(code, p.count(), p.lon.data(), p.lat.data()));
        }
        for (const tag_textsymbol& n : record.notes) {
            if (n.type == 48) {
                // A stored text size of 0 or less falls back to 16.
                Add(new mGraphicText(152, static_cast<float>(n.x), static_cast<float>(n.y),
                                     field_text(n.text, sizeof n.text), n.color,
                                     n.text_size > 0 ? unsigned(n.text_size) : 16u,
                                     GRAPHICS_TEXT_ALIGN_CENTER));
            } else if (!chart_note_code_ignored(n.type)) {
                std::fprintf(stderr, "Unknown symbol identifier (%d)\n", n.type);
            }
        }
        for (const tag_pointsymbol& s : record.point_symbols) {
            int code = 0;
            float x = static_cast<float>(s.x), y = static_cast<float>(s.y);
            switch (chart_point_code_read(s.type, &code)) {
                case CHART_POINT_SYMBOL: Add(new mGraphicWhetherSymbol(code, x, y)); break;
                case CHART_POINT_WIND:
                    // The direction comes from the text field, in radians, and the speed from the
                    // value field, as add_child stores them.
                    Add(new mGraphicWind(code, x, y, wind_direction(s.text), s.value));
                    break;
                case CHART_POINT_ANNOTATION:
                    // A matching note has already made this element in the loop above, with the
                    // colour and size that are not passed here.
                    if (!note_repeats(s, record.notes))
                        Add(new mGraphicText(152, x, y, field_text(s.text, sizeof s.text)));
                    break;
                case CHART_POINT_CENTRE:
                    Add(new mGraphicText(code, x, y, chart_centre_letter(code)));
                    break;
                default: std::fprintf(stderr, "Unknown symbol identifier (%d)\n", s.type); break;
            }
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Memory allocation error.\n");
        return false;
    }
    return true;
}
