// Placeholders of the quantities derivable from a model's elements.
#include <cstdio>

#include "data/UniversalModel.h"
#include "data/umDictionaries.h"

namespace {

// Of the sources, the one with the fewest times, then the fewest levels at its first time,
// then the first in the row's order.
const tagUniversalModelElement* choose_template(
    const std::vector<const tagUniversalModelElement*>& sources) {
    const tagUniversalModelElement* best = nullptr;
    for (const tagUniversalModelElement* s : sources) {
        if (!best) {
            best = s;
            continue;
        }
        size_t levels = s->times.empty() ? 0 : s->times[0].levels.size();
        size_t best_levels = best->times.empty() ? 0 : best->times[0].levels.size();
        if (s->times.size() < best->times.size() ||
            (s->times.size() == best->times.size() && levels < best_levels))
            best = s;
    }
    return best;
}

// A grid of the derived element: the template's geometry and date, no values, no file locator
// (so it is never loaded from the template's message), the target level.
micaps_data4 placeholder_grid(const micaps_data4& source, int level, int level_type) {
    micaps_data4 grid = source;
    grid.set_gridPtr(nullptr);
    grid.contour_interval = grid.contour_first = grid.contour_last = 0;
    grid.level = level;
    grid.level_type = level_type;
    return grid;
}

}  // namespace

void UniversalModel::AddDerivedGridField() {
    for (const tagDerivedElement& row : umDerivedElements) {
        if (FindModelElement(row.id, row.target_level_type) || elements.empty()) continue;
        std::vector<const tagUniversalModelElement*> sources;
        for (int i = 0; i < row.source_count; ++i) {
            const tagUniversalModelElement* s =
                FindModelElement(row.sources[i], row.source_level_type);
            if (!s) break;
            sources.push_back(s);
        }
        if (int(sources.size()) != row.source_count) continue;
        const tagUniversalModelElement& source = *choose_template(sources);

        tagUniversalModelElement e;
        e.id = row.id;
        snprintf(e.name, sizeof e.name, "%s", row.name);
        snprintf(e.long_name, sizeof e.long_name, "%s", row.description);
        e.dimension = source.dimension;
        e.derived = 1;
        e.level_type = row.target_level_type;
        const tagLevelCodec* codec = findLevelCodec(row.target_level_type);
        snprintf(e.level_type_name, sizeof e.level_type_name, "%s",
                 codec ? codec->name : source.level_type_name);
        snprintf(e.level_unit, sizeof e.level_unit, "%s", codec ? codec->unit : source.level_unit);
        e.integer = 1;
        snprintf(e.unit, sizeof e.unit, "%s", source.unit);
        e.time_count = source.time_count;
        e.base_year = source.base_year;
        e.base_month = source.base_month;
        e.base_day = source.base_day;
        e.base_hour = source.base_hour;
        e.base_minute = source.base_minute;
        e.time_interval = source.time_interval;
        const bool new_levels = row.target_level_type != source.level_type;
        for (const tagUniversalModelTemporalData& t : source.times) {
            tagUniversalModelTemporalData d;
            d.year = t.year;
            d.month = t.month;
            d.day = t.day;
            d.hour = t.hour;
            d.minute = t.minute;
            d.second = t.second;
            if (new_levels) {
                d.levels.assign(row.target_levels, row.target_levels + row.target_level_count);
            } else {
                d.levels = t.levels;
            }
            // Grids beyond the new level count are dropped; missing ones copy the first grid.
            for (size_t k = 0; k < d.levels.size() && !t.grids.empty(); ++k) {
                const micaps_data4& from = k < t.grids.size() ? t.grids[k] : t.grids[0];
                d.grids.push_back(placeholder_grid(from, d.levels[k], e.level_type));
            }
            d.level_count = int(d.levels.size());
            e.times.push_back(d);
        }
        elements.push_back(e);
    }
}
