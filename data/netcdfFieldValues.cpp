/*
 * Turns slabs of a NetCDF variable into unpacked grid doubles by one of two routes, both following
 * the same missing-value and scaling rules. A NetcdfFieldReader keeps the parsed classic header
 * and its own descriptor; for each slab run_offset either yields a file offset, and read_run reads
 * and unpacks the bytes in chunks, or yields -1, and the library reads the slab. The packing comes
 * from netcdf_packing_of beforehand. read_all spreads direct runs over threads that share the
 * descriptor and the read-only layout, while library reads stay on the calling thread.
 */
#include "data/netcdfFieldValues.h"

#include <fcntl.h>
#include <netcdf.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif
#include <system_error>
#include <thread>

#include "data/micaps_data4.h"

namespace {

// Accepts null because a lookup may find no attribute. Text is refused since it would count as 0:
// a scale_factor stored as characters leaves the scale at 1 instead of zeroing the field.
bool has_value(const nc_attribute* a) {
    return a && a->type != 2 && nc_type_has_values(a->type) && a->count >= 1;
}

// Classic files hold their values big-endian.
template <typename T>
T big_endian(const unsigned char* p) {
    // Single bytes need no swap, and must leave here: Bits below is eight bytes wide for them, so
    // the copy would read past the value.
    if (sizeof(T) == 1) {
        T t;
        memcpy(&t, p, 1);
        return t;
    }
    // The swap is done on an unsigned integer of the same width, and the bits are copied to T only
    // afterwards, so a float is not loaded in swapped form. Bytes FF FE become 0xFFFE, which as
    // int16_t is -2.
    typedef typename std::conditional<
        sizeof(T) == 2, uint16_t,
        typename std::conditional<sizeof(T) == 4, uint32_t, uint64_t>::type>::type Bits;
    Bits u;
    memcpy(&u, p, sizeof u);
    if (sizeof(T) == 2) u = Bits(__builtin_bswap16(uint16_t(u)));
    else if (sizeof(T) == 4) u = Bits(__builtin_bswap32(uint32_t(u)));
    else u = Bits(__builtin_bswap64(uint64_t(u)));
    T t;
    memcpy(&t, &u, sizeof t);
    return t;
}

// Up to four missing values, the unused ones NaN (equal to nothing).
struct FastPacking {
    // A packing with more than four missing values must not be squeezed in here; read and read_all
    // send it through the library instead.
    double scale, offset, missing[4];
};

// The unpacking of netcdf_unpack in one pass over big-endian values of type T.
template <typename T>
void unpack_run(const unsigned char* src, size_t n, const FastPacking& p, double* out, double& lo,
                double& hi) {
    // Unlike netcdf_unpack, this continues the range it is given, so a field can be unpacked in
    // pieces. Local copies spare the loop from treating each write to out as a possible change to
    // lo or hi.
    double low = lo, high = hi;
    for (size_t i = 0; i < n; ++i) {
        const double raw = double(big_endian<T>(src + i * sizeof(T)));
        const double v = raw * p.scale + p.offset;
        // Missing values are compared before scaling, as they are stored in raw units. A NaN raw
        // value passes the four != tests but makes v NaN, and the <= test then rejects it, as it
        // does an infinite v.
        const bool keep = raw != p.missing[0] && raw != p.missing[1] && raw != p.missing[2] &&
                          raw != p.missing[3] && std::fabs(v) <= DBL_MAX;
        out[i] = keep ? v : micaps_data4::undef;
        // Rejected values leave the range alone, so the undef written to out does not show up as a
        // maximum.
        low = keep && v < low ? v : low;
        high = keep && v > high ? v : high;
    }
    lo = low;
    hi = high;
}

#ifdef __x86_64__
// Four raw values of a run: the types that AVX2 takes eight at a time.
enum class Wide { float32, int16 };

// netcdf_unpack's rules on four raw values: kept unless equal to a missing value (!= is
// true for NaN) or not finite after scaling; the products round as in unpack_run (no fused
// multiply-add).
__attribute__((target("avx2"))) inline void unpack_four(__m256d raw, const FastPacking& p,
                                                        double* out, __m256d& low, __m256d& high) {
    const __m256d v =
        _mm256_add_pd(_mm256_mul_pd(raw, _mm256_set1_pd(p.scale)), _mm256_set1_pd(p.offset));
    // Masking off the sign bit gives the absolute value. The ordered comparison is false for NaN,
    // which is what removes NaN raw values here.
    __m256d keep = _mm256_cmp_pd(
        _mm256_and_pd(v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL))),
        _mm256_set1_pd(DBL_MAX), _CMP_LE_OQ);
    // An unused NaN slot compares as not equal in all four lanes, so it leaves the mask unchanged.
    for (double m : p.missing)
        keep = _mm256_and_pd(keep, _mm256_cmp_pd(raw, _mm256_set1_pd(m), _CMP_NEQ_UQ));
    _mm256_storeu_pd(out, _mm256_blendv_pd(_mm256_set1_pd(micaps_data4::undef), v, keep));
    // Rejected lanes are replaced by DBL_MAX here and -DBL_MAX below, values that can neither
    // lower the minimum nor raise the maximum.
    low = _mm256_min_pd(_mm256_blendv_pd(_mm256_set1_pd(DBL_MAX), v, keep), low);
    high = _mm256_max_pd(_mm256_blendv_pd(_mm256_set1_pd(-DBL_MAX), v, keep), high);
}

