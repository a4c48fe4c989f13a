#include "graphics/mDescriptionUnit.h"

#include <cctype>
#include <utility>

namespace {

const char kOpenWide[] = "\xa3\xa8", kCloseWide[] = "\xa3\xa9";

// A bracket's text when it reads as a unit: short, ASCII, mostly letters ("mm", "m/s", "10gpm",
// not "r24" or a date).
std::string ascii_unit(const std::string& text) {
    if (text.empty() || text.size() > 12) return "";
    int letters = 0;
    for (unsigned char c : text) {
        if (c >= 0x80 || !(std::isalnum(c) || c == '/' || c == '%' || c == '^' || c == '.' ||
                           c == '-' || c == '*'))
            return "";
        letters += std::isalpha(c) || c == '%' || c == '/';
    }
    return 2 * letters >= static_cast<int>(text.size()) ? text : "";
}

std::string unit_of(const std::string& text) {
    const std::pair<const char*, const char*> words[] = {{"\xc0\xe5\xc3\xd7", "cm"},
                                                         {"\xba\xc1\xc3\xd7", "mm"},
                                                         {"\xc3\xd7", "m"},
                                                         {"\xb0\xd9\xc5\xc1", "hPa"}};
    for (const auto& w : words)
        if (text == w.first) return w.second;
    return ascii_unit(text);
}

}  // namespace

std::string unit_in_description(const char* description) {
    if (!description) return "";
    const std::string d = description;
    std::string unit, inside;
    bool open = false;
    // GBK characters are taken whole, so a bracket is never matched across two of them.
    for (size_t i = 0; i < d.size();) {
        const bool wide = static_cast<unsigned char>(d[i]) >= 0x81 && i + 1 < d.size();
        const std::string c = d.substr(i, wide ? 2 : 1);
        i += c.size();
        if (c == "(" || c == kOpenWide) {
            open = true;
            inside.clear();
        } else if (open && (c == ")" || c == kCloseWide)) {
            open = false;
            const std::string found = unit_of(inside);
            if (!found.empty()) unit = found;
        } else if (open) {
            inside += c;
        }
    }
    return unit;
}
