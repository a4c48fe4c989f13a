#include "analysis/isoline_analysis_param.h"

#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

// Whether two settings trace the same isolines: the filled-in flag is not compared, and only
// the level form in use (range or list) is. Exact comparison, so a NaN never matches.
bool isoline_analysis_param::operator==(const isoline_analysis_param& o) const {
    bool same = lon_start == o.lon_start && lon_end == o.lon_end && lat_start == o.lat_start &&
                lat_end == o.lat_end && lon_step == o.lon_step && lat_step == o.lat_step &&
                shade == o.shade && vector_shade == o.vector_shade &&
                reserved_flag == o.reserved_flag && spline_isolines == o.spline_isolines &&
                spline_shading == o.spline_shading && smooth_method == o.smooth_method &&
                by_range == o.by_range;
    if (!same) return false;
    if (by_range)
        return level_step == o.level_step && level_begin == o.level_begin &&
               level_end == o.level_end;
    return levels == o.levels;
}

std::ostream& operator<<(std::ostream& out, const isoline_analysis_param& p) {
    // Formatted apart from the caller's stream so that its locale cannot change the numbers.
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << (p.initialised ? 1 : 0) << ' ' << p.lon_start << ' ' << p.lon_end << ' ' << p.lat_start
      << ' ' << p.lat_end << ' ' << p.lon_step << ' ' << p.lat_step << ' ';
    // An empty explicit list has no form of its own: it is stored as the range form.
    if (p.by_range || p.levels.empty()) {
        s << 0 << ' ' << p.level_begin << ' ' << p.level_step << ' ' << p.level_end;
    } else {
        s << p.levels.size();
        for (double level : p.levels) s << ' ' << level;
    }
    s << ' ' << p.shade << ' ' << (p.vector_shade ? 1 : 0) << ' ' << (p.reserved_flag ? 1 : 0)
      << ' ' << (p.spline_isolines ? 1 : 0) << ' ' << (p.spline_shading ? 1 : 0) << ' '
      << p.smooth_method;
    return out << s.str();
}

namespace {

// Reads one blank-separated number in the classic locale.
template <typename T>
bool read_number(std::istream& in, T& value) {
    std::string token;
    if (!(in >> token)) return false;
    std::istringstream s(token);
    s.imbue(std::locale::classic());
    T v{};
    s >> v;
    if (!s || s.peek() != std::char_traits<char>::eof()) return false;
    value = v;
    return true;
}

}  // namespace

std::istream& operator>>(std::istream& in, isoline_analysis_param& p) {
    isoline_analysis_param r = p;
    int initialised = 0, count = 0, flags[4] = {0, 0, 0, 0};
    bool ok = read_number(in, initialised) && read_number(in, r.lon_start) &&
              read_number(in, r.lon_end) && read_number(in, r.lat_start) &&
              read_number(in, r.lat_end) && read_number(in, r.lon_step) &&
              read_number(in, r.lat_step) && read_number(in, count) && count >= 0;
    if (ok && count == 0) {
        r.by_range = true;
        ok = read_number(in, r.level_begin) && read_number(in, r.level_step) &&
             read_number(in, r.level_end);
    } else if (ok) {
        r.by_range = false;
        for (int i = 0; ok && i < count; ++i) {
            double level = 0;
            ok = read_number(in, level);
            if (ok) r.levels.push_back(level);
        }
    }
    ok = ok && read_number(in, r.shade) && read_number(in, flags[0]) && read_number(in, flags[1]) &&
         read_number(in, flags[2]) && read_number(in, flags[3]) && read_number(in, r.smooth_method);
    if (!ok) {
        in.setstate(std::ios::failbit);
        return in;
    }
    r.initialised = initialised == 1;
    r.vector_shade = flags[0] == 1;
    r.reserved_flag = flags[1] == 1;
    r.spline_isolines = flags[2] == 1;
    r.spline_shading = flags[3] == 1;
    p = r;
    return in;
}
