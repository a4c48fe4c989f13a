// Session form of a layer list.
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"

std::ostream& operator<<(std::ostream& out, const graphicsLayerManager& list) {
    int count = 0;
    for (const tag_graphics_layer& entry : list.graphics_layers)
        if (entry.layer) ++count;
    out << "GraphicsLayerCount " << count << "\n";
    int position = 0;  // empty slots are left out, so positions close up
    for (const tag_graphics_layer& entry : list.graphics_layers) {
        if (!entry.layer) continue;
        out << "No." << position++ << " " << entry.layer_type << " " << (entry.editable ? 1 : 0)
            << " " << (entry.visible ? 1 : 0) << "\n";
        out << *entry.layer << "\n";
        entry.layer->write_session_blocks(out, entry.layer_type);
    }
    return out;
}

namespace {

// The name line holds the name whole: a path may contain blanks.
bool read_name_line(std::istream& in, std::string& name) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (!std::getline(in, name)) return false;
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    size_t start = name.find_first_not_of(" \t");
    name.erase(0, start == std::string::npos ? name.size() : start);
    return true;
}

// "No.<number> <type> <editable> <visible>", as the writer puts an entry's header.
bool is_entry_header(const std::string& line, long number) {
    std::istringstream s(line);
    std::string word, rest;
    int type = 0, editable = 0, visible = 0;
    return (s >> word >> type >> editable >> visible) && !(s >> rest) &&
           word == "No." + std::to_string(number) && (editable == 0 || editable == 1) &&
           (visible == 0 || visible == 1);
}

// A sub-layer's name line is its field index; a layer's is a path.
bool is_field_index(const std::string& name) {
    return !name.empty() && name.find_first_not_of("-0123456789 \t\r") == std::string::npos;
}

// What is kept of a damaged entry's lines: enough for its paths.
const size_t kDamagedTextKept = 65536;

void keep_line(std::string* text, const std::string& line) {
    if (text && text->size() + line.size() < kDamagedTextKept) *text += line + "\n";
}

// After a damaged entry: the stream put at the header of the entry written as No.<number>,
// found past the damage by its form; the lines passed over go to `text`. The sub-layer lists
// of datasets number their entries too; their headers are followed by a field index where a
// layer's name line holds a path.
bool skip_to_entry(std::istream& in, long number, std::string* text) {
    in.clear();
    std::string line, name;
    for (;;) {
        const std::streampos at = in.tellg();
        if (!std::getline(in, line)) return false;
        if (!is_entry_header(line, number)) {
            keep_line(text, line);
            continue;
        }
        const std::streampos after = in.tellg();
        if (!std::getline(in, name)) return false;
        if (!is_field_index(name)) {
            in.seekg(at);
            return bool(in);
        }
        keep_line(text, line);
        in.seekg(after);
    }
}

// The damaged entry's lines from its header on (read again from `start` where the stream can
// go back), the stream left at the next entry's header; false when none follows.
bool pass_damaged_entry(std::istream& in, std::streampos start, long next, long count,
                        std::string* text) {
    in.clear();
    if (start != std::streampos(-1)) in.seekg(start);
    if (next < count) return skip_to_entry(in, next, text);
    std::string line;
    while (std::getline(in, line)) keep_line(text, line);
    return false;
}

}  // namespace

layer_list_read read_layer_list(std::istream& in, const char* where,
                                const stored_entry_reader& read_blocks,
                                const damaged_entry_note& damaged) {
    std::string word;
    long count = 0;
    if (!(in >> word >> count) || word != "GraphicsLayerCount" || count < 0) {
        std::fprintf(stderr, "%s: no layer list in the session file.\n", where);
        return layer_list_read::missing;
    }
    bool lost = false;
    for (long n = 0; n < count; ++n) {
        const std::streampos start = in.tellg();
        stored_layer_entry entry;
        entry.number = n + 1;
        entry.count = count;
        int editable = 0, visible = 0;
        const bool header = (in >> word >> entry.type >> editable >> visible) &&
                            word.compare(0, 3, "No.") == 0 && read_name_line(in, entry.name);
        entry.editable = editable == 1;
        entry.visible = visible == 1;
        if (!header)
            std::fprintf(stderr, "%s: entry %ld of %ld cannot be read.\n", where, n + 1, count);
        else if (!read_blocks(in, entry) || in.fail())
            std::fprintf(stderr, "%s: the blocks of entry %ld of %ld cannot be read.\n", where,
                         n + 1, count);
        else continue;
        // Without a caller to note it, the records after the damage are not looked for.
        if (!damaged) return layer_list_read::cut_short;
        lost = true;
        const bool more = pass_damaged_entry(in, start, n + 1, count, &entry.text);
        damaged(entry);
        if (n + 1 < count && !more) return layer_list_read::cut_short;
    }
    return lost ? layer_list_read::cut_short : layer_list_read::whole;
}

int read_graphics_layers(std::istream& in, graphicsLayerManager& list,
                         const session_layer_maker& make,
                         std::vector<stored_entry_left_out>* left_out) {
    int added = 0;
    auto add = [&](std::istream& s, const stored_layer_entry& entry) {
        mGraphicLayer* layer = make ? make(s, entry.type, entry.name) : nullptr;
        if (s.fail()) {
            delete layer;
            return false;
        }
        if (!layer) return true;  // its data file is gone
        // The stored position names another entry once an earlier layer was skipped.
        const int position = list.add_graphic_layer(entry.type, entry.visible, layer);
        ++added;
        if (layer_type_is(entry.type, TYPE_CURRENT)) {
            list.current_layer = position;
            list.replace_graphic_layer(layer);
        }
        return true;
    };
    auto note = [left_out](const stored_layer_entry& entry) {
        if (left_out)
            left_out->push_back({entry.name, "its settings in the session file cannot be read",
                                 entry.type, entry.text});
    };
    if (read_layer_list(in, "read_graphics_layers()", add, note) == layer_list_read::missing)
        return -1;
    return added;
}
