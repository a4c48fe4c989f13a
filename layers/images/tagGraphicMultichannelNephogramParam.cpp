/*
 * Saves and restores the palette choices of a multichannel picture as text, reading into local
 * variables first and swapping them in only after the last number has been read.
 */
#include "layers/images/tagGraphicMultichannelNephogramParam.h"

#include <istream>
#include <ostream>

namespace {
const long kMostChannels = 4096;
}

std::ostream& operator<<(std::ostream& out, const tagGraphicMultichannelNephogramParam& param) {
    out << param.palettes.size() << ' ';
    for (const tagGraphicNephogramParam& p : param.palettes) out << p;
    return out << param.shown << '\n';
}

std::istream& operator>>(std::istream& in, tagGraphicMultichannelNephogramParam& param) {
    long count = -1;
    if (!(in >> count)) return in;
    // Checked before the count sizes the vector, so a damaged file cannot ask for a huge
    // allocation.
    if (count < 0 || count > kMostChannels) {
        in.setstate(std::ios::failbit);
        return in;
    }
    std::vector<tagGraphicNephogramParam> palettes(static_cast<size_t>(count));
    for (tagGraphicNephogramParam& p : palettes)
        if (!(in >> p)) return in;
    int shown = -1;
    if (!(in >> shown)) return in;
    param.palettes.swap(palettes);
    param.shown = shown;
    return in;
}
