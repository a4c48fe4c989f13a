/*
 * Looks up values in a block-stored 3D grid by voxel index, by user coordinate or by walking it in
 * order. init derives the window's place among the blocks and the cell size, and the lookups rest
 * on those fields. A point goes through Locate, which turns it into a Cell of indices, fractions
 * and corner storage, and GetValue then reads the nearest or the trilinear value from that Cell.
 * Region indices count from the window's first voxel; adding firstOffset gives the block positions
 * that address() and the iterator work in. Value lookups that fail return missingValue.
 */
#include "mgral/RegularGrid.h"

#include <atomic>
#include <cmath>

namespace {

// Atomic, so that grids built on several threads still get distinct numbers. Both counters are
// incremented before use, so the first number handed out is 1.
std::atomic<std::uint64_t> gridSerialCounter{0};
std::atomic<std::uint64_t> gridLayoutCounter{0};

// Inclusive at both ends and for either order of a and b. A NaN coordinate fails every comparison
// and counts as outside.
bool between(float c, float a, float b) { return a <= b ? (c >= a && c <= b) : (c >= b && c <= a); }

// The bounds are sorted first because the extents of a reversed axis arrive with the larger value
// in a.
float clampBetween(float c, float a, float b) {
    float lo = a <= b ? a : b, hi = a <= b ? b : a;
    return c < lo ? lo : (c > hi ? hi : c);
}

}  // namespace

RegularGrid::RegularGrid(const size_type bs[3], const size_type min[3], const size_type max[3],
                         const float extents[6], const bool periodicFlags[3], float** data,
                         bool level)
    : serialNumber(++gridSerialCounter) {
    init(bs, min, max, extents, periodicFlags, data, level);
}

RegularGrid::RegularGrid(const size_type bs[3], const size_type min[3], const size_type max[3],
                         const float extents[6], const bool periodicFlags[3], float** data,
                         bool level, float missing)
    : serialNumber(++gridSerialCounter) {
    // init resets the missing value and its flag, so both must be set after it.
    init(bs, min, max, extents, periodicFlags, data, level);
    missingValue = missing;
    hasMissingData = true;
}

RegularGrid::~RegularGrid() {
    if (!blocks) return;
    // Frees exactly totalBlocks entries with delete[], so the array handed to the constructor must
    // hold that many blocks, each allocated with new[], and must itself come from new[].
    for (size_type b = 0; b < totalBlocks; ++b) delete[] blocks[b];
    delete[] blocks;
}

void RegularGrid::init(const size_type bs[3], const size_type min[3], const size_type max[3],
                       const float extents[6], const bool periodicFlags[3], float** data,
                       bool level) {
    totalBlocks = 1;
    for (int a = 0; a < 3; ++a) {
        blockSize[a] = bs[a];
        minVoxel[a] = min[a];
        maxVoxel[a] = max[a];
        // Blocks are aligned to multiples of the block size, not to the window. With block size 32
        // and a window of 40 to 100, the blocks are 1 to 3: blockCount is 3, firstOffset is 8 and
        // lastPosition is 68.
        blockCount[a] = max[a] / bs[a] - min[a] / bs[a] + 1;
        firstOffset[a] = min[a] % bs[a];
        lastPosition[a] = firstOffset[a] + max[a] - min[a];
        periodic[a] = periodicFlags[a];
        totalBlocks *= blockCount[a];
    }
    for (int e = 0; e < 6; ++e) userExtents[e] = extents[e];
    computeCellSizes();
    // A new stamp tells holders of a Cell that its indices and offsets may no longer fit this
    // grid.
    layoutStamp = ++gridLayoutCounter;
    interpolationOrder = 1;
    missingValue = 0.0f;
    hasMissingData = false;
    blocks = data;
    multiLevel = level;
}

void RegularGrid::computeCellSizes() {
    for (int a = 0; a < 3; ++a) {
        size_type steps = lastPosition[a] - firstOffset[a];
        // Voxels sit on both ends of the extents, so 11 voxels over 0 to 10 give cells of 1. A
        // single voxel has no step to divide by and gets size 0, which cellIndex tests for.
        cellSize[a] = steps ? (userExtents[a + 3] - userExtents[a]) / float(steps) : 0.0f;
    }
}

