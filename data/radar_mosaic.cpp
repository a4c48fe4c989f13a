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

bool read_i16(FILE* f, int16_t& v) { return fread(&v, 2, 1, f) == 1; }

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

void read_runs(FILE* f, short* cells, int rows, int columns, int divisor) {
    int16_t row, first, count;
    while (read_i16(f, row) && read_i16(f, first) && read_i16(f, count)) {
        if (row < 0 || first < 0 || count <= 0) break;
        // The cells of the run inside the raster are read in place, the rest skipped.
        long long inside =
            row < rows ? std::max(0ll, std::min<long long>(count, columns - first)) : 0;
        if (inside > 0 &&
            read_scaled(f, cells + long(row) * columns + first, inside, divisor) < inside)
            return;
        if (count > inside && fseek(f, long(count - inside) * 2, SEEK_CUR) != 0) return;
    }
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
    if (mosaic.run_flag() != 0) {
        read_runs(f, cells, rows, columns, divisor);
    } else {
        long long n = mosaic.data_length() / 2;
        if (n != total) reader_message("Data length is inconsistent.\n");
        long long available = (file_size(f) - long(sizeof header)) / 2;
        if (n > total) n = total;
        if (n > available) n = available;
        if (n > 0) read_scaled(f, cells, n, divisor);
    }
    mosaic.SetDataPtr(cells);
    fclose(f);
    return 0;
}
