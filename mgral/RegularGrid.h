#ifndef MGRAL_REGULARGRID_H
#define MGRAL_REGULARGRID_H

#include <cstdint>

// A 3D grid of floats stored in equal blocks: a window [min, max] (inclusive,
// per axis) of a voxel space cut into blocks aligned at multiples of the block
// size. x runs fastest, then y, then z, among blocks and inside a block. The
// user extents may be reversed on any axis. The grid owns its blocks.
class RegularGrid {
  public:
    typedef std::uint64_t size_type;

    RegularGrid(const size_type blockSize[3], const size_type min[3], const size_type max[3],
                const float extents[6], const bool periodic[3], float** blocks, bool multiLevel);
    RegularGrid(const size_type blockSize[3], const size_type min[3], const size_type max[3],
                const float extents[6], const bool periodic[3], float** blocks, bool multiLevel,
                float missingValue);
    virtual ~RegularGrid();

    void init(const size_type blockSize[3], const size_type min[3], const size_type max[3],
              const float extents[6], const bool periodic[3], float** blocks, bool multiLevel);
    void SetUserExtents(const float extents[6]);

    virtual float GetValue(float x, float y, float z) const;  // user coordinates

    // A point's cell, found once and read from every grid of the same layout
    // (the components of one wind field): GetValue(Locate(x, y, z)) is GetValue(x, y, z).
    // Locate also finds where the corners that the fractions weigh are stored,
    // so that each grid of the layout reads them without deriving indices again.
    struct Cell {
        size_type index[3];
        float fraction[3];
        bool inside;
        bool readable;  // those corners lie in the window
        bool oneBlock;  // ... and in one block: blocks[block] + offset
        size_type block, offset;
    };
    Cell Locate(float x, float y, float z) const;
    float GetValue(const Cell& cell) const;
    bool SameLayout(const RegularGrid& other) const;  // same window, blocks and extents
    virtual void GetEnclosingRegion(const float minUser[3], const float maxUser[3],
                                    unsigned long min[3], unsigned long max[3]) const;
    virtual void GetUserBoundingBox(const unsigned long min[3], const unsigned long max[3],
                                    float extents[6]) const;
    virtual int GetUserCoordinates(unsigned long i, unsigned long j, unsigned long k, float* x,
                                   float* y, float* z) const;  // -1 when out of range
    virtual void GetVoxelCoordinates(float x, float y, float z, unsigned long* i, unsigned long* j,
                                     unsigned long* k) const;
    virtual void SetPeriodic(const bool periodic[3]);
    virtual void GetMinCellExtents(double* dx, double* dy, double* dz) const;
    virtual bool InsideGrid(float x, float y, float z) const;

    void GetDimensions(int dims[3]) const;  // max - min + 1 per axis
    void GetUserExtents(float extents[6]) const;
    float GetGridData(size_type i, size_type j, size_type k) const;  // region indices
    void SetInterpolationOrder(unsigned order);                      // 0 nearest, else trilinear

    // Taken from a process-wide counter at construction: tells a new grid
    // from an older one over the same region.
    std::uint64_t GetSerialNumber() const { return serialNumber; }
    // Taken from the same kind of counter whenever the layout is set (init, SetUserExtents):
    // equal stamps of the same grid mean an unchanged layout.
    std::uint64_t GetLayoutStamp() const { return layoutStamp; }

    class const_iterator {
      public:
        const_iterator();  // the end
        explicit const_iterator(const RegularGrid* grid);
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator!=(const const_iterator& other) const;
        bool operator==(const const_iterator& other) const { return !(*this != other); }
        const float& operator*() const { return *m_value; }

      private:
        void locate();

        const RegularGrid* m_grid;
        size_type m_inBlockX;
        size_type m_x, m_y, m_z;  // block positions
        const float* m_value;
        bool m_end;
    };

    size_type blockSize[3];
    size_type blockCount[3];
    size_type firstOffset[3];
    size_type lastPosition[3];
    size_type minVoxel[3];
    size_type maxVoxel[3];
    float userExtents[6];  // min x, y, z, then max x, y, z
    float cellSize[3];     // negative on a reversed axis, 0 for one voxel
    bool periodic[3];      // stored only: no lookup wraps
    float missingValue;
    bool hasMissingData;
    int interpolationOrder;
    size_type totalBlocks;
    float** blocks;
    bool multiLevel;  // the renderers give its bricks a height channel
    std::uint64_t serialNumber;

  private:
    std::uint64_t layoutStamp = 0;

    RegularGrid(const RegularGrid&) = delete;
    RegularGrid& operator=(const RegularGrid&) = delete;

    void computeCellSizes();
    size_type extent(int axis) const { return maxVoxel[axis] - minVoxel[axis]; }
    void cellIndex(int axis, float c, size_type* index, float* fraction) const;
    const float* address(size_type px, size_type py, size_type pz) const;  // block positions
    bool readSample(size_type i, size_type j, size_type k, float* value) const;
    float _GetValueNearestNeighbor(const Cell& cell) const;
    float _GetValueLinear(const Cell& cell) const;
    void placeCorners(Cell& cell) const;
    bool readCorners(const Cell& cell, const size_type step[3], float s[2][2][2]) const;
};

#endif
