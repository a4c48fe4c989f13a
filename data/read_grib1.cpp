// GRIB edition 1 files: libwgrib finds, reads and unpacks the messages; the header octets of
// each message are read here.
#include "data/read_grib1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "data/calccontourvalues.h"
#include "data/grib1Values.h"
#include "data/gridBlock.h"
#include "data/grib2/grib2_numbers.h"
#include "data/gribSections.h"
#include "data/umDictionaries.h"
#include "data/umTime.h"
#include "data/wgrib/wgrib.h"
#include "util/mReaderMessage.h"

// Names are matched exactly and case matters, and several names may share one id, as "TMP", "T"
// and "2T" do with 2. Ids stay below 46 because read_grib1 numbers names missing from here from 46
// on. The lookups pass the row count 27 as a literal, so a new row has to change them too.
const tagNCEPELEMENT NcepImportTable[27] = {
    {0, "PRES", nullptr}, {0, "PRMSL", nullptr}, {0, "MSL", nullptr},   {1, "HGT", nullptr},
    {1, "GH", nullptr},   {2, "TMP", nullptr},   {2, "T", nullptr},     {2, "2T", nullptr},
    {4, "2D", nullptr},   {5, "UGRD", nullptr},  {5, "U", nullptr},     {5, "10U", nullptr},
    {6, "VGRD", nullptr}, {6, "V", nullptr},     {6, "10V", nullptr},   {7, "VVEL", nullptr},
    {7, "W", nullptr},    {9, "TCC", nullptr},   {13, "Q", nullptr},    {14, "RH", nullptr},
    {14, "R", nullptr},   {18, "ABSV", nullptr}, {30, "TP", nullptr},   {31, "CAPE", nullptr},
    {38, "SF", nullptr},  {39, "SD", nullptr},   {45, "SSTK", nullptr},
};

