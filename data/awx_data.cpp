/*
 * Reads an AWX product into one record: first header, second header with any tables, filler,
 * extension, then image, grid or wind data. read_awx runs the steps in file order, because each
 * starts at the file position where the one before stopped. The first header sets the byte order
 * that later steps on the same thread rely on, so a step called by itself needs read_header1 to
 * have run. Image and grid values end up as floats in a counted block that copies of the record
 * share.
 */
#include "data/awx_data.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "util/mFileHelpers.h"
#include "util/mReaderMessage.h"

namespace {

// Two positive 16-bit dimensions can multiply to about 1.07 billion, so this caps a product at
// 67,108,864 values before memory is requested.
const long long kMaxValues = 64ll * 1024 * 1024;

// Set for the file being read: its 16-bit numbers are big-endian.
thread_local bool g_big_endian = false;

// Works on the unsigned value so that the right shift brings in zeros, not copies of the sign bit:
// -2 (0xFFFE) becomes 0xFEFF.
int16_t swapped(int16_t v) {
    uint16_t u = uint16_t(v);
    return int16_t((u >> 8) | (u << 8));
}

void fix_order(int16_t* v, size_t n) {
    if (!g_big_endian) return;
    for (size_t i = 0; i < n; ++i) v[i] = swapped(v[i]);
}

bool read_numbers(FILE* f, int16_t* v, size_t n) {
    if (fread(v, 2, n, f) != n) return false;
    fix_order(v, n);
    return true;
}

bool read_header1(FILE* f, AWX_HEADER1& h) {
    if (fread(h.file_name, 1, 12, f) != 12) return false;
    if (fread(&h.byte_order, 2, 1, f) != 1) return false;
    // Zero reads the same in either byte order, so this test works before the order is known. It
    // must come before the first read_numbers call, which depends on the flag.
    g_big_endian = h.byte_order != 0;
    int16_t n[7];
    if (!read_numbers(f, n, 7)) return false;
    h.header1_length = n[0];
    h.header2_length = n[1];
    h.fill_length = n[2];
    h.record_length = n[3];
    h.header_records = n[4];
    h.data_records = n[5];
    h.category = n[6];
    if (!read_numbers(f, &h.compression, 1)) return false;
    if (fread(h.format, 1, 8, f) != 8) return false;
    return read_numbers(f, &h.quality, 1);
}

bool skip(FILE* f, long n) {
    // A zero or negative distance counts as success without moving. The length is checked first
    // because fseek can succeed beyond the end of a file.
    return n <= 0 || (n <= mFileBytesLeft(f) && fseek(f, n, SEEK_CUR) == 0);
}

// The decimal number of an 8-byte text field that need not be terminated.
long field_number(const char* field) {
    char text[9];
    memcpy(text, field, 8);
    text[8] = '\0';
    return strtol(text, nullptr, 10);
}

bool read_extension(FILE* f, AWX_DATA& awx) {
    if (fread(awx.extension_text, 1, 64, f) != 64) return false;
    if (fread(awx.extension_fields, 1, 64, f) != 64) return false;
    const AWX_HEADER1& h = awx.header1;
    long extension = field_number(awx.extension_fields[7]);
    // The header records should exactly hold both headers, the filler, the extension and the 128
    // bytes just read. If the sum differs, the record size wins over the text field. For example,
    // 2 records of 1024 bytes with headers of 40 and 64 and no filler leave 2048 - 40 - 64 - 0 -
    // 128 = 1816 bytes to skip.
    long declared = long(h.record_length) * h.header_records;
    if (declared != h.fill_length + h.header1_length + h.header2_length + extension + 128) {
        reader_message("Warning: inconsistent head information\n");
        extension = declared - h.header1_length - h.header2_length - h.fill_length - 128;
    }
    return skip(f, extension);
}

// Returns null both when memory runs out and when the file is short, so callers need one test. The
// array deleter is required because the table comes from new[]. With numbers set, T must be a
// 16-bit type, since the entries are swapped as int16_t.
template <typename T>
std::shared_ptr<T> read_table(FILE* f, size_t n, bool numbers) {
    std::shared_ptr<T> table(new (std::nothrow) T[n], std::default_delete<T[]>());
    if (!table || fread(table.get(), sizeof(T), n, f) != n) return nullptr;
    if (numbers) fix_order(reinterpret_cast<int16_t*>(table.get()), n);
    return table;
}

}  // namespace

