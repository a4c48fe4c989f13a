/*
 * Turns L-band soundings into type-5 records and names the file such a record can be kept in. Both
 * converters build the description from the time texts, then make a station whose levels hold
 * pressure, height, temperature, dew point, wind direction and wind speed as integers. The
 * soundings give humidity, so the dew point is computed on the way. The sources mark missing
 * values differently, but the record uses 9999. The path function also creates the folder, though
 * not the file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/lband_soundings.h"
#include "data/lband_text.h"

namespace {

// GBK texts of the descriptions.
const char kYear[] = "\xc4\xea", kMonth[] = "\xd4\xc2", kDay[] = "\xc8\xd5", kHour[] = "\xca\xb1";
// Description ending for mode 2; the other modes and the ZUPAR soundings take kSecondData.
const char kMinuteData[] =
    "--L\xb2\xa8\xb6\xce\xcc\xbd\xbf\xd5\xb9\xdb\xb2\xe2\xb7\xd6\xca\xfd\xbe\xdd";
const char kSecondData[] =
    "--L\xb2\xa8\xb6\xce\xcc\xbd\xbf\xd5\xb9\xdb\xb2\xe2\xc3\xeb\xca\xfd\xbe\xdd";

// The leading integer of a text ("08" -> 8), 0 when there is none.
int leading_int(const std::string& text) {
    int v = 0;
    const char* first = text.c_str();
    while (*first == ' ') ++first;
    // from_chars does not skip spaces, hence the loop above, and leaves v at 0 when it finds no
    // number or one too large for int.
    std::from_chars(first, text.c_str() + text.size(), v);
    return v;
}

void set_description(tag_micaps_data5& d, const std::string& y, const std::string& m,
                     const std::string& day, const std::string& h, const char* kind) {
    std::string text = y + kYear + m + kMonth + day + kDay + h + kHour + kind;
    lband_text::copy(d.description, sizeof d.description, text);
    d.year = leading_int(y);
    d.month = leading_int(m);
    d.day = leading_int(day);
    d.hour = leading_int(h);
}

// The marker is compared before truncation, because it must match exactly.
int32_t level_value(float x) { return x == kLBandMissing ? 9999 : lband_text::truncated(x); }

// L-band files give heights in metres; the sounding record keeps decametres, as type-5 files do.
int32_t height_value(float metres, float missing) {
    // 1504 m gives 150 and 1506 m gives 151. The marker is tested before the division; otherwise a
    // missing 9999 would turn into a height of 1000.
    return metres == missing ? 9999 : lband_text::truncated(std::round(metres / 10));
}

int32_t dew_point_value(double td) {
    return std::isfinite(td) ? lband_text::truncated(float(td)) : 9999;
}

// Creates each level in turn: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4. Starting at 1 skips
// the leading slash.
bool make_dirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        // mkdir also fails when the folder exists, so a failure counts just when no directory is
        // there.
        if (mkdir(part.c_str(), 0700) != 0) {
            struct stat st;
            if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    // A folder that already existed may not be writable.
    return access(dir.c_str(), W_OK) == 0;
}

}  // namespace

// Magnus formula solved for the dew point, with one pair of constants for all temperatures. At rh
// 50 and t 20, x is 0.583 - 0.301 = 0.282 and the result about 9.3; at rh 100 the logarithm is 0
// and the result is t. The test !(rh > 0) catches NaN as well as 0, which has no logarithm.
double convert_t2td(double rh, double t) {
    if (rh == kLBandMissing || t == kLBandMissing || !(rh > 0) || !std::isfinite(t)) return 9999;
    double x = 7.5 * t / (t + 237.3) + std::log10(rh * 0.01);
    double td = 237.3 * x / (7.5 - x);
    return std::isfinite(td) ? td : 9999;
}

// Takes temperature first, unlike convert_t2td, and marks missing values with 9999. Below 0
// degrees it switches to the constants for ice: t -10 and rh 50 give about -17.6.
float convert_rh2td(float t, float rh) {
    if (t == 9999.0f || rh == 9999.0f || !(rh > 0) || !std::isfinite(t)) return 9999.0f;
    float a = 9.5f, b = 265.5f;
    if (t >= 0) {
        a = 7.5f;
        b = 237.3f;
    }
    float e = 6.112f * std::pow(10.0f, a * t / (b + t)) * rh * 0.01f;
    float x = std::log10(e / 6.112f);
    float td = b * x / (a - x);
    return std::isfinite(td) ? td : 9999.0f;
}

// Null counts as blank, like an empty text.
bool is_blankline(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    return true;
}

float str2float(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // "/" marks a missing value; no number starts with it.
    if (*p == '/') return 9999.0f;
    // from_chars accepts a minus sign but no plus.
    if (*p == '+') ++p;
    double v = 0;
    auto r = std::from_chars(p, p + strlen(p), v, std::chars_format::general);
    // Text that is no number gives 0, not the missing value: "abc" is 0, "///" is 9999 and "
    // +12.5" is 12.5. The limit of 3e38 keeps the double inside float range.
    if (r.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > 3e38) v = 0;
    return float(v);
}

// The description comes from the first record alone; without records it stays as clear() leaves
// it.
int convert_lbandsoundings2data5(const LBandSoundings& s, tag_micaps_data5& d) {
    d.clear();
    if (!s.records.empty()) {
        const LBandSoundingsKey& k = s.records[0].key;
        set_description(d, k.year, k.month, k.day, k.hour, s.mode == 2 ? kMinuteData : kSecondData);
    }
    for (const LBandSoundingsRecord& r : s.records) {
        tag_tlogp_station st;
        st.id = r.key.station_id;
        st.lon = r.key.longitude;
        st.lat = r.key.latitude;
        st.altitude = r.key.altitude;
        for (const LBandSoundingsSample& sample : r.samples) {
            float p, z, t, rh, dir, speed;
            // The mode decides which element of a sample is read, for the whole sounding.
            if (s.mode == 2) {
                const LBandSoundingsMinuteElement& m = sample.minute;
                p = m.pressure, z = m.height, t = m.temperature, rh = m.humidity, dir = m.wind_dir,
                speed = m.wind_speed;
            } else {
                const LBandSoundingsSecondElement& e = sample.second;
                p = e.pressure, z = e.height, t = e.temperature, rh = e.humidity, dir = e.wind_dir,
                speed = e.wind_speed;
            }
            st.levels.push_back({level_value(p), height_value(z, kLBandMissing), level_value(t),
                                 dew_point_value(convert_t2td(rh, t)), level_value(dir),
                                 level_value(speed)});
        }
        // Counted before the move below, which takes the levels out of st.
        st.level_count = int32_t(st.levels.size());
        d.stations.push_back(std::move(st));
    }
    d.station_count = int32_t(d.stations.size());
    return 0;
}

int convert_lbandsoundings_zupar2data5(const LBandSoundingsZUPAR& z, tag_micaps_data5& d) {
    // The field may fill its array without a terminator, so its length is bounded by the array
    // size.
    const std::string time(z.observation_time,
                           strnlen(z.observation_time, sizeof z.observation_time));
    // substr throws when the start lies beyond the end, so a short time gives empty parts, which
    // become 0. "2023071508" gives 2023, 07, 15 and 08.
    auto part = [&time](size_t from, size_t n) {
        return from < time.size() ? time.substr(from, n) : std::string();
    };
    set_description(d, part(0, 4), part(4, 2), part(6, 2), part(8, 2), kSecondData);
    tag_tlogp_station st;
    st.id = leading_int(std::string(z.station_id, strnlen(z.station_id, sizeof z.station_id)));
    st.lon = z.longitude;
    st.lat = z.latitude;
    st.altitude = z.altitude;
    for (const LBandZuparMinute& m : z.minutes) {
        float td = convert_rh2td(m.temperature, m.humidity);
        st.levels.push_back({lband_text::truncated(m.pressure), height_value(m.height, 9999),
                             lband_text::truncated(m.temperature), lband_text::truncated(td),
                             lband_text::truncated(m.wind_dir),
                             lband_text::truncated(m.wind_speed)});
    }
    st.level_count = int32_t(st.levels.size());
    d.stations.push_back(std::move(st));
    d.station_count = int32_t(d.stations.size());
    return 0;
}

// FNV-1a of the source's full path: files of one name in different folders get their own copy.
std::string path_tag(const char* source) {
    // Resolves links and relative paths, so one file gets one tag however it is named. If that
    // fails, the text is hashed as given.
    char* resolved = realpath(source, nullptr);
    const std::string full = resolved ? resolved : source;
    free(resolved);
    uint64_t h = 1469598103934665603ull;
    // Unsigned bytes keep characters above 127 from being sign-extended into the hash; the product
    // wraps at 64 bits by design.
    for (unsigned char c : full) h = (h ^ c) * 1099511628211ull;
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// With HOME=/home/u, "/data/a.bin" becomes "/home/u/.cache/talvix/soundings/a.bin-", 16 hex digits
// and ".txt". An empty result means there is no file name or no writable folder.
std::string lband_type5_path(const char* source) {
    if (!source || !*source) return std::string();
    std::string base = source;
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    if (base.empty()) return std::string();
    std::string dir;
    // Relative values are passed over, as they would depend on the working directory.
    if (const char* cache = getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        dir = std::string(cache) + "/talvix/soundings";
    else if (const char* home = getenv("HOME"); home && *home == '/')
        dir = std::string(home) + "/.cache/talvix/soundings";
    if (dir.empty() || !make_dirs(dir)) {
        const char* tmp = getenv("TMPDIR");
        // The user id keeps the folders of different users apart in a shared temporary directory.
        dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/talvix-" +
              std::to_string(getuid()) + "/soundings";
        if (!make_dirs(dir)) return std::string();
    }
    return dir + "/" + base + "-" + path_tag(source) + ".txt";
}