// Raw values i to i + 7 of a run as two sets of four.
template <Wide W>
__attribute__((target("avx2"))) inline void load_eight(const unsigned char* src, size_t i,
                                                       __m256d& first, __m256d& second) {
    if (W == Wide::float32) {
        // The byte shuffle works within each 128-bit half separately, so the pattern of reversing
        // four bytes is written out twice.
        const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                              3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
        const __m256 values = _mm256_castsi256_ps(_mm256_shuffle_epi8(words, swap));
        first = _mm256_cvtps_pd(_mm256_castps256_ps128(values));
        second = _mm256_cvtps_pd(_mm256_extractf128_ps(values, 1));
    } else {
        const __m128i swap = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
        const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
        // Widening must keep the sign: bytes FF FE swap to 0xFFFE and extend to -2, not 65534.
        const __m256i ints = _mm256_cvtepi16_epi32(_mm_shuffle_epi8(pairs, swap));
        first = _mm256_cvtepi32_pd(_mm256_castsi256_si128(ints));
        second = _mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1));
    }
}

// Eight values at a time; returns how many it did (a multiple of eight).
template <Wide W>
__attribute__((target("avx2"))) size_t unpack_wide(const unsigned char* src, size_t n,
                                                   const FastPacking& p, double* out, double& lo,
                                                   double& hi) {
    __m256d low = _mm256_set1_pd(lo), high = _mm256_set1_pd(hi);
    size_t i = 0;
    // The bound keeps a load from reading beyond the n values: with n = 20 the loop does 16 and
    // leaves four to the caller.
    for (; i + 8 <= n; i += 8) {
        __m256d first, second;
        load_eight<W>(src, i, first, second);
        unpack_four(first, p, out + i, low, high);
        unpack_four(second, p, out + i + 4, low, high);
    }
    // Each lane has followed its own minimum and maximum; they are folded into the single range
    // only once, after the loop.
    double lanes[4];
    _mm256_storeu_pd(lanes, low);
    for (double l : lanes) lo = std::min(lo, l);
    _mm256_storeu_pd(lanes, high);
    for (double h : lanes) hi = std::max(hi, h);
    return i;
}

// The run eight values at a time where the processor allows, the rest one by one.
template <typename T, Wide W>
void unpack_run_wide(const unsigned char* src, size_t n, const FastPacking& p, double* out,
                     double& lo, double& hi) {
    // unpack_wide is built with AVX2 instructions and may only be called once this test has
    // passed. The answer is kept, so later runs do not ask the processor again.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const size_t done = avx2 ? unpack_wide<W>(src, n, p, out, lo, hi) : 0;
    // The remainder starts where the wide loop stopped and extends the same lo and hi; without
    // AVX2, done is 0 and this call takes the whole run.
    unpack_run<T>(src + done * sizeof(T), n - done, p, out + done, lo, hi);
}
#endif

typedef void (*RunUnpacker)(const unsigned char*, size_t, const FastPacking&, double*, double&,
                            double&);

