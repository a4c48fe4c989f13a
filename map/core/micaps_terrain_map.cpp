/*
 * Keeps a grid of float heights and reads and writes it in two forms: text with six key lines, and
 * binary with a 24-byte header whose negative column count marks a compressed body. Both readers
 * check the declared size before they take memory for the values, and touch the caller's map only
 * after the values have been read, so a failure keeps the old grid. They hand over a block that
 * release() frees. Both writers refuse a grid without data.
 */
#include "map/core/micaps_terrain_map.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/micapsTextReader.h"
#include "data/micapsTextWriter.h"
#include "map/core/mBinaryFile.h"

namespace {

// Largest grid a file may declare (4 GiB of floats would not fit a tile anyway).
const long long MAX_CELLS = 1LL << 28;

// Callers check this before multiplying the two as size_t, which would turn a negative count into
// a huge one.
bool valid_size(int ncols, int nrows) {
    return ncols > 0 && nrows > 0 && (long long)ncols * nrows <= MAX_CELLS;
}

}  // namespace

micaps_terrain_map::micaps_terrain_map(const micaps_terrain_map& other) { *this = other; }

// Copies the values into a block of its own, so two maps never free the same memory. When malloc
// fails, the header fields are set but data stays null, which the writers treat as an empty grid.
micaps_terrain_map& micaps_terrain_map::operator=(const micaps_terrain_map& other) {
    if (this == &other) return *this;
    release();
    ncols = other.ncols;
    nrows = other.nrows;
    xllcorner = other.xllcorner;
    yllcorner = other.yllcorner;
    cellsize = other.cellsize;
    NODATA_value = other.NODATA_value;
    if (other.data && valid_size(ncols, nrows)) {
        size_t bytes = size_t(ncols) * size_t(nrows) * sizeof(float);
        data = static_cast<float*>(std::malloc(bytes));
        if (data) std::memcpy(data, other.data, bytes);
    }
    return *this;
}

micaps_terrain_map::~micaps_terrain_map() { release(); }

// Leaves ncols and nrows standing; a null data is what marks the grid as empty. Nulling it makes a
// second call harmless.
void micaps_terrain_map::release() {
    std::free(data);
    data = nullptr;
}

int read_terrain(const char* path, micaps_terrain_map& map) {
    micapsTextReader in;
    if (in.open(path) != 0) {
        std::fprintf(stderr, "Could not open file %s\n", path);
        return -1;
    }
    static const char* const keys[6] = {"ncols",     "nrows",    "xllcorner",
                                        "yllcorner", "cellsize", "NODATA_value"};
    double values[6];
    for (int i = 0; i < 6; ++i) {
        char word[32];
        // The keys must come in exactly this order and spelling, upper and lower case included.
        if (!in.readWord(word, sizeof word) || std::strcmp(word, keys[i]) != 0 ||
            !in.readDouble(values[i])) {
            std::fprintf(stderr, "Incorrect data format or read failure\n");
            return -1;
        }
    }
    int ncols = int(values[0]), nrows = int(values[1]);
    // A count with a fraction, such as 10.5, differs from its int and is refused. Each value needs
    // at least a digit and a separator, except after the last, so r remaining bytes hold at most r
    // / 2 + 1 values: "1 2 3 4" has 7 bytes, and 7 / 2 + 1 = 4. This stops a short file from
    // claiming a huge block.
    if (values[0] != ncols || values[1] != nrows || !valid_size(ncols, nrows) ||
        (long long)ncols * nrows > (long long)(in.size() - in.offset()) / 2 + 1) {
        std::fprintf(stderr,
                     "read_terrain(): %s declares a %g x %g grid that the file cannot hold\n", path,
                     values[0], values[1]);
        return -1;
    }
    size_t n = size_t(ncols) * size_t(nrows);
    float* data = static_cast<float*>(std::malloc(n * sizeof(float)));
    if (!data) {
        std::fprintf(stderr, "Memory allocation failure.\n");
        return -1;
    }
    for (size_t i = 0; i < n; ++i) {
        double v;
        if (!in.readDouble(v)) {
            std::fprintf(stderr, "read_terrain(): %s holds %zu of %zu values\n", path, i, n);
            std::free(data);
            return -1;
        }
        data[i] = float(v);
    }
    map.release();
    map.ncols = ncols;
    map.nrows = nrows;
    map.xllcorner = float(values[2]);
    map.yllcorner = float(values[3]);
    map.cellsize = float(values[4]);
    map.NODATA_value = float(values[5]);
    map.data = data;
    return 0;
}