namespace {

// next() hands this buffer to seek_grib together with a size of 1024, so it must never be smaller
// than that.
const size_t kFirstBuffer = 40000;

// The sections of one message read into memory.
struct Message {
    // Points into the MessageWalker's buffer and owns nothing, like the section pointers below.
    // The next call of next() overwrites or replaces that buffer, so a Message is good for one
    // round of a reading loop only. gds and bms stay null when the message has no such section.
    unsigned char* bytes = nullptr;
    long length = 0;
    unsigned char* pds = nullptr;
    unsigned char* gds = nullptr;
    unsigned char* bms = nullptr;
    unsigned char* bds = nullptr;
    long bds_length = 0;
    long pds_length = 0;
};

// Finds the sections and checks the lengths against the message; 0, or 4 (reported).
int locate(unsigned char* bytes, long length, Message& m) {
    m.bytes = bytes;
    m.length = length;
    m.pds = bytes + 8;
    // Offset of the section being located. Each section starts where the one before it ends, so
    // the order PDS, GDS, BMS, BDS is fixed.
    long at = 8;
    auto inconsistent = [] {
        reader_message("Len of grib message is inconsistent.\n");
        return 4;
    };
    // Room for the 8 octets of the indicator, the shortest PDS and the "7777" at the end; without
    // it the PDS length itself could lie outside the buffer.
    if (length < 8 + 28 + 4) return inconsistent();
    m.pds_length = grib2::uint_n(m.pds, 3);
    // Later code reads fixed PDS octets up to pds[27] without asking again, hence the minimum of
    // 28.
    if (m.pds_length < 28 || at + m.pds_length > length) return inconsistent();
    at += m.pds_length;
    // The two top bits of this octet tell which optional sections follow: 0x80 a GDS, 0x40 a BMS.
    if (m.pds[7] & 0x80) {
        // Tested before the section's length is read and again with that length: the first test
        // keeps the read inside the buffer, the second keeps the whole section there. The BMS
        // below is handled the same way.
        if (at + 32 > length) return inconsistent();
        m.gds = bytes + at;
        long n = grib2::uint_n(m.gds, 3);
        if (n < 32 || at + n > length) return inconsistent();
        at += n;
    }
    if (m.pds[7] & 0x40) {
        if (at + 6 > length) return inconsistent();
        m.bms = bytes + at;
        long n = grib2::uint_n(m.bms, 3);
        if (n < 6 || at + n > length) return inconsistent();
        at += n;
    }
    if (at + 11 > length) return inconsistent();
    m.bds = bytes + at;
    // With ec_large_grib set the length comes from libwgrib's len_ec_bds, not from the three
    // length octets of the section.
    m.bds_length = ec_large_grib ? len_ec_bds : long(grib2::uint_n(m.bds, 3));
    // The BDS must end exactly where the end marker begins. In a message of 1000 octets with a PDS
    // of 28 and a GDS of 32 it starts at 68 and must be 928 long.
    if (m.bds_length < 11 || at + m.bds_length != length - 4) return inconsistent();
    const unsigned char* end = bytes + length - 4;
    if (memcmp(end, "7777", 4) != 0) {
        reader_message("\n\n    missing end section\n");
        reader_message("%2x %2x %2x %2x\n", end[0], end[1], end[2], end[3]);
        return 4;
    }
    return 0;
}

// The bits start after the 6 header octets; null means that the message has no bitmap.
unsigned char* bitmap_of(const Message& m) { return m.bms ? m.bms + 6 : nullptr; }

// The bitmap must hold a bit for every point.
bool bitmap_covers(const Message& m, long points) {
    // A BMS of 14 octets has 8 octets of bits and so covers at most 64 points.
    return !m.bms || (long(grib2::uint_n(m.bms, 3)) - 6) * 8 >= points;
}

int forecast_hour(const unsigned char* pds) {
    int unit = pds[17], p1 = pds[18], p2 = pds[19], range = pds[20];
    int h;
    // Range 10 joins both octets into one number: 1 and 44 give 300. Ranges 2 to 5 take the end of
    // the period, and 6 and 7 count backwards, so the result can be negative and callers must
    // choose between timeadd and timesub.
    if (range == 10) h = p1 * 256 + p2;
    else if (range >= 2 && range <= 5) h = p2;
    else if (range == 6 || range == 7) h = -p1;
    else h = p1;
    // Brings the period to hours. Minutes are cut to whole hours, so 90 gives 1; an unknown unit
    // is reported and its number is returned unchanged.
    switch (unit) {
        case 1: return h;
        case 2: return h * 24;
        case 0: return h / 60;
        default: reader_message("Unreasonalbe forcast time period (unit=%d).\n", unit); return h;
    }
}

const char* model_name(int process, bool list_form) {
    // Process 144 counts as "ECMF" only for the list readers; in a model the same message is an
    // "UnknownModel".
    if (process == 143 || (list_form && process == 144)) return "ECMF";
    if (process == 82) return "NCEP-FNL";
    return "UnknownModel";
}

struct LevelName {
    // Stays 0 for a level type that the table does not list.
    int code = 0;
    std::string name, unit;
};

LevelName level_name(int type) {
    LevelName l;
    // The search runs from the last row to the first, so of two rows with the same code the later
    // one wins.
    for (int i = 15; i >= 0; --i) {
        if (levelCodecTable[i].code == type) {
            l.code = type;
            l.name = levelCodecTable[i].name;
            l.unit = levelCodecTable[i].unit ? levelCodecTable[i].unit : "";
            return l;
        }
    }
    char b[64];
    snprintf(b, sizeof b, "UnknownLevel(%d)", type);
    l.name = b;
    l.unit = "UnknownLevelUnit";
    return l;
}

struct Reference {
    int year, month, day, hour, minute;
};

Reference reference_time(const unsigned char* pds) {
    int century = pds[24];
    // The year of the century runs from 1 to 100: century 21 with year 24 gives 2024, and century
    // 20 with year 100 gives 2000.
    return {(century - 1) * 100 + pds[12], pds[13], pds[14], pds[15], pds[16]};
}

// Joins reference time, forecast hour, model, level, unit and name into one line. The minute is
// left out, so messages that differ only in it get the same text.
std::string description_of(const Reference& r, int fh, const char* model, int level,
                           const std::string& unit, const char* name) {
    std::string d;
    char b[32];
    snprintf(b, sizeof b, "%4d", r.year);
    d += b;
    d += two_digit_text(r.month);
    d += two_digit_text(r.day);
    d += two_digit_text(r.hour);
    d += "_";
    d += forecast_hour_text(fh);
    d += model;
    d += "_";
    d += std::to_string(level);
    d += unit;
    d += name;
    return d;
}

// Steps and bounds of a regular latitude-longitude grid section.
void set_geometry(const unsigned char* gds, int nx, int ny, micaps_data4& g) {
    // Angles are stored in thousandths of a degree: 30000 becomes 30.
    double la1 = grib2::int_n(gds + 10, 3) * 0.001, lo1 = grib2::int_n(gds + 13, 3) * 0.001;
    double la2 = grib2::int_n(gds + 17, 3) * 0.001, lo2 = grib2::int_n(gds + 20, 3) * 0.001;
    int flags = gds[16], scan = gds[27];
    double dlon = 0, dlat = 0;
    // The increments are stored without direction, which comes from the scan flags. A stored
    // latitude step of 1000 becomes -1 when bit 0x40 is clear, because the rows then run from
    // north to south.
    if (flags & 0x80) {
        dlon = grib2::int2(gds + 23) * 0.001;
        dlat = grib2::int2(gds + 25) * 0.001;
        if (scan & 0x80) dlon = -dlon;
        if (!(scan & 0x40)) dlat = -dlat;
    }
    g.lon_start = lo1;
    g.lat_start = la1;
    // One missing step is enough to derive both from the corners: 0 to 359 degrees over 360
    // columns gives a step of 1.
    if (dlon == 0 || dlat == 0) {
        // Steps from the corners; a single column or row keeps step 0.
        dlon = nx > 1 ? (lo2 - lo1) / (nx - 1) : 0;
        dlat = ny > 1 ? (la2 - la1) / (ny - 1) : 0;
        g.lon_end = lo2;
        g.lat_end = la2;
    } else {
        // Computed from the step and not taken from the header, so that start, step and end agree
        // also across the zero meridian: 350 with 21 columns of 1 degree ends at 370, not at 10.
        g.lon_end = lo1 + dlon * (nx - 1);
        g.lat_end = la1 + dlat * (ny - 1);
    }
    g.lon_step = dlon;
    g.lat_step = dlat;
    g.nx = nx;
    g.ny = ny;
    g.projection = 0;
    g.bold_value = 0;
}

// A Lambert conformal grid section (representation 3): placed through its own projection (code 30).
void set_lambert_geometry(const unsigned char* gds, int nx, int ny, micaps_data4& g) {
    double dx = grib2::uint_n(gds + 20, 3), dy = grib2::uint_n(gds + 23, 3);  // m
    int scan = gds[27];
    if (scan & 0x80) dx = -dx;
    if (!(scan & 0x40)) dy = -dy;
    g.lat_start = grib2::int_n(gds + 10, 3) * 0.001;
    g.lon_start = grib2::int_n(gds + 13, 3) * 0.001;
    g.lon_end = grib2::int_n(gds + 17, 3) * 0.001;  // orientation longitude
    // In metres, unlike the degrees of a latitude-longitude grid; code that uses the steps or the
    // end fields has to look at the projection first.
    g.lon_step = dx;
    g.lat_step = dy;
    g.nx = nx;
    g.ny = ny;
    tagGridProjection& p = g.projection_param;
    // Reads as far as octet 34 of the section, while locate() guarantees only 32. grid_size()
    // therefore demands 34 before it lets a Lambert grid through.
    p.standard_parallel1 = grib2::int_n(gds + 28, 3) * 0.001;
    p.standard_parallel2 = grib2::int_n(gds + 31, 3) * 0.001;
    g.lat_end = p.standard_parallel1;  // the grid length is true on the first standard parallel
    // The earth of edition 1: a sphere, or the IAU 1965 spheroid when the flag says oblate.
    bool oblate = gds[16] & 0x40;
    p.earth_major = oblate ? 6378160 : 6367470;
    p.earth_minor = oblate ? 6356775 : 6367470;
    g.projection = 30;
    g.bold_value = 0;
}

void set_grid_geometry(const unsigned char* gds, int nx, int ny, micaps_data4& g) {
    // Whatever is not 3 is treated as latitude-longitude, so grid_size() must have accepted the
    // message before this is called.
    if (gds[5] == 3) set_lambert_geometry(gds, nx, ny, g);
    else set_geometry(gds, nx, ny, g);
}

// Converts the unpacked values of an element into its grid values; the valid range in lo, hi.
void convert_values(const float* v, long n, const Grib1Conversion& c, double* out, double& lo,
                    double& hi) {
    // The range starts inverted so that the first valid value sets both ends. If no point is valid
    // it stays inverted and goes to calccontourvalues like that.
    lo = 1.7976931348623157e308;
    hi = -lo;
    for (long i = 0; i < n; ++i) {
        double x;
        if (!grib1_grid_value(v[i], c, x)) {
            out[i] = micaps_data4::undef;
            continue;
        }
        out[i] = x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
}

// Unpacks the message's n values into a new block of the grid and sets its contour fields:
// simple packing in one pass, other fields through BDS_unpack. 0, or 2 (reported).
int unpack_into(const Message& m, long n, int id, bool kelvin_sst, micaps_data4& g,
                const char* where) {
    // At least one element is asked for, so that null can only mean a lack of memory. The block is
    // freed here when a later step fails and otherwise handed to the grid.
    double* out = new_grid_block(size_t(n ? n : 1));
    if (!out) {
        reader_message("%s(): memory allocation error.\n", where);
        return 2;
    }
    // Decimal and binary scale exponents. A value is (reference + packed * 2^e) / 10^d: with
    // reference 2500, d = 1, e = 0 and a packed 15 it is 251.5.
    int d = grib2::int2(m.pds + 26), e = grib2::int2(m.bds + 4);
    double ref = ibm2flt(m.bds + 6) * int_power(10.0, -d);
    double scale = int_power(2.0, e) * int_power(10.0, -d);
    const Grib1Conversion c = grib1_conversion(id, kelvin_sst);
    double lo, hi;
    // A bitmap rules out the single pass, since the packed values then no longer line up with the
    // points. grib1_unpack_simple can also decline by returning false; both cases go through a
    // temporary float array, and out, lo and hi are filled again in full.
    if (m.bms ||
        !grib1_unpack_simple(m.bds, m.bds_length, m.bds[10], n, ref, scale, c, out, lo, hi)) {
        float* f = static_cast<float*>(malloc(size_t(n ? n : 1) * sizeof(float)));
        if (!f) {
            free(out);
            reader_message("%s(): memory allocation error.\n", where);
            return 2;
        }
        BDS_unpack(f, m.bds, bitmap_of(m), m.bds[10], int(n), ref, scale);
        convert_values(f, n, c, out, lo, hi);
        free(f);
    }
    // Overwrites the three fields in which an index-only grid keeps its locator, so this must come
    // after every use of the locator.
    calccontourvalues(id, g.level, lo, hi, &g.contour_first, &g.contour_interval, &g.contour_last);
    g.set_gridPtr(out);
    return 0;
}

// The first matching row wins; -1 stands for an unlisted name.
int table_id(const tagNCEPELEMENT* table, int rows, const char* name) {
    for (int i = 0; i < rows; ++i)
        if (table[i].name && strcmp(table[i].name, name) == 0) return table[i].id;
    return -1;
}

// Reads messages one after another into a buffer that grows as needed.
class MessageWalker {
  public:
    // The file is borrowed: the caller keeps it open for as long as the walker is used, and closes
    // it.
    explicit MessageWalker(FILE* f) : file_(f) {}
    // 0 a message is in the buffer; 3 no further message; 1 unreadable; 2 lack of memory.
    int next(long record) {
        // Allocated before the search because seek_grib works in this buffer too.
        if (!buffer_ && !grow(kFirstBuffer)) return 2;
        // The search starts at position_ and stores the place and length of what it finds there.
        // The caller has to call skip() after each message, or the same one is found again.
        if (!seek_grib(file_, &position_, &length_, buffer_.get(), 1024)) return 3;
        // A message running past the end of the file is not read, nor its length allocated.
        if (length_ > file_size() - position_) {
            reader_message("error, could not read to end of record %ld\n", record);
            return 1;
        }
        // The extra 1000 octets save a new allocation when the following messages are only
        // slightly longer.
        if (size_t(length_) > capacity_ && !grow(size_t(length_) + 1000)) {
            reader_message("ran out of memory\n");
            return 2;
        }
        if (!read_grib(file_, position_, length_, buffer_.get())) {
            reader_message("error, could not read to end of record %ld\n", record);
            return 1;
        }
        return 0;
    }
    void skip() { position_ += length_; }
    void start_at(long position) { position_ = position; }
    unsigned char* bytes() { return buffer_.get(); }
    long position() const { return position_; }
    long length() const { return length_; }

  private:
    long file_size() {
        // Measured once and kept. This moves the file position, which is why read_grib gets the
        // place of the message as an argument.
        if (size_ < 0 && fseek(file_, 0, SEEK_END) == 0) size_ = ftell(file_);
        return size_;
    }
    // A larger buffer keeping what the buffer holds; the rest is left unset (each message is
    // read whole before it is used).
    bool grow(size_t n) {
        // The nothrow form yields null where plain new would throw, which lets next() report a
        // lack of memory as result 2.
        std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[n]);
        if (!larger) return false;
        // capacity_ still holds the old size here and must not be updated before the copy. Callers
        // only ask for more than there is, so the copy fits.
        if (buffer_) memcpy(larger.get(), buffer_.get(), capacity_);
        buffer_ = std::move(larger);
        capacity_ = n;
        return true;
    }
    FILE* file_;
    std::unique_ptr<unsigned char[]> buffer_;
    size_t capacity_ = 0;
    long position_ = 0, length_ = 0;
    long size_ = -1;
};

// Checks a message's grid; 0 with the grid's size, 1 to skip it (reported). Lambert grids
// (representation 3) pass when lambert is set, for readers that place them.
int grid_size(const Message& m, long record, int& nx, int& ny, long& points, bool lambert = false) {
    nx = ny = -1;
    points = 0;
    if (m.gds) GDS_grid(m.gds, m.bds, &nx, &ny, &points);
    int representation = m.gds ? m.gds[5] : -1;
    // A constant field packs no values, so its size is bounded by nothing in the file.
    if (points > kMostGribPoints) {
        reader_message("grib header at record %ld: a grid of %ld points is too large\n", record,
                       points);
        return 1;
    }
    // Constant fields too: the bitmap is read for every point.
    if (!bitmap_covers(m, points)) {
        reader_message("grib header at record %ld: the bitmap is shorter than the grid\n", record);
        return 1;
    }
    // Packed values and points masked by the bitmap must add up to the grid: for 100 points, 90
    // values and 10 masked points. Fields packed with 0 bits hold no values to count.
    if (m.gds && representation != 50 && m.bds[10] != 0) {
        long count = BDS_NValues(m.bds) + (m.bms ? missing_points(bitmap_of(m), int(points)) : 0);
        if (count != points) {
            int unused = m.bds[3] & 0x0f;
            reader_message("grib header at record %ld: two values of nxny %ld %ld\n", record,
                           points, count);
            reader_message("   LEN %ld DataStart %d UnusedBits %d #Bits %d nxny %ld\n",
                           m.bds_length, (m.bds[3] & 0x10) ? 14 : 11, unused, m.bds[10], points);
            return 1;  // a field of another size than its grid is refused
        }
    }
    // Only explains the refusal: the test for a missing GDS further down is what returns 1.
    if (!m.gds && !m.bms && m.bds[10] == 0)
        reader_message("Missing GDS, constant record .. cannot determine number of data points\n");
    bool placeable =
        representation == 0 || (lambert && representation == 3 && grib2::uint_n(m.gds, 3) >= 34);
    // Requiring nx * ny to equal the number of points keeps out grids whose rows differ in length.
    // The product is formed in long so that two large sides do not overflow int.
    if (!m.gds || !placeable || nx == -1 || nx < 1 || ny < 1 || (long)nx * ny != points) {
        reader_message("Unsupported grid type: %d\n", representation);
        return 1;
    }
    return 0;
}

void model_title(UniversalModel& model, const Reference& r, const char* name) {
    snprintf(model.title, sizeof model.title, "%s",
             gbk_model_title(r.year, r.month, r.day, r.hour, r.minute, name).c_str());
}

// Closes the file on every return path. A null path counts as a file that could not be opened, so
// callers test f alone.
struct OpenFile {
    FILE* f;
    explicit OpenFile(const char* path) : f(path ? fopen(path, "rb") : nullptr) {}
    ~OpenFile() {
        if (f) fclose(f);
    }
};

}  // namespace