// The type is resolved once per run rather than per value. Text and strings give null, which
// read_run does not check: run_offset has to refuse those types first.
RunUnpacker unpacker_of(int type) {
    switch (type) {
        case NC_BYTE: return unpack_run<signed char>;
#ifdef __x86_64__
        case NC_SHORT: return unpack_run_wide<int16_t, Wide::int16>;
        case NC_FLOAT: return unpack_run_wide<float, Wide::float32>;
#else
        case NC_SHORT: return unpack_run<int16_t>;
        case NC_FLOAT: return unpack_run<float>;
#endif
        case NC_INT: return unpack_run<int32_t>;
        case NC_DOUBLE: return unpack_run<double>;
        case NC_UBYTE: return unpack_run<unsigned char>;
        case NC_USHORT: return unpack_run<uint16_t>;
        case NC_UINT: return unpack_run<uint32_t>;
        case NC_INT64: return unpack_run<int64_t>;
        case NC_UINT64: return unpack_run<uint64_t>;
        default: return nullptr;
    }
}

// Threads that read the runs of a variable's fields.
const size_t kReadThreads = 4;

// a * b + c without overflow; false when it would overflow.
bool multiply_add(uint64_t a, uint64_t b, uint64_t c, uint64_t& out) {
    uint64_t product;
    // The inputs are passed by value, so out may be the same variable as one of them, as
    // run_offset does with index and offset. After a false return, out holds nothing usable.
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &out);
}

}  // namespace

bool NetcdfPacking::is_missing(double raw) const {
    // NaN equals nothing, not even a NaN in the list, so a NaN fill value is recognised only by
    // this test.
    if (std::isnan(raw)) return true;
    for (double m : missing)
        if (raw == m) return true;
    return false;
}

NetcdfPacking netcdf_packing_of(const nc_variable& v) {
    NetcdfPacking p;
    const nc_attribute* scale = v.find_attribute("scale_factor");
    const nc_attribute* offset = v.find_attribute("add_offset");
    if (has_value(scale)) p.scale = scale->get_attribute_value_as_double();
    if (has_value(offset)) p.offset = offset->get_attribute_value_as_double();
    // Only a numeric _FillValue suppresses the default fill. A variable with just missing_value
    // gets both its own value and the default, since unwritten cells still hold the latter.
    bool fill = false;
    for (const nc_attribute& a : v.attributes) {
        if (!a.name) continue;
        const bool is_fill = strcasecmp(a.name, "_FillValue") == 0;
        if ((is_fill || strcasecmp(a.name, "missing_value") == 0) && has_value(&a)) {
            p.missing.push_back(a.get_attribute_value_as_double());
            fill = fill || is_fill;
        }
    }
    if (!fill) {
        // The library's default fill of the type marks values never written.
        switch (v.type) {
            // Byte types have no case here, so each of their 256 values counts as data unless an
            // attribute says otherwise.
            case NC_SHORT: p.missing.push_back(NC_FILL_SHORT); break;
            case NC_INT: p.missing.push_back(NC_FILL_INT); break;
            case NC_FLOAT: p.missing.push_back(double(NC_FILL_FLOAT)); break;
            case NC_DOUBLE: p.missing.push_back(NC_FILL_DOUBLE); break;
            case NC_USHORT: p.missing.push_back(NC_FILL_USHORT); break;
            case NC_UINT: p.missing.push_back(NC_FILL_UINT); break;
            // The 64-bit fills are rounded to double, and so are the raw values they are compared
            // with, so the fill still matches; a few neighbouring integers that round to the same
            // double match too.
            case NC_INT64: p.missing.push_back(double(NC_FILL_INT64)); break;
            case NC_UINT64: p.missing.push_back(double(NC_FILL_UINT64)); break;
            default: break;
        }
    }
    return p;
}

