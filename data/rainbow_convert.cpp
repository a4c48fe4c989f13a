/*
 * Moves gridded fields between three shapes: a record with one contiguous block of doubles, a
 * model nested as element, time and grid, and a flat list of grids. The two packing functions
 * check that the grids fit the record's regular layout, allocate the block, copy the grids in
 * variable, time, level order and hand the block over with setDataPtr(). The unpacking function
 * walks such a block once in that same order, rebuilding each grid with its description and
 * contour values. Input that fails the checks leaves the output untouched.
 */
#include "data/rainbow_convert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/calccontourvalues.h"
#include "data/ecLevelCodecs.h"
#include "data/umDictionaries.h"
#include "data/umTime.h"
#include "util/mReaderMessage.h"

namespace {

// An unknown id falls back to row 46 of the dictionary, so callers get a row in every case and
// need no null check.
const tagPhysicsElement& element_row(int id) {
    for (const tagPhysicsElement& row : physicsElementDictionary)
        if (row.id == id) return row;
    return physicsElementDictionary[46];
}

// Null for an unlisted code, unlike element_row(), so the caller must supply its own level name
// and unit.
const tagLevelCodec* ec_level(int code) {
    for (const tagLevelCodec& row : EcLevelCodecTable)
        if (row.code == code) return &row;
    return nullptr;
}

// Damaged files may hold any offsets: the sum is held in range.
int add_hours(int a, int b) {
    // The sum is formed in 64 bits, where two ints cannot overflow: 2147483600 + 100 gives
    // 2147483700 and is then held to 2147483647.
    const long long sum = (long long)a + b;
    return sum > 2147483647LL ? 2147483647 : sum < -2147483647LL ? -2147483647 : int(sum);
}

// Changes the date in place. The amount is passed unsigned, so the sign picks the call; widening
// before the negation lets even -2147483648 become 2147483648, which an unsigned holds.
void shift_hours(int& year, int& month, int& day, int& hour, int hours) {
    int minute = 0, second = 0;
    if (hours >= 0) timeadd(&year, &month, &day, &hour, &minute, &second, unsigned(hours), 3);
    else timesub(&year, &month, &day, &hour, &minute, &second, unsigned(-(long long)hours), 3);
}

}  // namespace

int convert_universalmodel_rainbow1(const UniversalModel& model, rainbow_data1& grids) {
    if (model.elements.empty() || model.elements[0].times.empty() ||
        model.elements[0].times[0].grids.empty())
        return -1;
    const tagUniversalModelElement& first_element = model.elements[0];
    const tagUniversalModelTemporalData& first_time = first_element.times[0];
    const micaps_data4& first = first_time.grids[0];
    const size_t time_count = first_element.times.size();

    // One record holds one time list for all variables and one grid size per variable.
    int64_t values = 0;
    for (const tagUniversalModelElement& e : model.elements) {
        // The count is compared first: time_count is at least 1 here, so equal counts make
        // times[0] valid for the second test and for the lines below.
        if (e.times.size() != time_count || e.times[0].grids.empty()) {
            reader_message(
                "convert_universalmodel_rainbow1(): element %s has %zu times, the first has %zu\n",
                e.name, e.times.size(), time_count);
            return -1;
        }
        const micaps_data4& g0 = e.times[0].grids[0];
        // Each grid is held to the element's first one, because the record stores a single nx, ny
        // and level list per variable. Elements may differ from each other in size and levels.
        for (const tagUniversalModelTemporalData& t : e.times) {
            if (t.grids.size() != e.times[0].grids.size()) {
                reader_message(
                    "convert_universalmodel_rainbow1(): element %s changes its levels over time\n",
                    e.name);
                return -1;
            }
            for (const micaps_data4& g : t.grids)
                if (g.nx != g0.nx || g.ny != g0.ny || !g.gridPtr()) {
                    reader_message(
                        "convert_universalmodel_rainbow1(): element %s has a grid without values "
                        "or of another size\n",
                        e.name);
                    return -1;
                }
        }
        // An element of 3 x 2 cells with 2 levels and 4 times adds 6 * 2 * 4 = 48 values, which is
        // 384 bytes of the block.
        values += int64_t(g0.nx) * g0.ny * int64_t(e.times[0].grids.size()) * int64_t(time_count);
    }
    // At least one double is requested, since malloc(0) may return null and would then look like a
    // failed allocation. Nothing in grids has been changed before this point.
    double* block = static_cast<double*>(malloc(size_t(values ? values : 1) * 8));
    if (!block) {
        reader_message("convert_universalmodel_rainbow1: memory allocation error\n");
        return -1;
    }
    snprintf(grids.title, sizeof grids.title, "%s", model.title);
    grids.year = first.year;
    grids.month = first.month;
    grids.day = first.day;
    grids.hour = first.hour;
    grids.forecast_hour = first.forecast_hour;
    grids.time_count = int(time_count);
    grids.times.clear();
    // The first element's times become offsets from its own first time, so the list starts at 0.
    // It serves all variables of the record.
    for (const tagUniversalModelTemporalData& t : first_element.times) {
        int hours = 0;
        timediff(t.year, t.month, t.day, t.hour, t.minute, t.second, first_time.year,
                 first_time.month, first_time.day, first_time.hour, first_time.minute,
                 first_time.second, 3, &hours);
        grids.times.push_back(hours);
    }
    // The values are copied below without translation, so the record takes over the missing value
    // of the source grids.
    grids.undef = micaps_data4::undef;
    grids.variables.clear();
    double* to = block;
    for (const tagUniversalModelElement& e : model.elements) {
        const micaps_data4& g0 = e.times[0].grids[0];
        rainbow_data1_variable v;
        v.element_id = e.id;
        v.level_type = e.level_type;
        v.nx = g0.nx;
        v.ny = g0.ny;
        v.lon_start = g0.lon_start;
        v.lon_step = g0.lon_step;
        v.lon_end = g0.lon_end;
        v.lat_start = g0.lat_start;
        v.lat_step = g0.lat_step;
        v.lat_end = g0.lat_end;
        v.level_count = int(e.times[0].levels.size());
        v.levels.assign(e.times[0].levels.begin(), e.times[0].levels.end());
        grids.variables.push_back(v);
        // Time outside, grids inside: this must stay the order that the readers of the block
        // assume, as no position is stored with a grid.
        for (const tagUniversalModelTemporalData& t : e.times)
            for (const micaps_data4& g : t.grids) {
                memcpy(to, g.gridPtr(), size_t(g.nx) * g.ny * 8);
                to += size_t(g.nx) * g.ny;
            }
    }
    grids.variable_count = int(grids.variables.size());
    grids.data_size = values * 8;
    // The block now belongs to grids and must not be freed here.
    grids.setDataPtr(block);
    return 0;
}

