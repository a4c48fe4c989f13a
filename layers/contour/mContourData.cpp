/*
 * Sets the defaults of a contour entry and streams it as text; both operators must keep the same
 * field order, and the component pointer is not stored.
 */
#include "layers/contour/mContourData.h"

#include <istream>
#include <ostream>

mContourData::mContourData()
    : contour_kind(0),
      converter_kind(1),
      contour(nullptr),
      param{0, 0, 0, 2, 0, 0, true, false, false, true},
      oa{0, 0, 0, 0, 0, 0, 0, false},
      shown(1) {}

std::ostream& operator<<(std::ostream& out, const mContourData& e) {
    out << e.contour_kind << ' ' << e.converter_kind << ' ' << e.shown << "\n";
    out << e.oa << "\n";
    out << e.ia << "\n";
    out << e.param << "\n";
    return out;
}

std::istream& operator>>(std::istream& in, mContourData& e) {
    // Read into a temporary, so that a failure part way leaves the caller's entry unchanged.
    mContourData r;
    if (!(in >> r.contour_kind >> r.converter_kind >> r.shown)) return in;
    if (!(in >> r.oa) || !(in >> r.ia) || !(in >> r.param)) {
        in.setstate(std::ios::failbit);
        return in;
    }
    r.contour = nullptr;  // rebuilt by the layer's recomputation
    e = r;
    return in;
}