void netcdf_unpack(const NetcdfPacking& p, const double* raw, double* out, size_t n, double& lo,
                   double& hi) {
    // These starting values remain when no value is valid, so lo > hi tells the caller that the
    // field is empty. With scale 0.01 and offset 273.15, a raw 1500 becomes 288.15 and sets both
    // ends of the range.
    lo = DBL_MAX;
    hi = -DBL_MAX;
    for (size_t i = 0; i < n; ++i) {
        if (p.is_missing(raw[i])) {
            out[i] = micaps_data4::undef;
            continue;
        }
        double v = raw[i] * p.scale + p.offset;
        // A finite raw value can still overflow once scaled, for example 1e300 with a scale of
        // 1e10.
        if (!std::isfinite(v)) {
            out[i] = micaps_data4::undef;
            continue;
        }
        out[i] = v;
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
}

NetcdfFieldReader::NetcdfFieldReader(const char* path, int ncid) : ncid_(ncid) {
    // A streaming file does not state its record count, so a record index could not be checked
    // against the header; such files go to the library.
    classic_ = netcdf_classic_layout(path, layout_) && !layout_.streaming;
    // A failed open is no error here: fd_ stays -1 and run_offset then turns down every slab.
    if (classic_) fd_ = open(path, O_RDONLY | O_CLOEXEC);
}

NetcdfFieldReader::~NetcdfFieldReader() {
    // Only the descriptor opened here is closed; ncid_ belongs to the caller and must stay open
    // while the reader is in use.
    if (fd_ >= 0) close(fd_);
}

int NetcdfFieldReader::read(int varid, const nc_variable& v, const size_t* start,
                            const size_t* count, int xi, int yi, const NetcdfPacking& packing,
                            double* out, double& lo, double& hi) const {
    // The direct route assumes whole rows and columns: start on x and y must be 0 and their counts
    // the full dimension lengths, because run_offset does not look at them. A failed direct read
    // is returned as it is, without a second try through the library.
    const long long offset = run_offset(varid, v, start, xi, yi);
    if (offset >= 0 && packing.missing.size() <= 4)
        return read_run(offset, v.type, count[xi] * count[yi], packing, out, lo, hi);
    return read_through_library(varid, start, count, xi, yi, packing, out, lo, hi);
}

long long NetcdfFieldReader::run_offset(int varid, const nc_variable& v, const size_t* start,
                                        int xi, int yi) const {
    // The header lists variables in id order, so varid indexes the layout directly.
    if (!classic_ || fd_ < 0 || varid < 0 || size_t(varid) >= layout_.variables.size()) return -1;
    const NetcdfClassicVariable& c = layout_.variables[size_t(varid)];
    const int ndims = int(c.shape.size());
    // Rows of x one after another: the field's dimensions are the last two.
    if (c.type != v.type || ndims != v.ndims || ndims < 2 || xi != ndims - 1 || yi != ndims - 2)
        return -1;
    const uint64_t size = uint64_t(nc_type_size(c.type));
    if (size == 0 || c.type == NC_CHAR) return -1;
    // The index is built in row-major order, x fastest. The record dimension is left out, since
    // its length is stored as 0 and records lie record_size apart. For shape (0, 5, 4, 10) and
    // start (2, 1, 0, 0) it grows 1, 4, 40; with two-byte values and a record size of 400 the
    // offset is begin + 80 + 800.
    uint64_t index = 0;
    for (int d = c.record ? 1 : 0; d < ndims; ++d) {
        // An index out of range is left for the library to report as a status.
        if (d < yi && start[d] >= c.shape[size_t(d)]) return -1;
        if (!multiply_add(index, c.shape[size_t(d)], d < yi ? start[d] : 0, index)) return -1;
    }
    uint64_t offset;
    if (!multiply_add(index, size, c.begin, offset)) return -1;
    if (c.record && (start[0] >= layout_.records ||
                     !multiply_add(start[0], layout_.record_size, offset, offset)))
        return -1;
    uint64_t end;
    struct stat st;
    // The size is asked anew for each slab. A file that ends before the computed end goes to the
    // library, which fills in zeros where read_run would fail.
    if (!multiply_add(c.shape[size_t(yi)], c.shape[size_t(xi)] * size, offset, end) ||
        fstat(fd_, &st) != 0 || end > uint64_t(st.st_size) || end > uint64_t(INT64_MAX))
        return -1;
    return (long long)offset;
}

bool NetcdfFieldReader::read_all(int varid, const nc_variable& v, int xi, int yi,
                                 const NetcdfPacking& packing,
                                 std::vector<NetcdfField>& fields) const {
    std::vector<long long> offsets;
    for (const NetcdfField& f : fields)
        if (packing.missing.size() <= 4)
            offsets.push_back(run_offset(varid, v, f.start.data(), xi, yi));
    // With too many missing values no offsets were collected, so the sizes differ and the library
    // route is taken. One unsuitable field is enough to send the whole list that way.
    bool runs = offsets.size() == fields.size();
    for (long long o : offsets) runs = runs && o >= 0;
    if (!runs) {
        // The library reads one field at a time, on this thread.
        for (NetcdfField& f : fields) {
            // Each field is judged again by read, so those that are runs still come straight from
            // the file. After a failure the later fields are not read and keep the status they
            // came with.
            f.status = read(varid, v, f.start.data(), f.count.data(), xi, yi, packing, f.values,
                            f.lo, f.hi);
            if (f.status != NC_NOERR) return false;
        }
        return true;
    }
    // Runs are read with pread and unpacked on a few threads: filling fresh memory, its page
    // faults above all, is what a large read spends its time on.
    std::atomic<size_t> next(0);
    // The atomic counter gives each field to exactly one thread, so the fields need no lock. A
    // failed field does not stop the others; its status is examined after the join.
    auto work = [&] {
        for (size_t k; (k = next++) < fields.size();) {
            NetcdfField& f = fields[k];
            f.status = read_run(offsets[k], v.type, f.count[size_t(xi)] * f.count[size_t(yi)],
                                packing, f.values, f.lo, f.hi);
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, which counts as one core.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>({kReadThreads, cores, fields.size()}) - 1;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads; this one takes the rest
        }
    }
    // The calling thread works too, so all fields are handled even if no helper could be started.
    work();
    // The helpers use this function's locals by reference, so they must finish before it returns.
    for (std::thread& t : threads) t.join();
    for (const NetcdfField& f : fields)
        if (f.status != NC_NOERR) return false;
    return true;
}

int NetcdfFieldReader::read_run(long long offset, int type, size_t n, const NetcdfPacking& packing,
                                double* out, double& lo, double& hi) const {
    const RunUnpacker unpack = unpacker_of(type);
    const size_t size = size_t(nc_type_size(type));
    FastPacking p = {packing.scale, packing.offset, {NAN, NAN, NAN, NAN}};
    for (size_t i = 0; i < packing.missing.size() && i < 4; ++i) p.missing[i] = packing.missing[i];
    // The range is reset once per field and not per chunk, because the unpacker extends it from
    // chunk to chunk.
    lo = DBL_MAX;
    hi = -DBL_MAX;
    unsigned char chunk[1 << 16];
    // Value sizes are 1, 2, 4 or 8 bytes, so a chunk holds whole values and none is split: 8192
    // doubles or 32768 shorts.
    const size_t per_chunk = sizeof chunk / size;
    for (size_t done = 0; done < n;) {
        const size_t values = n - done < per_chunk ? n - done : per_chunk;
        const size_t bytes = values * size;
        size_t got = 0;
        while (got < bytes) {
            // pread takes its own position and leaves the descriptor's alone, which lets several
            // threads share fd_. It may return fewer bytes than asked, hence the loop.
            const ssize_t r = pread(fd_, chunk + got, bytes - got, off_t(offset) + off_t(got));
            if (r < 0 && errno == EINTR) continue;
            // Zero means the file ended early, for instance because it shrank after the size
            // check. Values unpacked so far remain in out.
            if (r <= 0) return NC_EIO;
            got += size_t(r);
        }
        unpack(chunk, values, p, out + done, lo, hi);
        done += values;
        offset += (long long)bytes;
    }
    return NC_NOERR;
}

int NetcdfFieldReader::read_through_library(int varid, const size_t* start, const size_t* count,
                                            int xi, int yi, const NetcdfPacking& packing,
                                            double* out, double& lo, double& hi) const {
    const size_t nx = count[xi], ny = count[yi], n = nx * ny;
    double* raw = static_cast<double*>(malloc(n * sizeof(double)));
    if (!raw) return NC_ENOMEM;
    // The library converts the type but does not apply scale or missing values, so raw is in the
    // same units as in the direct route. If this fails, out, lo and hi are left untouched.
    const int status = nc_get_vara_double(ncid_, varid, start, count, raw);
    if (status != NC_NOERR) {
        free(raw);
        return status;
    }
    // With x before y in the file the slab runs y fastest: turn it into rows of x.
    if (xi < yi) {
        // With nx = 3 and ny = 2, the value at x = 1, y = 0 lies at raw[2] and moves to rows[1].
        std::vector<double> rows(n);
        for (size_t y = 0; y < ny; ++y)
            for (size_t x = 0; x < nx; ++x) rows[y * nx + x] = raw[x * ny + y];
        memcpy(raw, rows.data(), n * sizeof(double));
    }
    netcdf_unpack(packing, raw, out, n, lo, hi);
    free(raw);
    return NC_NOERR;
}