// Messages with a grid that cannot be used are skipped, but an unreadable or inconsistent one ends
// the import with its code. Fields added up to then stay in the model, while title, path and
// source are set only on success.
int read_grib1(const char* path, UniversalModel& model, bool index_only) {
    OpenFile file(path);
    if (!file.f) {
        reader_message("could not open file: %s\n", path ? path : "(null)");
        return 1;
    }
    MessageWalker walker(file.f);
    std::map<std::string, int> unlisted;
    long record = 0;
    int taken = 0;
    Reference last{};
    const char* last_model = "UnknownModel";
    for (;;) {
        int r = walker.next(record);
        if (r == 3) break;
        if (r != 0) return r;
        Message m;
        if ((r = locate(walker.bytes(), walker.length(), m)) != 0) return r;
        int nx, ny;
        long points;
        if (grid_size(m, record, nx, ny, points, true) != 0) {
            walker.skip();
            ++record;
            continue;
        }
        const int fh = forecast_hour(m.pds);
        const Reference ref = reference_time(m.pds);
        const char* model_text = model_name(m.pds[5], false);
        // Two octets read as one number: 3 and 82 give level 850.
        const int level = int(grib2::uint2(m.pds + 10));
        const int level_type = m.pds[9];
        const LevelName names = level_name(level_type);
        const std::string name = k5toa(m.pds);
        const std::string comment = k5_comments(m.pds);

        micaps_data4 grid;
        snprintf(grid.description, sizeof grid.description, "%s",
                 description_of(ref, fh, model_text, level, names.unit, name.c_str()).c_str());
        grid.year = ref.year;
        grid.month = ref.month;
        grid.day = ref.day;
        grid.hour = ref.hour;
        grid.forecast_hour = fh;
        grid.level = level;
        set_grid_geometry(m.gds, nx, ny, grid);
        const int listed = table_id(NcepImportTable, 27, name.c_str());
        if (index_only) {
            grid.set_gridPtr(nullptr);
            // The locator: read_grib1_direct starts its search at this offset. A double holds
            // whole numbers exactly up to 2^53, far beyond usual file sizes.
            grid.contour_first = double(walker.position());
            grid.contour_interval = double(walker.length());
            grid.contour_last = 0;
        } else if ((r = unpack_into(m, points, listed, false, grid, "read_grib1")) != 0) {
            return r;
        }
        int id = listed;
        if (id < 0) {
            auto found = unlisted.find(name);
            // New names are numbered in order of appearance: the first three get 46, 47 and 48,
            // and a repeat of the first gets 46 again. Conversion and contours have already used
            // the id from the table, -1 for these names.
            id = found != unlisted.end() ? found->second : 46 + int(unlisted.size());
            unlisted.emplace(name, id);
        }
        // Copies are shifted to the valid time, while the grid keeps the reference time. The
        // amount is passed unsigned, so a negative forecast hour needs timesub.
        int y = ref.year, mo = ref.month, d = ref.day, h = ref.hour, mi = ref.minute, s = 0;
        if (fh >= 0) timeadd(&y, &mo, &d, &h, &mi, &s, unsigned(fh), 3);
        else timesub(&y, &mo, &d, &h, &mi, &s, unsigned(-fh), 3);
        model.AddGridField(id, name.c_str(), comment.c_str(), level, level_type, names.name.c_str(),
                           names.unit.c_str(), 1, "unit", y, mo, d, h, mi, 0, grid);
        ++taken;
        last = ref;
        last_model = model_text;
        walker.skip();
        ++record;
    }
    // Bytes after the last message (padding of real files) are not an error.
    if (taken == 0) {
        // Also reached when the file has messages but each of them was skipped.
        reader_message("missing GRIB record(s)\n");
        return 3;
    }
    model_title(model, last, last_model);
    snprintf(model.path, sizeof model.path, "%s", path);
    model.source = 106;
    return 0;
}