int convert_rainbow1_universalmodel(const rainbow_data1& grids, UniversalModel& model) {
    if (grids.variables.empty()) return -1;
    const int64_t values = grids.expected_value_count();
    // The negative count is ruled out before it is multiplied, and expected_value_count() stays
    // low enough for the factor 8. Matching time_count to times.size() keeps the times[t] lookups
    // below in bounds.
    if (values < 0 || values * 8 != grids.data_size || (values > 0 && !grids.dataPtr()) ||
        grids.time_count != int(grids.times.size())) {
        reader_message(
            "convert_rainbow1_universalmodel(): the record's values do not match its header\n");
        return -1;
    }
    // Needed because expected_value_count() uses level_count alone, while the loop below also
    // indexes levels with it.
    for (const rainbow_data1_variable& v : grids.variables)
        if (v.level_count != int(v.levels.size())) {
            reader_message(
                "convert_rainbow1_universalmodel(): the record's values do not match its header\n");
            return -1;
        }
    const double* from = grids.dataPtr();
    for (const rainbow_data1_variable& v : grids.variables) {
        const tagPhysicsElement& element = element_row(v.element_id);
        const tagLevelCodec* codec = ec_level(v.level_type);
        const char* level_name = codec ? codec->name : "UnknownLevel";
        // A listed code may have a null unit; it becomes an empty string, because the unit is
        // printed with %s below.
        const char* level_unit = codec ? (codec->unit ? codec->unit : "") : "UnknownLevelUnit";
        const size_t n = size_t(v.nx) * size_t(v.ny);
        for (int t = 0; t < grids.time_count; ++t)
            for (int l = 0; l < v.level_count; ++l) {
                micaps_data4 g;
                g.year = grids.year;
                g.month = grids.month;
                g.day = grids.day;
                g.hour = grids.hour;
                g.forecast_hour = add_hours(grids.forecast_hour, grids.times[size_t(t)]);
                // Limited before the cast, as converting a double outside int's range is
                // undefined. 500.7 becomes 500, 3e9 becomes 2000000000, and NaN also gives
                // 2000000000 because fmin returns its other argument.
                g.level = int(std::fmax(-2e9, std::fmin(2e9, v.levels[size_t(l)])));
                g.level_type = v.level_type;
                g.nx = v.nx;
                g.ny = v.ny;
                g.lon_start = v.lon_start;
                g.lon_step = v.lon_step;
                g.lon_end = v.lon_end;
                g.lat_start = v.lat_start;
                g.lat_step = v.lat_step;
                g.lat_end = v.lat_end;
                g.projection = 0;
                // For 2024-07-01 08h, forecast hour 36 and level 500 the text starts
                // "2024070108_036_500", followed by the level unit and the element name.
                snprintf(g.description, sizeof g.description, "%4d%02d%02d%02d_%03d_%d%s_%s",
                         g.year, g.month, g.day, g.hour, g.forecast_hour, g.level, level_unit,
                         element.name);
                double* out = static_cast<double*>(malloc((n ? n : 1) * 8));
                // A failure here leaves the grids added so far in the model, with its title, path
                // and source not yet set.
                if (!out) {
                    reader_message("memory allocation error\n");
                    return -1;
                }
                // Reversed extremes let the first valid value replace both. A grid with only
                // missing values keeps lo above hi.
                double lo = DBL_MAX, hi = -DBL_MAX;
                for (size_t i = 0; i < n; ++i) {
                    double x = from[i];
                    // The record's missing value is exchanged for that of micaps_data4 and kept
                    // out of the range. A NaN is copied, yet leaves lo and hi alone since
                    // comparisons with it are false.
                    if (x == grids.undef) {
                        out[i] = micaps_data4::undef;
                        continue;
                    }
                    out[i] = x;
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
                // Advances exactly one grid per pass; skipping a grid without this step would
                // shift all later ones.
                from += n;
                g.set_gridPtr(out);
                calccontourvalues(v.element_id, g.level, lo, hi, &g.contour_first,
                                  &g.contour_interval, &g.contour_last);
                // Works on copies, since shift_hours() changes its arguments and the record's date
                // is needed for each grid. An offset of 24 files 2024-07-01 08h under 2024-07-02
                // 08h, while g keeps the original date and carries the offset in forecast_hour.
                int year = grids.year, month = grids.month, day = grids.day, hour = grids.hour;
                shift_hours(year, month, day, hour, grids.times[size_t(t)]);
                model.AddGridField(v.element_id, element.name, element.description, g.level,
                                   v.level_type, level_name, level_unit, 1, "unit", year, month,
                                   day, hour, 0, 0, g);
            }
    }
    snprintf(model.title, sizeof model.title, "%s", grids.title);
    model.path[0] = '\0';
    model.source = 201;
    return 0;
}

// The grids must arrive grouped by variable, in the order of variables. Times and levels are
// stored as given, so they must be ascending to line up with the sorted grids.
int convert_datatype4_rainbow1(const std::vector<micaps_data4>& grids,
                               const std::vector<rainbow_data1_variable>& variables,
                               const std::vector<int>& times, const std::vector<double>& levels,
                               rainbow_data1& out) {
    if (grids.empty()) return -1;
    const micaps_data4& first = grids[0];
    const size_t per_variable = levels.size() * times.size();
    // With 2 variables, 3 levels and 4 times, 12 grids belong to each variable and 24 are
    // required. As grids is not empty, a match also means that no list is empty.
    if (grids.size() != variables.size() * per_variable) {
        reader_message(
            "convert_datatype4_rainbow1(): %zu grids for %zu variables of %zu levels and %zu "
            "times\n",
            grids.size(), variables.size(), levels.size(), times.size());
        return -1;
    }
    for (const micaps_data4& g : grids)
        if (g.nx != first.nx || g.ny != first.ny || !g.gridPtr()) {
            reader_message(
                "convert_datatype4_rainbow1(): grids differ in size or have no values\n");
            return -1;
        }
    // Within each variable's grids: forecast hour first, then level, keeping the given order of
    // ties.
    std::vector<size_t> order(grids.size());
    // Indices are sorted instead of grids, which leaves the const input as it is.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Each variable's slice is sorted alone, for instance 0 to 11 and then 12 to 23, so grids
    // never cross between variables. (24h, 500), (0h, 850), (0h, 500) becomes (0h, 500), (0h,
    // 850), (24h, 500).
    for (size_t v = 0; v < variables.size(); ++v)
        std::stable_sort(order.begin() + long(v * per_variable),
                         order.begin() + long((v + 1) * per_variable), [&](size_t a, size_t b) {
                             if (grids[a].forecast_hour != grids[b].forecast_hour)
                                 return grids[a].forecast_hour < grids[b].forecast_hour;
                             return grids[a].level < grids[b].level;
                         });
    const size_t n = size_t(first.nx) * size_t(first.ny);
    const size_t cells = n * grids.size();
    double* block = static_cast<double*>(malloc((cells ? cells : 1) * 8));
    if (!block) {
        reader_message("convert_datatype4_rainbow1: memory allocation error\n");
        return -1;
    }
    for (size_t i = 0; i < order.size(); ++i)
        memcpy(block + i * n, grids[order[i]].gridPtr(), n * 8);
    snprintf(out.title, sizeof out.title, "%s", first.description);
    out.year = first.year;
    out.month = first.month;
    out.day = first.day;
    out.hour = first.hour;
    // After sorting, this is the earliest forecast hour of the first variable, not necessarily
    // that of grids[0].
    out.forecast_hour = grids[order[0]].forecast_hour;
    out.time_count = int(times.size());
    out.times = times;
    out.variable_count = int(variables.size());
    out.variables = variables;
    out.undef = micaps_data4::undef;
    // Only the element id and level type of the caller's variables survive; geometry and levels
    // are replaced by the common ones.
    for (rainbow_data1_variable& v : out.variables) {
        v.nx = first.nx;
        v.ny = first.ny;
        v.lon_start = first.lon_start;
        v.lon_step = first.lon_step;
        v.lon_end = first.lon_end;
        v.lat_start = first.lat_start;
        v.lat_step = first.lat_step;
        v.lat_end = first.lat_end;
        v.level_count = int(levels.size());
        v.levels = levels;
    }
    out.data_size = int64_t(n * grids.size() * 8);
    out.setDataPtr(block);
    return 0;
}
