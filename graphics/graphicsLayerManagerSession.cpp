// Session form of a layer list.
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>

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

}  // namespace

layer_list_read read_layer_list(std::istream& in, const char* where,
                                const stored_entry_reader& read_blocks) {
    std::string word;
    long count = 0;
    if (!(in >> word >> count) || word != "GraphicsLayerCount" || count < 0) {
        std::fprintf(stderr, "%s: no layer list in the session file.\n", where);
        return layer_list_read::missing;
    }
    for (long n = 0; n < count; ++n) {
        stored_layer_entry entry;
        entry.number = n + 1;
        entry.count = count;
        int editable = 0, visible = 0;
        if (!(in >> word >> entry.type >> editable >> visible) || word.compare(0, 3, "No.") != 0 ||
            !read_name_line(in, entry.name)) {
            std::fprintf(stderr, "%s: entry %ld of %ld cannot be read.\n", where, n + 1, count);
            return layer_list_read::cut_short;
        }
        entry.editable = editable == 1;
        entry.visible = visible == 1;
        if (!read_blocks(in, entry) || in.fail()) {
            // A damaged block: the records after it cannot be found in step.
            std::fprintf(stderr, "%s: the blocks of entry %ld of %ld cannot be read.\n", where,
                         n + 1, count);
            return layer_list_read::cut_short;
        }
    }
    return layer_list_read::whole;
}

int read_graphics_layers(std::istream& in, graphicsLayerManager& list,
                         const session_layer_maker& make) {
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
    if (read_layer_list(in, "read_graphics_layers()", add) == layer_list_read::missing) return -1;
    return added;
}
