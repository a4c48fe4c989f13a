// The chart written back into a type-14 record and file: on save, and into
// the autosave file while changed.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"
#include "graphics/chart/mGraphicWhetherSymbol.h"
#include "graphics/chart/mGraphicWind.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/chart/mSynopticChartCodes.h"
#include "util/mBoundedText.h"
#include "util/mTime.h"

namespace {

// GBK name of the annotation font.
const char kNoteFont[] = "\xCB\xCE\xCC\xE5";

// A missing line gives no nodes. end_flag marks the first and the last node; for a single point
// they are the same one.
std::vector<tag_isoline_node> nodes_of(const mGraphicLinestrip* line) {
    std::vector<tag_isoline_node> nodes;
    if (!line) return nodes;
    const int n = line->point_count;
    nodes.resize(n);
    for (int i = 0; i < n; ++i) {
        nodes[i].x = line->longitudes[i];
        nodes[i].y = line->latitudes[i];
        nodes[i].end_flag = i == 0 || i == n - 1;
    }
    return nodes;
}

// Null comes back when there are no children or the first is not a line strip; callers then fall
// back to a width of 1 and no nodes.
const mGraphicLinestrip* line_of(const mGraphicIsoline* iso) {
    return iso->children.empty() ? nullptr
                                 : dynamic_cast<const mGraphicLinestrip*>(iso->children.front());
}

// Labels are the texts after the line; texts are cut between characters to fit.
std::vector<tag_isoline_label> labels_of(const mGraphicIsoline* iso) {
    std::vector<tag_isoline_label> labels;
    // Starts at 1 because child 0 is the line; children other than texts are passed over.
    for (size_t i = 1; i < iso->children.size(); ++i) {
        auto* text = dynamic_cast<const mGraphicText*>(iso->children[i]);
        if (!text) continue;
        tag_isoline_label l;
        l.x = text->x;
        l.y = text->y;
        l.angle = 0;
        mCopyTextWhole(l.text, sizeof l.text, text->text.c_str());
        labels.push_back(l);
    }
    return labels;
}

// The written code of a line, symbol, wind or text; false (with the message)
// when it has none.
bool written_code(int code, int* out) {
    // The messages show the table index, not the tool code: 150 is reported as 49.
    int index = 0;
    *out = chart_code_written(code, &index);
    if (*out == CHART_CODE_NO_ENTRY) {
        std::fprintf(stderr, "Invalid symbol identifier (%d).\n", index);
        return false;
    }
    if (*out == CHART_CODE_NOT_WRITTEN) {
        std::fprintf(stderr, "Fail to encode symbol identifier (%d).\n", index);
        return false;
    }
    return true;
}

void add_isoline(const mGraphicIsoline* iso, micaps_data14* out) {
    tag_isolinex l;
    std::vector<tag_isoline_label> labels = labels_of(iso);
    // The level is taken from the last label: a text of 1000 gives 1000, while no label, or one
    // that does not start with a number, gives 0.
    l.value = labels.empty() ? 0 : std::atof(labels.back().text);
    // The name also picks the section below, and the section decides on reading between tool codes
    // 150 (closed) and 156.
    l.closed = iso->name() == "closed_isoline" ? 1 : 0;
    const mGraphicLinestrip* line = line_of(iso);
    l.nodes = nodes_of(line);
    l.labels = labels;
    l.line_width = line ? line->line_width : 1;
    (l.closed ? out->closed_contours : out->lines).push_back(l);
}

void add_property_line(const mGraphicIsoline* iso, micaps_data14* out) {
    int index = 0;
    int code = chart_code_written(iso->code, &index);
    // Both negative results become type -1, and the line is stored with it, whereas the callers of
    // written_code drop such an element.
    if (code < 0) code = -1;
    const mGraphicLinestrip* line = line_of(iso);
    tag_linesymbolex e;
    e.type = code;
    e.line_width = line ? line->line_width : 1;
    e.nodes = nodes_of(line);
    e.labels = labels_of(iso);
    e.color = line ? line->colour : iso->color();
    e.line_style = line ? line->line_style : 0;
    e.value = 0;
    out->property_lines.push_back(e);
    // Types 0 and 1225 (tool code 235) are stored as line symbols as well. build_children looks
    // for repeats of just these two types, so another type added here must be added there, or it
    // would be doubled on reading.
    if (code == 0 || iso->code == 235) {
        tag_linesymbol s;
        s.type = code;
        s.line_width = e.line_width;
        s.nodes = e.nodes;
        s.labels = e.labels;
        out->line_symbols.push_back(s);
    }
}

void add_point(int code, float x, float y, float value, const char* text, micaps_data14* out) {
    tag_pointsymbol s;
    s.type = code;
    s.x = x;
    s.y = y;
    s.value = value;
    mCopyTextWhole(s.text, sizeof s.text, text);
    out->point_symbols.push_back(s);
}

void add_note(const mGraphicText* t, micaps_data14* out) {
    tag_textsymbol n;
    n.type = 48;
    n.x = t->x;
    n.y = t->y;
    n.z = 0;
    mCopyTextWhole(n.text, sizeof n.text, t->text.c_str());
    // Measured after the copy, so that the length agrees with the text as cut.
    n.text_length = static_cast<int>(std::strlen(n.text));
    n.value1 = 0;
    n.value2 = 4;
    // sizeof counts the terminating zero, so the name is stored with its end.
    std::memcpy(n.font, kNoteFont, sizeof kNoteFont);
    n.text_size = static_cast<int>(t->size);
    n.value3 = 0;
    n.color = t->colour;
    out->notes.push_back(n);
}

// The element's name chooses both the cast and the section. static_cast checks nothing, so a class
// must report only a name that is handled for it here. An element with any other name is left out
// without a message.
void add_child(const mGraphicComponent* child, micaps_data14* out) {
    const std::string kind = child->name();
    int code = 0;
    if (kind == "isoline" || kind == "closed_isoline") {
        add_isoline(static_cast<const mGraphicIsoline*>(child), out);
    } else if (kind == "isolinex") {
        add_property_line(static_cast<const mGraphicIsoline*>(child), out);
    } else if (kind == "linestrip") {
        auto* line = static_cast<const mGraphicLinestrip*>(child);
        if (!written_code(line->code, &code)) return;
        tag_linesymbol s;
        s.type = code;
        s.line_width = line->line_width;
        s.nodes = nodes_of(line);
        out->line_symbols.push_back(s);
    } else if (kind == "symbol") {
        auto* symbol = static_cast<const mGraphicWhetherSymbol*>(child);
        if (written_code(symbol->code, &code)) add_point(code, symbol->x, symbol->y, 0, "", out);
    } else if (kind == "wind") {
        auto* wind = static_cast<const mGraphicWind*>(child);
        if (!written_code(wind->code, &code)) return;
        char radians[32];
        // wind_direction undoes this: direction 90 is written as 3.141593 and read back as about
        // 90. Direction 0 is written as 4.712389 and, through the rounding to six decimals, comes
        // back as 360, the same direction.
        std::snprintf(radians, sizeof radians, "%.6f",
                      (270.0 - wind->direction) * 0.017453292519943);
        add_point(code, wind->x, wind->y, wind->speed, radians, out);
    } else if (kind == "text") {
        auto* text = static_cast<const mGraphicText*>(child);
        if (!written_code(text->code, &code)) return;
        bool note = text->code == 152;
        // An annotation (152) goes out twice: as this point symbol, with value 1 and its text, and
        // as a note that adds font, size and colour. Other texts are stored without their words;
        // for the centres chart_centre_letter finds the letter again from the code.
        add_point(code, text->x, text->y, note ? 1 : 0, note ? text->text.c_str() : "", out);
        if (note) add_note(text, out);
    }
}

}  // namespace

