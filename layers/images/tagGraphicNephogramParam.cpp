/*
 * Writes and reads one palette choice as two numbers.
 */
#include "layers/images/tagGraphicNephogramParam.h"

#include <istream>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const tagGraphicNephogramParam& param) {
    return out << static_cast<int>(param.family) << ' ' << param.index << '\n';
}

std::istream& operator>>(std::istream& in, tagGraphicNephogramParam& param) {
    // Read as signed numbers so that the range check sees a negative index, and param changes only
    // once both have passed.
    long family = -1, index = -1;
    if (!(in >> family >> index)) return in;
    if (family < PALETTE_THEME_INFRARED || family > PALETTE_THEME_VALUED || index < 0 ||
        index >= kPalettesPerTheme) {
        in.setstate(std::ios::failbit);
        return in;
    }
    param.family = static_cast<enum_palette_theme>(family);
    param.index = static_cast<unsigned int>(index);
    return in;
}
