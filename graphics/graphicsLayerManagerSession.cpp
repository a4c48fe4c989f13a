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

int read_graphics_layers(std::istream& in, graphicsLayerManager& list,
                         const session_layer_maker& make) {
    std::string word;
    long count = 0;
    if (!(in >> word >> count) || word != "GraphicsLayerCount" || count < 0) {
        std::fprintf(stderr, "read_graphics_layers(): no layer list in the session file.\n");
        return -1;
    }
    int added = 0;
    for (long n = 0; n < count; ++n) {
        int type = 0, editable = 0, visible = 0;
        std::string name;
        if (!(in >> word >> type >> editable >> visible) || word.compare(0, 3, "No.") != 0 ||
            !read_name_line(in, name)) {
            std::fprintf(stderr, "read_graphics_layers(): entry %ld of %ld cannot be read.\n",
                         n + 1, count);
            break;
        }
        mGraphicLayer* layer = make ? make(in, type, name) : nullptr;
        if (in.fail()) {
            // A damaged block: the records after it cannot be found in step.
            delete layer;
            std::fprintf(stderr,
                         "read_graphics_layers(): the blocks of entry %ld of %ld cannot be read.\n",
                         n + 1, count);
            break;
        }
        if (!layer) continue;  // its data file is gone
        // The stored position names another entry once an earlier layer was skipped.
        int position = list.add_graphic_layer(type, visible == 1, layer);
        ++added;
        if (type == 1 || type == 2 || type == 3 || type == 4 || type == 11 || type == 31) {
            list.current_layer = position;
            list.replace_graphic_layer(layer);
        }
    }
    return added;
}