AWX_DATA::AWX_DATA()
    : header1{}, satellite{}, numbers{}, extension_text{}, extension_fields{}, data(nullptr) {}

// data has to be null before the assignment, which releases whatever block it finds there.
AWX_DATA::AWX_DATA(const AWX_DATA& other) : data(nullptr) { *this = other; }

AWX_DATA& AWX_DATA::operator=(const AWX_DATA& other) {
    if (this == &other) return *this;
    header1 = other.header1;
    memcpy(satellite, other.satellite, sizeof satellite);
    memcpy(numbers, other.numbers, sizeof numbers);
    palette = other.palette;
    calibration = other.calibration;
    positioning = other.positioning;
    memcpy(extension_text, other.extension_text, sizeof extension_text);
    memcpy(extension_fields, other.extension_fields, sizeof extension_fields);
    // Takes the new reference before dropping the old one. If both records already share a block,
    // its count goes from 2 to 3 and back to 2.
    data_smartPtr<float>* shared = other.data ? other.data->acquire() : nullptr;
    data_smartPtr<float>::release(data);
    data = shared;
    winds = other.winds;
    atovs = other.atovs;
    return *this;
}

AWX_DATA::~AWX_DATA() { data_smartPtr<float>::release(data); }

// values must come from malloc, because the last release passes it to free. A previous block
// survives as long as another record still refers to it.
void AWX_DATA::set_values(float* values) {
    data_smartPtr<float>::release(data);
    data = data_smartPtr<float>::create(values);
}

int read_header2_smsi(FILE* f, AWX_DATA& awx) {
    // numbers shares storage with the image header in the union, so reading 28 numbers fills all
    // the fields of awx.image. The grid and station readers do the same with 36 and 16.
    if (fread(awx.satellite, 1, 8, f) != 8 || !read_numbers(f, awx.numbers, 28)) return -1;
    const AWX_IMAGE_HEADER& h = awx.image;
    // The stored lengths only tell whether a table is present; the amount read is fixed. The
    // tables follow one another in the file, so this order matters.
    if (h.palette_length > 0 && !(awx.palette = read_table<unsigned char>(f, 768, false)))
        return -1;
    if (h.calibration_length > 0 && !(awx.calibration = read_table<uint16_t>(f, 1024, true)))
        return -1;
    if (h.positioning_length > 0 && !(awx.positioning = read_table<int16_t>(f, 8, true))) return -1;
    return 0;
}

int read_header2_grid(FILE* f, AWX_DATA& awx) {
    if (fread(awx.satellite, 1, 8, f) != 8 || !read_numbers(f, awx.numbers, 36)) return -1;
    return 0;
}

int read_header2_station(FILE* f, AWX_DATA& awx) {
    if (fread(awx.satellite, 1, 8, f) != 8 || !read_numbers(f, awx.numbers, 16)) return -1;
    return 0;
}

int read_data_smsi(FILE* f, AWX_DATA& awx) {
    // Widened before multiplying so the product cannot overflow an int; the checks below run
    // before anything is allocated.
    const long long n = (long long)awx.image.width * awx.image.height;
    if (awx.image.width < 0 || awx.image.height < 0 || n > kMaxValues || n > mFileBytesLeft(f)) {
        reader_message("read_awx(): image size %d x %d does not fit the file.\n", awx.image.width,
                       awx.image.height);
        return -1;
    }
    unsigned char* bytes = static_cast<unsigned char*>(malloc(size_t(n ? n : 1)));
    float* values = static_cast<float*>(malloc(size_t(n ? n : 1) * sizeof(float)));
    if (!bytes || !values) {
        reader_message("Error: memory allocation error\n");
        free(bytes);
        free(values);
        return -1;
    }
    if (fread(bytes, 1, size_t(n), f) != size_t(n)) {
        free(bytes);
        free(values);
        return -1;
    }
    const uint16_t* table = awx.calibration.get();
    // A pixel byte reaches only the first 256 calibration entries. An entry of 27315 gives 273.15;
    // without a table the raw byte becomes the value.
    for (long long i = 0; i < n; ++i)
        values[i] = table ? float(table[bytes[i]] * 0.01) : float(bytes[i]);
    free(bytes);
    awx.set_values(values);
    return 0;
}