// Cell sizes depend on the extents and must be recomputed with them. The new stamp marks Cells
// located under the old extents as stale.
void RegularGrid::SetUserExtents(const float extents[6]) {
    for (int e = 0; e < 6; ++e) userExtents[e] = extents[e];
    computeCellSizes();
    layoutStamp = ++gridLayoutCounter;
}

// Splits a coordinate into a cell index and the fraction of the way to the next voxel. On a
// reversed axis offset and d are both negative, so the index still counts up: with extents 10 to 0
// and d = -2.5, c = 4 gives -6 / -2.5 = 2.4, so index 2 and fraction 0.4. The fraction means
// nothing when the index was pushed past the range.
void RegularGrid::cellIndex(int axis, float c, size_type* index, float* fraction) const {
    float d = cellSize[axis];
    if (d == 0.0f) {
        *index = 0;
        *fraction = 0.0f;
        return;
    }
    float offset = c - userExtents[axis];
    float cells = std::floor(offset / d);
    // A coordinate below the first extent has no cell: push it past the range.
    *index = cells < 0.0f ? ~size_type(0) : size_type(cells);
    *fraction = (offset - float(*index) * d) / d;
}

// Finds the block first, then the place inside it, x fastest in both. With blocks of 4 and two
// blocks per axis, position (5, 0, 0) is block 1, element 1. There is no range check here; callers
// keep positions within the window.
const float* RegularGrid::address(size_type px, size_type py, size_type pz) const {
    size_type block =
        (pz / blockSize[2] * blockCount[1] + py / blockSize[1]) * blockCount[0] + px / blockSize[0];
    size_type inside =
        ((pz % blockSize[2]) * blockSize[1] + py % blockSize[1]) * blockSize[0] + px % blockSize[0];
    return blocks[block] + inside;
}

// False when the voxel lies outside the window or there are no blocks.
bool RegularGrid::readSample(size_type i, size_type j, size_type k, float* value) const {
    // extent() is the last valid index, hence > and not >=. The indices are unsigned, so a
    // negative value converted on the way in is huge and fails here too.
    if (!blocks || i > extent(0) || j > extent(1) || k > extent(2)) return false;
    *value = *address(i + firstOffset[0], j + firstOffset[1], k + firstOffset[2]);
    return true;
}

float RegularGrid::GetGridData(size_type i, size_type j, size_type k) const {
    float v;
    return readSample(i, j, k, &v) ? v : missingValue;
}

bool RegularGrid::InsideGrid(float x, float y, float z) const {
    return between(x, userExtents[0], userExtents[3]) &&
           between(y, userExtents[1], userExtents[4]) && between(z, userExtents[2], userExtents[5]);
}

float RegularGrid::GetValue(float x, float y, float z) const { return GetValue(Locate(x, y, z)); }

// A point outside gives a zeroed Cell with inside false, which GetValue answers with missingValue.
RegularGrid::Cell RegularGrid::Locate(float x, float y, float z) const {
    Cell cell{};
    cell.inside = InsideGrid(x, y, z);
    if (!cell.inside) return cell;
    const float c[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) cellIndex(a, c[a], &cell.index[a], &cell.fraction[a]);
    placeCorners(cell);
    return cell;
}