// Header fields that are not set here carry over from the record. clear() must stand between the
// copy and the loop, or the old elements would be stored beside the current ones.
bool mGraphicSynopticChart::build_record(const char* target, micaps_data14* out) const {
    *out = record;
    mCopyTextWhole(out->description, sizeof out->description, target);
    int minute, second;
    mGetLocalTime(out->year, out->month, out->day, out->hour, minute, second);
    out->forecast_period = 0;
    out->clear();
    for (const mGraphicComponent* child : children)
        if (child) add_child(child, out);
    return true;
}

// A path means a save, null an autosave. False can mean a failure but also that an autosave had
// nothing to do, because the chart is unchanged. The new record is built in a local, so a failed
// write leaves the chart's own record as it was.
bool mGraphicSynopticChart::synchronize_data(const char* path) {
    const bool save = path != nullptr;
    if (!save && !modified) return false;
    if (!save && !reserve_autosave_file()) return false;
    const std::string target = save ? std::string(path) : autosave;
    if (save) layer_name = target;
    micaps_data14 out;
    build_record(target.c_str(), &out);
    if (write_datatype14(target.c_str(), out) != 0) return false;
    // Reached only after a successful write: a failed one leaves a changed chart marked as
    // changed, and the next autosave tries again.
    modified = false;
    if (save) {
        // A save names the chart by its file; an autosave keeps the name it had.
        record = out;
        unsaved = false;
    }
    return true;
}