int read_grib1_direct(const char* path, micaps_data4* grid) {
    OpenFile file(path);
    if (!file.f) {
        reader_message("could not open file: %s\n", path ? path : "(null)");
        return 1;
    }
    if (!grid) return 1;
    MessageWalker walker(file.f);
    walker.start_at(long(grid->contour_first));
    int r = walker.next(0);
    if (r == 3) {
        reader_message("missing GRIB record(s)\n");
        return 3;
    }
    if (r == 1) {
        reader_message("error, could not read record.\n");
        return 1;
    }
    if (r != 0) return r;
    // The search moves forward from the start offset and may find a later message. Only one that
    // begins exactly at the indexed place counts.
    if (walker.position() != long(grid->contour_first)) {
        reader_message("missing GRIB record(s)\n");
        return 3;
    }
    Message m;
    if ((r = locate(walker.bytes(), walker.length(), m)) != 0) return r;
    // The file may have changed since it was indexed: the grid must still be the one indexed.
    int nx, ny;
    long points;
    // The order of the tests matters: gds is known to be present only once grid_size() has
    // returned 0.
    if (grid_size(m, 0, nx, ny, points, true) != 0 || nx != grid->nx || ny != grid->ny ||
        (m.gds[5] == 3) != (grid->projection == 30)) {
        reader_message("read_grib1_direct(): the message no longer matches the grid %s\n",
                       grid->description);
        return 4;
    }
    const int id = table_id(NcepImportTable, 27, k5toa(m.pds));
    // Works on a copy that keeps time, level and geometry from the index. If unpacking fails,
    // *grid still has its locator and the load can be tried again.
    micaps_data4 loaded = *grid;
    if ((r = unpack_into(m, long(nx) * ny, id, false, loaded, "read_grib1_direct")) != 0) return r;
    *grid = loaded;
    return 0;
}