// Only the corners a non-zero fraction weighs are read; they must lie in the
// window. A cell inside one block is read by strides from one address.
void RegularGrid::placeCorners(Cell& cell) const {
    size_type p[3], inBlock[3];
    bool oneBlock = true;
    for (int a = 0; a < 3; ++a) {
        // A zero fraction needs no upper neighbour. This lets a point exactly on the last voxel be
        // read, although nothing lies beyond it.
        const size_type step = cell.fraction[a] != 0.0f;
        // The index is tested alone first: a pushed-out index is the largest size_type, and adding
        // a step of 1 would wrap it to 0 and pass the second test.
        if (cell.index[a] > extent(a) || cell.index[a] + step > extent(a)) return;
        p[a] = cell.index[a] + firstOffset[a];
        // With a single block the position is already the place in the block, which saves the
        // division.
        inBlock[a] = totalBlocks == 1 ? p[a] : p[a] % blockSize[a];
        oneBlock = oneBlock && inBlock[a] + step < blockSize[a];
    }
    // A Cell that spans blocks stays readable with oneBlock false, and readCorners then looks up
    // each corner through address().
    cell.readable = true;
    // One block: the window's voxels are the block's own.
    if (!oneBlock && totalBlocks != 1) return;
    cell.oneBlock = true;
    if (totalBlocks != 1)
        cell.block = ((p[2] / blockSize[2]) * blockCount[1] + p[1] / blockSize[1]) * blockCount[0] +
                     p[0] / blockSize[0];
    cell.offset = (inBlock[2] * blockSize[1] + inBlock[1]) * blockSize[0] + inBlock[0];
}

// block and offset are used without a further check, so the Cell must come from this grid or from
// one for which SameLayout holds.
float RegularGrid::GetValue(const Cell& cell) const {
    if (!cell.inside) return missingValue;
    return interpolationOrder ? _GetValueLinear(cell) : _GetValueNearestNeighbor(cell);
}

// Compares geometry only, with exact float equality. Data, missing values and interpolation order
// may differ between grids that match.
bool RegularGrid::SameLayout(const RegularGrid& other) const {
    for (int a = 0; a < 3; ++a)
        if (minVoxel[a] != other.minVoxel[a] || maxVoxel[a] != other.maxVoxel[a] ||
            blockSize[a] != other.blockSize[a] || firstOffset[a] != other.firstOffset[a] ||
            lastPosition[a] != other.lastPosition[a])
            return false;
    for (int e = 0; e < 6; ++e)
        if (userExtents[e] != other.userExtents[e]) return false;
    return true;
}

float RegularGrid::_GetValueNearestNeighbor(const Cell& cell) const {
    size_type idx[3];
    for (int a = 0; a < 3; ++a) {
        idx[a] = cell.index[a];
        // Must come before the increment, which would wrap a pushed-out index to 0 and return the
        // first voxel's value.
        if (idx[a] > extent(a)) return missingValue;
        // A fraction of exactly 0.5 stays on the lower voxel.
        if (cell.fraction[a] > 0.5f) ++idx[a];
    }
    float v;
    return readSample(idx[0], idx[1], idx[2], &v) ? v : missingValue;
}

float RegularGrid::_GetValueLinear(const Cell& cell) const {
    // A corner outside the window, or equal to the missing value of a grid that
    // has one, makes the result missing. Corners not read count as 0.
    if (!cell.readable || !blocks) return missingValue;
    const float fx = cell.fraction[0], fy = cell.fraction[1], fz = cell.fraction[2];
    const size_type step[3] = {fx != 0.0f, fy != 0.0f, fz != 0.0f};
    float s[2][2][2] = {};  // [dz][dy][dx]
    if (!readCorners(cell, step, s)) return missingValue;
    // Blends along x, then y, then z. Corners 10 and 20 with fx = 0.25 give 12.5. An unread corner
    // stands at 0 but has weight 0, so with fx = 0 the result is just the lower corner.
    float a0 = s[0][0][0] + (s[0][0][1] - s[0][0][0]) * fx;
    float b0 = s[0][1][0] + (s[0][1][1] - s[0][1][0]) * fx;
    float c0 = a0 + (b0 - a0) * fy;
    float a1 = s[1][0][0] + (s[1][0][1] - s[1][0][0]) * fx;
    float b1 = s[1][1][0] + (s[1][1][1] - s[1][1][0]) * fx;
    float c1 = a1 + (b1 - a1) * fy;
    return c0 + (c1 - c0) * fz;
}

