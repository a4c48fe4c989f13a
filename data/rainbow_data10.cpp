/*
 * Extracts one field, chosen by element, level and time, from every member of an ensemble record.
 * The block holds the members one after another, each with the full variable, time, level sequence
 * that expected_value_count() measures. The header is checked against the block size first,
 * because the grid positions are then computed from it. Each member's values are copied into a
 * grid of its own, with the missing value translated and contour values derived.
 */
#include "data/rainbow_data10.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/calccontourvalues.h"
#include "util/mReaderMessage.h"

int rainbow_data10::getAllMembers(int element_id, int level_type, double level, int time_offset,
                                  std::vector<micaps_data4>& grids, std::vector<int>& ids) const {
    const int64_t per_member = expected_value_count();
    // The order matters: negative counts go first, and the division bounds the product before
    // data_size is compared with it. A member_count of 0 skips the division.
    if (per_member < 0 || member_count < 0 || int64_t(members.size()) != member_count ||
        !dataPtr() || (member_count && per_member > INT64_MAX / 8 / member_count) ||
        data_size != per_member * member_count * 8 || int(times.size()) != time_count)
        return -1;
    int64_t offset = 0;
    for (const rainbow_data1_variable& v : variables) {
        const int64_t n = int64_t(v.nx) * v.ny;
        if (v.element_id != element_id || v.level_type != level_type) {
            // Steps over all grids of a variable that does not match, within one member.
            offset += n * v.level_count * time_count;
            continue;
        }
        int l = 0, t = 0;
        while (l < int(v.levels.size()) && v.levels[size_t(l)] != level) ++l;
        while (t < time_count && times[size_t(t)] != time_offset) ++t;
        // The first variable with this element and level type decides; later ones are not
        // searched. Level and time must equal stored entries exactly, and until here grids and ids
        // keep their old content.
        if (l == int(v.levels.size()) || t == time_count) return -1;
        grids.clear();
        ids.clear();
        for (int64_t m = 0; m < member_count; ++m) {
            // With 48 values per member, offset 0, 2 levels and n = 6, member 2 at t = 1, l = 1
            // starts at 2 * 48 + (1 * 2 + 1) * 6 = 114.
            const double* from =
                dataPtr() + m * per_member + offset + (int64_t(t) * v.level_count + l) * n;
            double* values = static_cast<double*>(malloc(size_t(n ? n : 1) * sizeof(double)));
            if (!values) {
                reader_message("rainbow_data10::getAllMembers(): memory allocation error\n");
                return -1;
            }
            double lo = DBL_MAX, hi = -DBL_MAX;
            for (int64_t i = 0; i < n; ++i) {
                values[i] = from[i] == undef ? micaps_data4::undef : from[i];
                if (from[i] != undef) lo = std::fmin(lo, from[i]), hi = std::fmax(hi, from[i]);
            }
            micaps_data4 g;
            snprintf(g.description, sizeof g.description, "%s", title);
            g.year = year;
            g.month = month;
            g.day = day;
            g.hour = hour;
            // Added in 64 bits and then held in int range; the date stays the record's own, so the
            // offset shows only here.
            const long long hours = (long long)forecast_hour + time_offset;
            g.forecast_hour = int(hours > 2147483647LL    ? 2147483647LL
                                  : hours < -2147483647LL ? -2147483647LL
                                                          : hours);
            g.level = int(std::fmax(-2e9, std::fmin(2e9, level)));
            g.level_type = level_type;
            g.nx = v.nx;
            g.ny = v.ny;
            g.lon_start = v.lon_start;
            g.lon_step = v.lon_step;
            g.lon_end = v.lon_end;
            g.lat_start = v.lat_start;
            g.lat_step = v.lat_step;
            g.lat_end = v.lat_end;
            g.set_gridPtr(values);
            calccontourvalues(element_id, g.level, lo, hi, &g.contour_first, &g.contour_interval,
                              &g.contour_last);
            grids.push_back(g);
            // Pushed together with the grid, so ids[k] names the member of grids[k].
            ids.push_back(members[size_t(m)]);
        }
        return int(grids.size());
    }
    return -1;
}