int read_grib1(const char* path, tagNCEPELEMENT* table, int rows, std::vector<micaps_data4>& grids,
               std::vector<int>& ids) {
    return read_grib1(path, table, rows, grids, ids, false);
}

// Appends to both lists and leaves earlier entries alone. Without a table NcepImportTable gives
// the ids and unlisted names are taken with -1; with one they are skipped. After an error the
// grids read so far remain in the lists.
int read_grib1(const char* path, tagNCEPELEMENT* table, int rows, std::vector<micaps_data4>& grids,
               std::vector<int>& ids, bool order) {
    OpenFile file(path);
    if (!file.f) {
        reader_message("could not open file: %s\n", path ? path : "(null)");
        return 1;
    }
    MessageWalker walker(file.f);
    std::vector<int> keys;
    // Where this call's own entries begin; sorting must not touch those before it.
    size_t first = grids.size();
    long record = 0;
    int taken = 0;
    for (;;) {
        int r = walker.next(record);
        if (r == 3) break;
        if (r != 0) return r;
        Message m;
        if ((r = locate(walker.bytes(), walker.length(), m)) != 0) return r;
        int nx, ny;
        long points;
        // Called without the lambert flag, so only latitude-longitude grids get through and
        // set_geometry() can be used directly below.
        bool skip = grid_size(m, record, nx, ny, points) != 0;
        const std::string name = skip ? "" : k5toa(m.pds);
        int id = -1;
        if (!skip) {
            id = table && rows ? table_id(table, rows, name.c_str())
                               : table_id(NcepImportTable, 27, name.c_str());
            if (table && rows && id == -1) skip = true;
        }
        if (!skip) {
            const int fh = forecast_hour(m.pds);
            const Reference ref = reference_time(m.pds);
            const LevelName names = level_name(m.pds[9]);
            micaps_data4 grid;
            grid.level = int(grib2::uint2(m.pds + 10));
            snprintf(grid.description, sizeof grid.description, "%s",
                     description_of(ref, fh, model_name(m.pds[5], true), grid.level, names.unit,
                                    name.c_str())
                         .c_str());
            grid.year = ref.year;
            grid.month = ref.month;
            grid.day = ref.day;
            grid.hour = ref.hour;
            grid.forecast_hour = fh;
            grid.level_type = names.code;
            set_geometry(m.gds, nx, ny, grid);
            if ((r = unpack_into(m, points, id, true, grid, "read_grib1")) != 0) return r;
            grids.push_back(grid);
            ids.push_back(id);
            // Octet 50 exists only in a PDS of at least 50 octets; a shorter one sorts with key 0.
            // Keys, grids and ids grow together so that one index fits all three.
            keys.push_back(m.pds_length >= 50 ? m.pds[49] : 0);
            ++taken;
        }
        walker.skip();
        ++record;
    }
    if (taken == 0) {
        reader_message("missing GRIB record(s)\n");
        return 3;
    }
    if (order) {
        // Exchange of neighbours: equal keys keep their order.
        for (size_t pass = 0; pass < keys.size(); ++pass)
            for (size_t i = 0; i + 1 < keys.size(); ++i)
                if (keys[i] > keys[i + 1]) {
                    // All three lists are exchanged in step, or values would end up under another
                    // element's id. Keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3 within the first
                    // pass.
                    std::swap(keys[i], keys[i + 1]);
                    std::swap(grids[first + i], grids[first + i + 1]);
                    std::swap(ids[first + i], ids[first + i + 1]);
                }
    }
    return 0;
}
