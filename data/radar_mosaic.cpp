#include "data/radar_mosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include "util/mReaderMessage.h"

namespace {

const unsigned kDataLabel = 19532;  // "LL"
// A raster beyond this many cells is not a radar mosaic we can hold.
const long long kMaxCells = 64ll * 1024 * 1024;

template <typename T>
T header_value(const unsigned char* header, int offset) {
    T v;
    memcpy(&v, header + offset, sizeof v);
    return v;
}

// The file's divisor, with 0 (which would divide by zero) taken as 1.
int safe_divisor(const RADAR_MOSAIC& m) { return m.divisor() == 0 ? 1 : m.divisor(); }

// The no-data value as a cell: rounded toward zero and held to the cell's range; NaN gives the
// lowest cell value.
short no_data_cell(float v) {
    if (!(v > -32768.f)) return -32768;
    if (v >= 32767.f) return 32767;
    return short(v);
}

short scaled(int16_t raw, int divisor) { return short((int(raw) - 1) / divisor); }

long file_size(FILE* f) {
    long here = ftell(f);
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, here, SEEK_SET);
    return size;
}

// Runs address rows 0..32767 and, from a first column up to 32767, up to 32767 cells.
const long long kRunRows = 32768, kRunColumns = 32767 + 32767;

// n cells of the value v: the first 4096 written one by one, the rest copied from them in
// doubling blocks.
void fill_cells(short* cells, long long n, short v) {
    long long filled = std::min(n, 4096ll);
    for (long long i = 0; i < filled; ++i) cells[i] = v;
    while (filled < n) {
        const long long block = std::min(filled, n - filled);
        memcpy(cells + filled, cells, size_t(block) * sizeof(short));
        filled += block;
    }
}

// Reads n raw values into cells, each (raw - 1) / divisor; the count read.
long long read_scaled(FILE* f, short* cells, long long n, int divisor) {
    static_assert(sizeof(short) == sizeof(int16_t), "cells are 16-bit");
    const long long got = (long long)fread(cells, sizeof(short), size_t(n), f);
    for (long long i = 0; i < got; ++i) cells[i] = scaled(cells[i], divisor);
    return got;
}

// Reads runs until the end mark or the end of the file. A file that ends within a run is said
// with the run it cut, and refused (-1) when that was the first.
int read_runs(FILE* f, const char* path, short* cells, int rows, int columns, int divisor) {
    const long size = file_size(f);
    for (long runs = 0;; ++runs) {
        const long at = ftell(f);
        if (at >= size) return 0;
        int16_t header[3];
        if (fread(header, 2, 3, f) != 3) {
            if (runs == 0) {
                reader_message(
                    "read_radarmosaic(): %s: no runs: the file ends within the header "
                    "of run 1 at byte %ld\n",
                    path, size);
                return -1;
            }
            reader_left_out(
                "read_radarmosaic(): %s: %ld runs read: the file ends within the header "
                "of run %ld at byte %ld\n",
                path, runs, runs + 1, size);
            return 0;
        }
        const int16_t row = header[0], first = header[1], count = header[2];
        if (row < 0 || first < 0 || count <= 0) return 0;
        // The cells of the run inside the raster are read in place, the rest skipped.
        long long inside =
            row < rows ? std::max(0ll, std::min<long long>(count, columns - first)) : 0;
        if (inside > 0) read_scaled(f, cells + long(row) * columns + first, inside, divisor);
        if (at + 6 + 2l * count > size) {
            reader_left_out(
                "read_radarmosaic(): %s: %ld runs read: the file ends within run %ld at "
                "byte %ld\n",
                path, runs, runs + 1, size);
            return 0;
        }
        if (count > inside) fseek(f, long(count - inside) * 2, SEEK_CUR);
    }
}

// Reads the cells of a file without runs, as many as the data length and the file give. A raster
// the file gives only in part is said; one it gives no cell of is refused (-1).
int read_raster(FILE* f, const char* path, const RADAR_MOSAIC& m, short* cells, int divisor) {
    const long long total = (long long)m.rows() * m.columns();
    const long long length = m.data_length();
    const long size = file_size(f);
    const long long available = (size - 256) / 2;
    const long long n = std::min({std::max(0ll, length / 2), total, available});
    char cause[96];
    if (n < total && n == available)
        snprintf(cause, sizeof cause, "the file ends at byte %ld", size);
    else
        snprintf(cause, sizeof cause, "its data length is %lld bytes, not %lld", length, total * 2);
    if (n == 0) {
        reader_message("read_radarmosaic(): %s: none of its %lld cells: %s\n", path, total, cause);
        return -1;
    }
    if (length / 2 != total) reader_message("Data length is inconsistent.\n");
    read_scaled(f, cells, n, divisor);
    if (n < total)
        reader_left_out("read_radarmosaic(): %s: %lld of %lld cells: %s\n", path, n, total, cause);
    else if (length / 2 != total)
        reader_left_out(
            "read_radarmosaic(): %s: its data length is %lld bytes, not the %lld of its "
            "%d x %d cells\n",
            path, length, total * 2, m.rows(), m.columns());
    return 0;
}

}  // namespace

