/*
 * Compares, writes and reads the base map's settings through one table that gives each field's
 * key, type and byte offset. The two at helpers turn an offset into a typed reference, and the
 * comparison and both stream operators walk the table in the same order. Because reading goes by
 * position, a row added or moved changes how existing settings text is read, and a member with no
 * row is neither compared nor stored.
 */
#include "map/tagGraphicMapParam.h"

#include <cstddef>
#include <istream>
#include <locale>
#include <ostream>
#include <string>

namespace {

// Each field once, in file order, for both the writer and the reader.
struct Field {
    const char* key;
    // Picks which at<T> is used, so it must match the member's declared type; a wrong tag would
    // read the bytes as another type.
    enum { INT, BOOL, FLOAT } type;
    size_t offset;
};

#define FIELD(name, type) \
    { #name, Field::type, offsetof(tagGraphicMapParam, name) }
const Field kFields[] = {
    FIELD(ShowCountry, INT),
    FIELD(ShowProvince, INT),
    FIELD(ShowWorldBorder, BOOL),
    FIELD(ShadeWorldRegions, BOOL),
    FIELD(ShadeProvince, BOOL),
    FIELD(ShowCounty, BOOL),
    FIELD(ShowChinaSouthSea, BOOL),
    FIELD(ShowTerrain, BOOL),
    FIELD(TerrainVerticalScale, FLOAT),
    FIELD(MapTileResource, INT),
    FIELD(ShowRiver, BOOL),
    FIELD(ShowLonLatGrid, BOOL),
    FIELD(DrawInProvince, BOOL),
    FIELD(ShowCity, BOOL),
    FIELD(ShowScale, BOOL),
    FIELD(GridLonInterval, FLOAT),
    FIELD(GridLatInterval, FLOAT),
};
#undef FIELD

template <class T>
T& at(tagGraphicMapParam& p, size_t offset) {
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(&p) + offset);
}

template <class T>
const T& at(const tagGraphicMapParam& p, size_t offset) {
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(&p) + offset);
}

}  // namespace

bool tagGraphicMapParam::operator==(const tagGraphicMapParam& o) const {
    for (const Field& f : kFields) {
        bool same = f.type == Field::INT    ? at<int>(*this, f.offset) == at<int>(o, f.offset)
                    : f.type == Field::BOOL ? at<bool>(*this, f.offset) == at<bool>(o, f.offset)
                                            : at<float>(*this, f.offset) == at<float>(o, f.offset);
        if (!same) return false;
    }
    return true;
}

// Written and read with the classic locale whatever the stream carries.
std::ostream& operator<<(std::ostream& out, const tagGraphicMapParam& param) {
    // A locale with a decimal comma would write 12.5 as "12,5", so the stream's own one is put
    // aside until the loop is done.
    std::locale previous = out.imbue(std::locale::classic());
    for (const Field& f : kFields) {
        out << f.key << " ";
        if (f.type == Field::INT) out << at<int>(param, f.offset);
        else if (f.type == Field::BOOL) out << (at<bool>(param, f.offset) ? 1 : 0);
        else out << at<float>(param, f.offset);
        out << "\n";
    }
    out.imbue(previous);
    return out;
}

// A block cut short leaves the record as it was.
std::istream& operator>>(std::istream& in, tagGraphicMapParam& result) {
    std::locale previous = in.imbue(std::locale::classic());
    tagGraphicMapParam param = result;
    std::string word;
    for (const Field& f : kFields) {
        in >> word;
        if (f.type == Field::INT) {
            in >> at<int>(param, f.offset);
        } else if (f.type == Field::BOOL) {
            int v = 0;
            in >> v;
            at<bool>(param, f.offset) = v == 1;
        } else {
            in >> at<float>(param, f.offset);
        }
    }
    in.imbue(previous);
    // Reaching the end of input right after the last value is no failure, so a block without a
    // final newline still counts.
    if (in) result = param;
    return in;
}
