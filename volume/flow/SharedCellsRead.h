#ifndef VOLUME_FLOW_SHAREDCELLSREAD_H
#define VOLUME_FLOW_SHAREDCELLSREAD_H

// The reading of shared cells, inline for the line integrators: a sample stays in registers
// from the grids to the step that uses it.
#include <cmath>
#include <cstdint>

#include "mgral/RegularGrid.h"
#include "volume/flow/Field.h"

namespace OSUFlow {

namespace cells_detail {

// The three wind components side by side (and a lane left over): each lane takes the same
// single-precision steps as one component read alone.
typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneMask __attribute__((vector_size(16)));

// The values of the three components at one corner.
inline Lanes corner(const float* const base[3], RegularGrid::size_type at) {
    return Lanes{base[0][at], base[1][at], base[2][at], 0.0f};
}

// Trilinear in a cell all of whose corners lie at base (x fastest), as RegularGrid weighs
// them, for the three components at once; a lane of missing is set where a corner equals the
// lane of missingValues (a NaN lane matches nothing).
inline Lanes trilinear(const float* const base[3], RegularGrid::size_type strideY,
                       RegularGrid::size_type strideZ, const float* f, Lanes missingValues,
                       LaneMask* missing) {
    const Lanes c000 = corner(base, 0), c100 = corner(base, 1), c010 = corner(base, strideY),
                c110 = corner(base, strideY + 1), c001 = corner(base, strideZ),
                c101 = corner(base, strideZ + 1), c011 = corner(base, strideZ + strideY),
                c111 = corner(base, strideZ + strideY + 1);
    *missing = (c000 == missingValues) | (c100 == missingValues) | (c010 == missingValues) |
               (c110 == missingValues) | (c001 == missingValues) | (c101 == missingValues) |
               (c011 == missingValues) | (c111 == missingValues);
    const Lanes a0 = c000 + (c100 - c000) * f[0];
    const Lanes b0 = c010 + (c110 - c010) * f[0];
    const Lanes c0 = a0 + (b0 - a0) * f[1];
    const Lanes a1 = c001 + (c101 - c001) * f[0];
    const Lanes b1 = c011 + (c111 - c011) * f[0];
    const Lanes c1 = a1 + (b1 - a1) * f[1];
    return c0 + (c1 - c0) * f[2];
}

}  // namespace cells_detail

// The cell that holds p when all eight of its corners weigh (no fraction 0): where its first
// corner lies in the block and the fractions, worked out as RegularGrid::Locate does (inside,
// a coordinate's count of cells is not negative, so truncating it is its floor). False for any
// other point.
inline bool SharedCells::locate(const VECTOR3& p, std::uint64_t* offset, float fraction[3]) const {
    std::uint64_t at = origin;
    for (int a = 0; a < 3; ++a) {
        const float c = p[a];
        if (!(c >= lo[a] && c <= hi[a])) return false;
        // Inside, the count of cells from the start is not negative: the signed conversions
        // give what the unsigned ones would, in fewer steps.
        const float from = c - start[a];
        std::int64_t index;
        if (unitCell[a]) {
            index = std::int64_t(from);
            fraction[a] = from - float(index);
        } else {
            index = std::int64_t(from / cell[a]);
            fraction[a] = (from - float(index) * cell[a]) / cell[a];
        }
        if (fraction[a] == 0.0f || std::uint64_t(index) + 1 > lastCorner[a]) return false;
        at += std::uint64_t(index) * stride[a];
    }
    *offset = at;
    return true;
}

// A missing corner makes a component missing (it reads 0), as does a value equal to a grid's
// missing value or NaN; with zeroIsValue an exact 0 is taken without that test.
inline int SharedCells::read(const ComponentValues& values, std::uint64_t offset,
                             const float fraction[3], bool zeroIsValue, float out[3]) const {
    using cells_detail::LaneMask;
    using cells_detail::Lanes;
    const float* base[3] = {values.values[0] + offset, values.values[1] + offset,
                            values.values[2] + offset};
    const Lanes missing = {values.missing[0], values.missing[1], values.missing[2], NAN};
    LaneMask cornerMissing;
    Lanes v =
        cells_detail::trilinear(base, stride[1], stride[2], fraction, missing, &cornerMissing);
    v = cornerMissing ? missing : v;
    const LaneMask zero = zeroIsValue ? v == 0.0f : LaneMask{0, 0, 0, 0};
    const LaneMask absent = ((v == missing) | (v != v)) & ~zero;
    v = (absent | zero) ? Lanes{0.0f, 0.0f, 0.0f, 0.0f} : v;
    for (int c = 0; c < 3; ++c) out[c] = v[c];
    return absent[0] | absent[1] | absent[2] ? kSampleMissing : kSampleValid;
}

inline SteadyReader::Reading SteadyReader::read(const VECTOR3& p) const {
    if (p[0] == kEndMarker) return {VECTOR3(), kSampleOutside};
    for (int a = 0; a < 3; ++a)
        if (!periodic[a] && !(regionMin[a] <= p[a] && p[a] <= regionMax[a]))
            return {VECTOR3(), kSampleOutside};
    std::uint64_t offset;
    float fraction[3], a[3];
    if (!cells.locate(p, &offset, fraction)) return {VECTOR3(), 0};
    const int status = cells.read(values, offset, fraction, false, a);
    return {VECTOR3(a[0] * fieldScale, a[1] * fieldScale, a[2] * fieldScale), status};
}

}  // namespace OSUFlow

#endif