RADAR_MOSAIC::RADAR_MOSAIC(short* cells) : header{}, data(data_smartPtr<short>::create(cells)) {}

RADAR_MOSAIC::RADAR_MOSAIC(const RADAR_MOSAIC& other)
    : data(other.data ? other.data->acquire() : nullptr) {
    memcpy(header, other.header, sizeof header);
}

RADAR_MOSAIC& RADAR_MOSAIC::operator=(const RADAR_MOSAIC& other) {
    if (this == &other) return *this;
    memcpy(header, other.header, sizeof header);
    data_smartPtr<short>* shared = other.data ? other.data->acquire() : nullptr;
    data_smartPtr<short>::release(data);
    data = shared;
    return *this;
}

RADAR_MOSAIC::~RADAR_MOSAIC() { data_smartPtr<short>::release(data); }

void RADAR_MOSAIC::SetDataPtr(short* cells) {
    data_smartPtr<short>::release(data);
    data = data_smartPtr<short>::create(cells);
}

int16_t RADAR_MOSAIC::data_label() const { return header_value<int16_t>(header, 176); }
float RADAR_MOSAIC::south() const { return header_value<float>(header, 180); }
float RADAR_MOSAIC::west() const { return header_value<float>(header, 184); }
float RADAR_MOSAIC::north() const { return header_value<float>(header, 188); }
float RADAR_MOSAIC::east() const { return header_value<float>(header, 192); }
int32_t RADAR_MOSAIC::rows() const { return header_value<int32_t>(header, 204); }
int32_t RADAR_MOSAIC::columns() const { return header_value<int32_t>(header, 208); }
float RADAR_MOSAIC::no_data() const { return header_value<float>(header, 220); }
int32_t RADAR_MOSAIC::data_length() const { return header_value<int32_t>(header, 224); }
int16_t RADAR_MOSAIC::divisor() const { return header_value<int16_t>(header, 230); }
int16_t RADAR_MOSAIC::run_flag() const { return header_value<int16_t>(header, 232); }
int16_t RADAR_MOSAIC::low() const { return header_value<int16_t>(header, 240); }
int16_t RADAR_MOSAIC::high() const { return header_value<int16_t>(header, 242); }

int read_radarmosaic(const char* path, RADAR_MOSAIC& mosaic) {
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    unsigned char header[256];
    if (fread(header, 1, sizeof header, f) != sizeof header) {
        reader_message("read_radarmosaic(): the file is shorter than its header.\n");
        fclose(f);
        return -1;
    }
    memcpy(mosaic.header, header, sizeof header);
    if (uint16_t(mosaic.data_label()) != kDataLabel) {
        reader_message("DataLabel is inconsistent in read_radarmosaic().\n");
        fclose(f);
        return -1;
    }
    if (!(std::fabs(mosaic.west()) <= 360 && std::fabs(mosaic.east()) <= 360 &&
          std::fabs(mosaic.south()) <= 90 && std::fabs(mosaic.north()) <= 90)) {
        reader_message(
            "read_radarmosaic(): the mosaic's edges %g..%g E, %g..%g N lie off the earth.\n",
            mosaic.west(), mosaic.east(), mosaic.south(), mosaic.north());
        fclose(f);
        return -1;
    }
    // A raster between equal edges covers nothing a map could show.
    if (mosaic.south() == mosaic.north() || mosaic.west() == mosaic.east()) {
        reader_message(
            "read_radarmosaic(): the mosaic's edges %g..%g E, %g..%g N enclose no area.\n",
            mosaic.west(), mosaic.east(), mosaic.south(), mosaic.north());
        fclose(f);
        return -1;
    }
    const int rows = mosaic.rows(), columns = mosaic.columns();
    const long long total = (long long)rows * columns;
    if (rows <= 0 || columns <= 0 || total > kMaxCells) {
        reader_message("read_radarmosaic(): invalid raster size %d x %d.\n", rows, columns);
        fclose(f);
        return -1;
    }
    if (mosaic.run_flag() != 0 && (rows > kRunRows || columns > kRunColumns)) {
        reader_message(
            "read_radarmosaic(): a raster of %d x %d cells is beyond what runs reach (%lld rows, "
            "%lld columns).\n",
            rows, columns, kRunRows, kRunColumns);
        fclose(f);
        return -1;
    }
    short* cells = static_cast<short*>(malloc(size_t(total) * sizeof(short)));
    if (!cells) {
        reader_message("Memory allocation error in read_radarmosaic().\n");
        fclose(f);
        return -1;
    }
    // Cells the file does not reach hold the no-data value.
    fill_cells(cells, total, no_data_cell(mosaic.no_data()));
    const int divisor = safe_divisor(mosaic);
    const int read = mosaic.run_flag() != 0 ? read_runs(f, path, cells, rows, columns, divisor)
                                            : read_raster(f, path, mosaic, cells, divisor);
    fclose(f);
    if (read != 0) {
        free(cells);
        return -1;
    }
    mosaic.SetDataPtr(cells);
    return 0;
}