int write_terrain(const char* path, const micaps_terrain_map& map) {
    if (!map.data || !valid_size(map.ncols, map.nrows)) {
        std::fprintf(stderr, "write_terrain(): the grid is empty\n");
        return -1;
    }
    micapsTextWriter out;
    if (out.open(path) != 0) {
        std::fprintf(stderr, "Could not open file %s\n", path);
        return -1;
    }
    out.text("ncols");
    out.integer(map.ncols);
    out.newline();
    out.text("nrows");
    out.integer(map.nrows);
    out.newline();
    out.text("xllcorner");
    out.fixed(map.xllcorner, 0);
    out.newline();
    out.text("yllcorner");
    out.fixed(map.yllcorner, 0);
    out.newline();
    out.text("cellsize");
    out.fixed(map.cellsize, 2);
    out.newline();
    out.text("NODATA_value");
    out.fixed(map.NODATA_value, 0);
    out.newline();
    for (int i = 0; i < map.nrows; ++i) {
        // The row offset is computed in size_t; with ncols 3, row 2 and column 1 give index 7. Row
        // 0, the southernmost, is written first.
        for (int j = 0; j < map.ncols; ++j) out.fixed(map.data[j + size_t(i) * map.ncols], 0);
        out.newline();
    }
    if (out.close() != 0) {
        std::fprintf(stderr, "write_terrain(): could not write %s\n", path);
        return -1;
    }
    return 0;
}

int read_terrain_bin(const char* path, micaps_terrain_map& map) {
    std::vector<unsigned char> bytes;
    if (!mBinaryFile::read_all(path, bytes)) {
        std::fprintf(stderr, "Could not open file %s\n", path);
        return -1;
    }
    if (bytes.size() < 24) {
        std::fprintf(stderr, "read_terrain_bin(): %s is too short for its header\n", path);
        return -1;
    }
    int32_t ncols = mBinaryFile::get_int(&bytes[0]), nrows = mBinaryFile::get_int(&bytes[4]);
    bool compressed = ncols < 0;
    // A stored -360 means 360 columns, compressed. INT32_MIN cannot be negated, so it becomes 0,
    // which valid_size() refuses.
    if (compressed) ncols = ncols == INT32_MIN ? 0 : -ncols;
    if (!valid_size(ncols, nrows)) {
        std::fprintf(stderr, "read_terrain_bin(): %s declares a %d x %d grid\n", path, ncols,
                     nrows);
        return -1;
    }
    size_t n = size_t(ncols) * size_t(nrows);
    unsigned char* data =
        mBinaryFile::read_body(bytes, 24, n * 4, compressed, "read_terrain_bin()", path);
    if (!data) return -1;
    float* values = reinterpret_cast<float*>(data);
    // Decodes in place: value i is read from bytes 4 * i to 4 * i + 3 and stored over the same
    // four bytes, so values still to come are untouched.
    for (size_t i = 0; i < n; ++i) values[i] = mBinaryFile::get_float(data + 4 * i);
    map.release();
    map.ncols = ncols;
    map.nrows = nrows;
    map.xllcorner = mBinaryFile::get_float(&bytes[8]);
    map.yllcorner = mBinaryFile::get_float(&bytes[12]);
    map.cellsize = mBinaryFile::get_float(&bytes[16]);
    map.NODATA_value = mBinaryFile::get_float(&bytes[20]);
    map.data = values;
    return 0;
}

int write_terrain_bin(const char* path, const micaps_terrain_map& map, int compress) {
    if (!map.data || !valid_size(map.ncols, map.nrows)) {
        std::fprintf(stderr, "write_terrain_bin(): the grid is empty\n");
        return -1;
    }
    size_t n = size_t(map.ncols) * size_t(map.nrows);
    std::vector<unsigned char> out;
    mBinaryFile::put_int(out, compress ? -map.ncols : map.ncols);
    mBinaryFile::put_int(out, map.nrows);
    mBinaryFile::put_float(out, map.xllcorner);
    mBinaryFile::put_float(out, map.yllcorner);
    mBinaryFile::put_float(out, map.cellsize);
    mBinaryFile::put_float(out, map.NODATA_value);
    std::vector<unsigned char> body;
    body.reserve(n * 4);
    // Each value goes through put_float(), the counterpart of the get_float() in
    // read_terrain_bin(), instead of the floats' memory being copied as it is.
    for (size_t i = 0; i < n; ++i) mBinaryFile::put_float(body, map.data[i]);
    if (!mBinaryFile::put_body(out, body.data(), body.size(), compress != 0)) return -1;
    if (!mBinaryFile::write_all(path, out)) {
        std::fprintf(stderr, "Could not open file %s for writing.\n", path);
        return -1;
    }
    return 0;
}