// The corners of a readable cell that step takes in; false on a missing value.
bool RegularGrid::readCorners(const Cell& cell, const size_type step[3], float s[2][2][2]) const {
    const size_type strideY = blockSize[0], strideZ = blockSize[0] * blockSize[1];
    const float* base = cell.oneBlock ? blocks[cell.block] + cell.offset : nullptr;
    // Fast path for a full cell in one block: all eight corners are loaded by stride, then tested
    // for the missing value.
    if (base && step[0] && step[1] && step[2]) {
        const float* v[2][2] = {{base, base + strideY}, {base + strideZ, base + strideZ + strideY}};
        for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy) {
                s[dz][dy][0] = v[dz][dy][0];
                s[dz][dy][1] = v[dz][dy][1];
            }
        if (!hasMissingData) return true;
        for (int dz = 0; dz < 2; ++dz)
            for (int dy = 0; dy < 2; ++dy)
                if (s[dz][dy][0] == missingValue || s[dz][dy][1] == missingValue) return false;
        return true;
    }
    // The general path visits only the corners that step allows, 1, 2, 4 or 8 of them, so a
    // missing neighbour with no weight does not spoil the result.
    const size_type p[3] = {cell.index[0] + firstOffset[0], cell.index[1] + firstOffset[1],
                            cell.index[2] + firstOffset[2]};
    for (size_type dz = 0; dz <= step[2]; ++dz)
        for (size_type dy = 0; dy <= step[1]; ++dy)
            for (size_type dx = 0; dx <= step[0]; ++dx) {
                float v = base ? base[dz * strideZ + dy * strideY + dx]
                               : *address(p[0] + dx, p[1] + dy, p[2] + dz);
                if (hasMissingData && v == missingValue) return false;
                s[dz][dy][dx] = v;
            }
    return true;
}

void RegularGrid::GetDimensions(int dims[3]) const {
    for (int a = 0; a < 3; ++a) dims[a] = int(extent(a) + 1);
}

void RegularGrid::GetUserExtents(float extents[6]) const {
    for (int e = 0; e < 6; ++e) extents[e] = userExtents[e];
}

// On -1 the three outputs are left unwritten, so callers that ignore the result must pass indices
// in range.
int RegularGrid::GetUserCoordinates(unsigned long i, unsigned long j, unsigned long k, float* x,
                                    float* y, float* z) const {
    if (i > extent(0) || j > extent(1) || k > extent(2)) return -1;
    *x = userExtents[0] + float(i) * cellSize[0];
    *y = userExtents[1] + float(j) * cellSize[1];
    *z = userExtents[2] + float(k) * cellSize[2];
    return 0;
}

void RegularGrid::GetUserBoundingBox(const unsigned long min[3], const unsigned long max[3],
                                     float extents[6]) const {
    GetUserCoordinates(min[0], min[1], min[2], &extents[0], &extents[1], &extents[2]);
    GetUserCoordinates(max[0], max[1], max[2], &extents[3], &extents[4], &extents[5]);
}

// Clamps the point to the extents, then rounds to the nearest voxel. With cells of 1 starting at
// 0, 3.6 becomes 4 and 3.5 becomes 3.
void RegularGrid::GetVoxelCoordinates(float x, float y, float z, unsigned long* i, unsigned long* j,
                                      unsigned long* k) const {
    const float c[3] = {x, y, z};
    size_type idx[3];
    float frac[3];
    for (int a = 0; a < 3; ++a)
        cellIndex(a, clampBetween(c[a], userExtents[a], userExtents[a + 3]), &idx[a], &frac[a]);
    // As in the nearest lookup, the range test comes first so that the rounding step cannot wrap
    // an index.
    if (idx[0] <= extent(0) && idx[1] <= extent(1) && idx[2] <= extent(2))
        for (int a = 0; a < 3; ++a)
            if (frac[a] > 0.5f) ++idx[a];
    *i = idx[0];
    *j = idx[1];
    *k = idx[2];
}