int read_data_grid(FILE* f, AWX_DATA& awx) {
    const AWX_GRID_HEADER& g = awx.grid;
    const long long n = (long long)g.columns * g.rows;
    const int width = g.bytes_per_value;
    // The width must be 1 to 4 to fit the 32-bit accumulator below, and a zero scale would divide
    // by zero.
    if (g.columns < 0 || g.rows < 0 || width < 1 || width > 4 || g.scale == 0 || n > kMaxValues ||
        n * width > mFileBytesLeft(f)) {
        reader_message("read_awx(): invalid grid (%d x %d, %d bytes per value, scale %d).\n",
                       g.columns, g.rows, width, g.scale);
        return -1;
    }
    unsigned char* bytes = static_cast<unsigned char*>(malloc(size_t(n ? n * width : 1)));
    float* values = static_cast<float*>(malloc(size_t(n ? n : 1) * sizeof(float)));
    if (!bytes || !values) {
        reader_message("Error: memory allocation error\n");
        free(bytes);
        free(values);
        return -1;
    }
    if (fread(bytes, size_t(width), size_t(n), f) != size_t(n)) {
        free(bytes);
        free(values);
        return -1;
    }
    for (long long i = 0; i < n; ++i) {
        const unsigned char* b = bytes + i * width;
        uint32_t v = 0;
        for (int k = 0; k < width; ++k) {
            // Takes the most significant byte first in either file order. With width 2,
            // little-endian bytes 0x10 0x27 give 0x2710 = 10000; base 50 and scale 100 then make
            // 100.5. The assembled number is unsigned, so negative results come only from base or
            // scale.
            int at = g_big_endian ? k : width - 1 - k;
            v = (v << 8) | b[at];
        }
        values[i] = float((double(v) + g.base) / g.scale);
    }
    free(bytes);
    awx.set_values(values);
    return 0;
}

int read_data_station(FILE* f, AWX_DATA& awx) {
    const AWX_STATION_HEADER& s = awx.station;
    // Element 1 succeeds without reading any records.
    if (s.element == 1) return 0;
    if (s.element != 101) {
        reader_message("Unknown AWX station element\n");
        return -1;
    }
    // The wind struct is packed to 40 bytes, so one fread takes a whole record. A negative count
    // passes this check but the loop does not run, which leaves no winds and reports success.
    if (long(s.records) * long(sizeof(AWX_STATION_WIND)) > mFileBytesLeft(f)) return -1;
    for (int i = 0; i < s.records; ++i) {
        AWX_STATION_WIND w;
        if (fread(&w, sizeof w, 1, f) != 1) return -1;
        // Covers the seven adjacent numbers from lat to the end of extra. The text after them must
        // keep its byte order, so quality is swapped separately.
        fix_order(&w.lat, 7);
        fix_order(&w.quality, 1);
        awx.winds.push_back(w);
    }
    return 0;
}

int read_awx(const char* path, AWX_DATA& awx) {
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    // From here each step runs only while result is 0, so all paths reach the single fclose. A
    // failure can leave the record partly filled.
    int result = read_header1(f, awx.header1) ? 0 : -1;
    const int category = awx.header1.category;
    // Categories 2 and 5 are accepted, but only their first header, filler and extension are
    // handled; the call succeeds without data.
    if (result == 0 && (category < 1 || category > 5)) {
        reader_message("Invalid AWX file format\n");
        result = -1;
    }
    if (result == 0) {
        if (category == 1) result = read_header2_smsi(f, awx);
        else if (category == 3) result = read_header2_grid(f, awx);
        else if (category == 4) result = read_header2_station(f, awx);
    }
    if (result == 0 && !skip(f, awx.header1.fill_length)) result = -1;
    if (result == 0 && !read_extension(f, awx)) result = -1;
    if (result == 0) {
        if (category == 1) result = read_data_smsi(f, awx);
        else if (category == 3) result = read_data_grid(f, awx);
        else if (category == 4) result = read_data_station(f, awx);
    }
    fclose(f);
    return result;
}