void RegularGrid::GetEnclosingRegion(const float minUser[3], const float maxUser[3],
                                     unsigned long min[3], unsigned long max[3]) const {
    unsigned long lo[3], hi[3];
    float uLo[3], uHi[3];
    GetVoxelCoordinates(minUser[0], minUser[1], minUser[2], &lo[0], &lo[1], &lo[2]);
    GetVoxelCoordinates(maxUser[0], maxUser[1], maxUser[2], &hi[0], &hi[1], &hi[2]);
    GetUserCoordinates(lo[0], lo[1], lo[2], &uLo[0], &uLo[1], &uLo[2]);
    GetUserCoordinates(hi[0], hi[1], hi[2], &uHi[0], &uHi[1], &uHi[2]);
    for (int a = 0; a < 3; ++a) {
        // On a reversed axis coordinates fall as indices rise, so the tests flip. minUser must
        // then hold the larger coordinate, the one nearer index 0.
        bool forward = userExtents[a + 3] > userExtents[a];
        bool lowShort = forward ? minUser[a] < uLo[a] : minUser[a] > uLo[a];
        bool highShort = forward ? uHi[a] < maxUser[a] : uHi[a] > maxUser[a];
        if (lowShort && lo[a] > 0) --lo[a];
        if (highShort && hi[a] < extent(a)) ++hi[a];
        min[a] = lo[a];
        max[a] = hi[a];
    }
}

void RegularGrid::SetInterpolationOrder(unsigned order) { interpolationOrder = order ? 1 : 0; }

void RegularGrid::SetPeriodic(const bool flags[3]) {
    for (int a = 0; a < 3; ++a) periodic[a] = flags[a];
}

// Cells are uniform along an axis, so the smallest one is the cell size itself, with its negative
// sign kept on a reversed axis.
void RegularGrid::GetMinCellExtents(double* dx, double* dy, double* dz) const {
    *dx = cellSize[0];
    *dy = cellSize[1];
    *dz = cellSize[2];
}

// ---- iterator

RegularGrid::const_iterator::const_iterator()
    : m_grid(nullptr), m_inBlockX(0), m_x(0), m_y(0), m_z(0), m_value(nullptr), m_end(true) {}

RegularGrid::const_iterator::const_iterator(const RegularGrid* grid)
    : m_grid(grid), m_inBlockX(0), m_x(0), m_y(0), m_z(0), m_value(nullptr), m_end(true) {
    // A null grid or one without blocks starts at the end, so loops over it run zero times.
    if (!grid || !grid->blocks) return;
    m_x = m_inBlockX = grid->firstOffset[0];
    m_y = grid->firstOffset[1];
    m_z = grid->firstOffset[2];
    m_end = false;
    locate();
}

void RegularGrid::const_iterator::locate() { m_value = m_grid->address(m_x, m_y, m_z); }

RegularGrid::const_iterator& RegularGrid::const_iterator::operator++() {
    if (m_end) return *this;
    ++m_inBlockX;
    ++m_value;
    ++m_x;
    // Inside a block the next x is the next float, so the pointer just advances. With block size
    // 4, firstOffset 1 and lastPosition 5, a row visits 1, 2, 3, looks up 4 in the next block, and
    // goes on to 5.
    if (m_inBlockX < m_grid->blockSize[0] && m_x <= m_grid->lastPosition[0]) return *this;
    m_inBlockX = 0;
    if (m_x > m_grid->lastPosition[0]) {
        // The row is done: x returns to the window's first column, which need not be the start of
        // a block.
        m_x = m_inBlockX = m_grid->firstOffset[0];
        if (++m_y > m_grid->lastPosition[1]) {
            m_y = m_grid->firstOffset[1];
            ++m_z;
        }
    }
    if (m_z > m_grid->lastPosition[2]) {
        m_end = true;
        m_value = nullptr;
        return *this;
    }
    locate();
    return *this;
}

RegularGrid::const_iterator RegularGrid::const_iterator::operator++(int) {
    const_iterator before = *this;
    ++*this;
    return before;
}

bool RegularGrid::const_iterator::operator!=(const const_iterator& o) const {
    // Two ended iterators are equal whatever their grids or positions, so a default-constructed
    // one serves as the end of any walk.
    if (m_end && o.m_end) return false;
    return m_grid != o.m_grid || m_inBlockX != o.m_inBlockX || m_x != o.m_x || m_y != o.m_y ||
           m_z != o.m_z || m_value != o.m_value || m_end != o.m_end;
}
