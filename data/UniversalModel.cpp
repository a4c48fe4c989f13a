/*
 * Holds gridded fields as a tree of elements, times and levels, and finds them again by position,
 * by date or by one packed integer. AddGridField grows the tree grid by grid and keeps times in
 * chronological order. FindCommonIndexBitCounts measures the tree and sets the bit widths that
 * MakeCommonIndex and InterpretCommonIndex share, so it belongs after loading and before indices
 * are made. Searches by position or date go through the two find_time overloads, and the stepping
 * methods build on them. Inserting a time or level shifts later positions, so an index made
 * earlier may then name another grid.
 */
#include "data/UniversalModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/umTime.h"
#include "util/mBoundedText.h"
#include "util/mReaderMessage.h"

namespace {

const int kMasks[16] = {1,   3,    7,    15,   31,   63,    127,   255,
                        511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};

// The smallest width k (1 to 16) whose mask 2^k - 1 holds value; 0 when none does.
int width_for(long long value) {
    // Zero still takes one bit, as the first mask already holds it. 200 gives 8, since 127 is too
    // small and 255 is enough, while 65536 gives 0.
    for (int k = 1; k <= 16; ++k)
        if (kMasks[k - 1] >= value) return k;
    return 0;
}

// Widths of 31 and more are capped at the 31 bits a non-negative int can hold, which also avoids
// an undefined shift by 32. A width of 7 gives 127, and a width of zero or less gives an empty
// mask that drops the field.
unsigned mask_of(int bits) { return bits <= 0 ? 0u : bits >= 31 ? 0x7fffffffu : (1u << bits) - 1u; }

bool same_time(const tagUniversalModelTemporalData& t, int year, int month, int day, int hour,
               int minute, int second) {
    return t.year == year && t.month == month && t.day == day && t.hour == hour &&
           t.minute == minute && t.second == second;
}

int compare_time(const tagUniversalModelTemporalData& t, int year, int month, int day, int hour,
                 int minute, int second) {
    return timecmp(t.year, t.month, t.day, t.hour, t.minute, t.second, year, month, day, hour,
                   minute, second);
}

// Judged from the first two levels alone, so it relies on a sorted list. A list with fewer than
// two levels counts as ascending.
bool descending(const tagUniversalModelTemporalData& t) {
    return t.levels.size() > 1 && t.levels[1] < t.levels[0];
}

// A linear search, so it works for ascending and descending lists alike. Returns -1 when the level
// is absent.
int level_position(const tagUniversalModelTemporalData& t, int level) {
    auto at = std::find(t.levels.begin(), t.levels.end(), level);
    return at == t.levels.end() ? -1 : int(at - t.levels.begin());
}

// Starts a time with one level and one grid. From here on grids[k] belongs to levels[k], and
// level_count must follow the length of the list.
tagUniversalModelTemporalData make_time(int level, int year, int month, int day, int hour,
                                        int minute, int second, const micaps_data4& grid) {
    tagUniversalModelTemporalData t;
    t.level_count = 1;
    t.levels.push_back(level);
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.grids.push_back(grid);
    return t;
}

}  // namespace

void UniversalModel::AddGridField(int id, const char* name, const char* long_name, int level,
                                  int level_type, const char* level_type_name,
                                  const char* level_unit, int integer, const char* unit, int year,
                                  int month, int day, int hour, int minute, int second,
                                  const micaps_data4& grid) {
    tagUniversalModelElement* element = nullptr;
    // An element is identified by id, level type and name together, and a null name is matched as
    // an empty one.
    for (tagUniversalModelElement& e : elements)
        if (e.id == id && e.level_type == level_type && strcmp(e.name, name ? name : "") == 0)
            element = &e;
    if (!element) {
        tagUniversalModelElement e;
        e.id = id;
        mCopyText(e.name, sizeof e.name, name);
        mCopyText(e.long_name, sizeof e.long_name, long_name);
        e.level_type = level_type;
        mCopyText(e.level_type_name, sizeof e.level_type_name, level_type_name);
        mCopyText(e.level_unit, sizeof e.level_unit, level_unit);
        e.integer = integer;
        mCopyText(e.unit, sizeof e.unit, unit);
        // The first time also serves as the base time. One time gives no spacing yet, so the
        // interval is left alone.
        e.time_count = 1;
        e.base_year = year;
        e.base_month = month;
        e.base_day = day;
        e.base_hour = hour;
        e.base_minute = minute;
        e.times.push_back(make_time(level, year, month, day, hour, minute, second, grid));
        elements.push_back(e);
        return;
    }
    for (tagUniversalModelTemporalData& t : element->times) {
        if (!same_time(t, year, month, day, hour, minute, second)) continue;
        // The grid stored first wins: a second one for the same time and level is reported and
        // dropped.
        if (level_position(t, level) >= 0) {
            reader_message("Warning, in UniversalModel::AddGridField(), duplicate data\n");
            return;
        }
        // Finds the place that keeps ascending levels ascending. Adding 700 to 500, 850, 1000
        // gives position 1.
        size_t at = std::upper_bound(t.levels.begin(), t.levels.end(), level) - t.levels.begin();
        t.levels.insert(t.levels.begin() + at, level);
        // The grid goes in at the same position as its level, otherwise every later level would be
        // paired with the wrong grid.
        t.grids.insert(at, grid);
        t.level_count = int(t.levels.size());
        // The dimension is only ever raised, so an element that already has several times stays at
        // 4.
        element->dimension = std::max(element->dimension, 3);
        return;
    }
    // A new time.
    element->time_count++;
    element->dimension = std::max(element->dimension, 4);
    size_t place = 0;
    // Stops at the first later time. An equal time cannot turn up here, because the loop above has
    // already returned for it.
    while (place < element->times.size() &&
           compare_time(element->times[place], year, month, day, hour, minute, second) <= 0)
        ++place;
    bool candidate = false;
    int interval = 0;
    // The new time precedes all others, so it becomes the base. The gap to the old first time has
    // to be taken before the insertion, while times[0] is still that old entry.
    if (place == 0) {
        const tagUniversalModelTemporalData& first = element->times[0];
        element->base_year = year;
        element->base_month = month;
        element->base_day = day;
        element->base_hour = hour;
        element->base_minute = minute;
        timediff(first.year, first.month, first.day, first.hour, first.minute, first.second, year,
                 month, day, hour, minute, second, 2, &interval);
        candidate = true;
    }
    // Has to be settled before the insertion, which changes the size it is compared with.
    bool appended = place == element->times.size();
    tagUniversalModelTemporalData t =
        make_time(level, year, month, day, hour, minute, second, grid);
    if (appended) element->times.push_back(t);
    else element->times.insert(place, t);
    if (appended) {
        int minutes = 0;
        timediff(year, month, day, hour, minute, second, element->base_year, element->base_month,
                 element->base_day, element->base_hour, element->base_minute, 0, 2, &minutes);
        // The average spacing since the base time. With times at 0 and 6 hours, adding 12 hours
        // gives 720 / 2 = 360 minutes. The count was raised above and is at least 2, so the
        // divisor is not zero.
        interval = minutes / (element->time_count - 1);
        candidate = true;
    }
    if (candidate) {
        // An interval of 0 means none is known yet and raises no warning. Otherwise a differing
        // value is reported and still replaces the old one: after 0 and 6 hours, adding 18 gives
        // 1080 / 2 = 540 against 360.
        if (element->time_interval != 0 && element->time_interval != interval)
            reader_message("Warning, in UniversalModel::AddGridField(), inconsistent time range\n");
        element->time_interval = interval;
    }
}

// Takes the largest number of times and levels over all elements, since one layout has to serve
// them all. Returns 0 when every grid can have its own index and 1 when it cannot.
int UniversalModel::FindCommonIndexBitCounts() {
    long long count = (long long)elements.size(), times = 0, levels = 0, largest_id = 0,
              largest_type = 0;
    for (const tagUniversalModelElement& e : elements) {
        times = std::max<long long>(times, (long long)e.times.size());
        largest_id = std::max<long long>(largest_id, e.id);
        largest_type = std::max<long long>(largest_type, e.level_type);
        for (const tagUniversalModelTemporalData& t : e.times)
            levels = std::max<long long>(levels, (long long)t.levels.size());
    }
    // Element ids and level types are masked into their fields: the fixed layout is only
    // taken when the largest of them fits too, not just the count.
    if (count < 512 && times < 128 && levels < 128 && largest_id < 512 && largest_type < 256) {
        // The four widths add up to 31 bits, which leaves the sign bit clear.
        variable_layout = 0;
        element_bits = 9;
        level_type_bits = 8;
        time_bits = 7;
        level_bits = 7;
        return 0;
    }
    variable_layout = 1;
    level_bits = width_for(levels);
    time_bits = width_for(times);
    // Level types keep at least the 8 bits they have in the fixed layout.
    level_type_bits = std::max(8, width_for(largest_type));
    int least = width_for(std::max(count, largest_id));
    // Elements get whatever the other three fields leave of 31 bits. With 200 levels, 10 times,
    // level type 100 and a largest id of 14, the widths are 8, 4 and 8, so 11 bits remain where 4
    // are needed.
    int rest = 31 - level_type_bits - level_bits - time_bits;
    bool fits = level_bits && time_bits && least && level_type_bits && least <= rest;
    // Without a fit the layout stays well defined, but some grids share an index.
    element_bits = rest > 0 ? rest : 0;
    if (!level_bits) level_bits = 16;
    if (!time_bits) time_bits = 16;
    if (fits) return 0;
    reader_message(
        "UniversalModel::FindCommonIndexBitCounts(): the common index cannot tell every grid "
        "apart\n");
    return 1;
}

// Packs the four values with the id in the highest bits and the level in the lowest. A value wider
// than its field is cut by the mask, so the result is unique only while the tree fits the current
// layout.
int UniversalModel::MakeCommonIndex(int id, int level_type, int time_index, int level_index) const {
    // For id 11, level type 100, time 2 and level 5 this gives 11 * 4194304 + 100 * 16384 + 2 *
    // 128 + 5 = 47776005.
    if (!variable_layout)
        return int(((unsigned(id) & 511u) << 22) | ((unsigned(level_type) & 255u) << 14) |
                   ((unsigned(time_index) & 127u) << 7) | (unsigned(level_index) & 127u));
    unsigned index = unsigned(level_index) & mask_of(level_bits);
    int shift = level_bits;
    index |= (unsigned(time_index) & mask_of(time_bits)) << shift;
    shift += time_bits;
    index |= (unsigned(level_type) & mask_of(level_type_bits)) << shift;
    shift += level_type_bits;
    // The id is left out when the lower fields already fill the 31 bits. InterpretCommonIndex then
    // reports id 0 for such an index.
    if (shift < 31) index |= (unsigned(id) & mask_of(element_bits)) << shift;
    return int(index & 0x7fffffffu);
}

// Undoes MakeCommonIndex and must mirror its field order and widths. It only splits bits: whether
// such a grid exists is left to find_time. An index decodes correctly only under the layout it was
// made with.
void UniversalModel::InterpretCommonIndex(int index, int& id, int& level_type, int& time_index,
                                          int& level_index) const {
    unsigned u = unsigned(index);
    if (!variable_layout) {
        id = int((u >> 22) & 511u);
        level_type = int((u >> 14) & 255u);
        time_index = int((u >> 7) & 127u);
        level_index = int(u & 127u);
        return;
    }
    level_index = int(u & mask_of(level_bits));
    int shift = level_bits;
    time_index = int((u >> shift) & mask_of(time_bits));
    shift += time_bits;
    level_type = int((u >> shift) & mask_of(level_type_bits));
    shift += level_type_bits;
    id = shift < 31 ? int((u >> shift) & mask_of(element_bits)) : 0;
}

// Adds the date and level by looking the grid up. If there is no such grid, these all stay 0,
// while id and level type still hold the decoded values.
void UniversalModel::InterpretCommonIndex(int index, int& id, int& level_type, int& year,
                                          int& month, int& day, int& hour, int& minute, int& second,
                                          int& level) const {
    int time_index, level_index;
    InterpretCommonIndex(index, id, level_type, time_index, level_index);
    year = month = day = hour = minute = second = level = 0;
    const tagUniversalModelTemporalData* t = find_time(id, level_type, time_index, level_index);
    if (!t) return;
    year = t->year;
    month = t->month;
    day = t->day;
    hour = t->hour;
    minute = t->minute;
    second = t->second;
    level = t->levels[size_t(level_index)];
}

// Only the id and level type decoded from the index matter here. Its time and level may be out of
// range without affecting the result.
tagUniversalModelElement* UniversalModel::FindModelElement(int index) {
    int id, level_type, t, k;
    InterpretCommonIndex(index, id, level_type, t, k);
    return FindModelElement(id, level_type);
}

// Returns the first element in the list with this id and level type, without looking at the name,
// or null.
tagUniversalModelElement* UniversalModel::FindModelElement(int id, int level_type) {
    for (tagUniversalModelElement& e : elements)
        if (e.id == id && e.level_type == level_type) return &e;
    return nullptr;
}

const tagUniversalModelElement* UniversalModel::FindModelElement(int id, int level_type) const {
    for (const tagUniversalModelElement& e : elements)
        if (e.id == id && e.level_type == level_type) return &e;
    return nullptr;
}

// The common range check for positions. A non-null result guarantees that both levels[level_index]
// and grids[level_index] exist, which callers rely on when they index without checking again.
const tagUniversalModelTemporalData* UniversalModel::find_time(int id, int level_type,
                                                               int time_index,
                                                               int level_index) const {
    const tagUniversalModelElement* e = FindModelElement(id, level_type);
    if (!e || time_index < 0 || size_t(time_index) >= e->times.size()) return nullptr;
    const tagUniversalModelTemporalData& t = e->times[size_t(time_index)];
    if (level_index < 0 || size_t(level_index) >= t.levels.size() ||
        size_t(level_index) >= t.grids.size())
        return nullptr;
    return &t;
}

// Needs an exact match down to the second and does not look for the nearest time. Returns null
// when the element or the time is absent.
const tagUniversalModelTemporalData* UniversalModel::find_time(int id, int level_type, int year,
                                                               int month, int day, int hour,
                                                               int minute, int second) const {
    const tagUniversalModelElement* e = FindModelElement(id, level_type);
    if (!e) return nullptr;
    for (const tagUniversalModelTemporalData& t : e->times)
        if (same_time(t, year, month, day, hour, minute, second)) return &t;
    return nullptr;
}

micaps_data4* UniversalModel::FindGridField(int index) {
    int id, level_type, t, k;
    InterpretCommonIndex(index, id, level_type, t, k);
    return FindGridField(id, level_type, t, k);
}

// The pointer refers to the grid inside the model, not to a copy. The cast restores write access,
// because the const find_time is shared with the const methods.
micaps_data4* UniversalModel::FindGridField(int id, int level_type, int time_index,
                                            int level_index) {
    const tagUniversalModelTemporalData* t = find_time(id, level_type, time_index, level_index);
    return t ? const_cast<micaps_data4*>(&t->grids[size_t(level_index)]) : nullptr;
}

// Here level is the level's value, such as 500, whereas the overload above takes its position in
// the list.
micaps_data4* UniversalModel::FindGridField(int id, int level_type, int year, int month, int day,
                                            int hour, int minute, int second, int level) {
    const tagUniversalModelTemporalData* t =
        find_time(id, level_type, year, month, day, hour, minute, second);
    if (!t) return nullptr;
    int k = level_position(*t, level);
    return k < 0 || size_t(k) >= t->grids.size() ? nullptr
                                                 : const_cast<micaps_data4*>(&t->grids[size_t(k)]);
}

// Returns common indices for those of three fixed fields that are present at the first time,
// skipping the rest, so the result may be empty. They are made with the current layout and should
// be decoded before it changes.
std::vector<int> UniversalModel::FindElementsOfInterested() const {
    struct Default {
        int id, level_type, level;
    } defaults[3] = {{1, 100, 500}, {11, 100, 500}, {14, 100, 850}};
    std::vector<int> found;
    for (const Default& d : defaults) {
        const tagUniversalModelElement* e = FindModelElement(d.id, d.level_type);
        if (!e || e->times.empty()) continue;
        int k = level_position(e->times[0], d.level);
        if (k >= 0) found.push_back(MakeCommonIndex(d.id, d.level_type, 0, k));
    }
    return found;
}

// Keeps elements on level type 100 that have more than one level at every time.
void UniversalModel::RemoveSurfaceElements() {
    // Runs from the back, so that erasing an element does not move those still to be visited.
    for (size_t i = elements.size(); i-- > 0;) {
        const tagUniversalModelElement& e = elements[i];
        bool keep = e.level_type == 100 && e.dimension != 2;
        // The dimension alone is not enough: AddGridField also raises it to 4 for a single level
        // with several times. One time with just one level is enough to drop the element.
        for (const tagUniversalModelTemporalData& t : e.times)
            if (t.level_count == 1) keep = false;
        if (!keep) elements.erase(i);
    }
}

void UniversalModel::clear() {
    for (tagUniversalModelElement& e : elements)
        for (tagUniversalModelTemporalData& t : e.times)
            for (micaps_data4& g : t.grids) g.set_gridPtr(nullptr);
    elements.clear();
}

// Steps n places through the time list, where a negative n goes back. Returns -1 when the starting
// grid does not exist or the step leaves the list.
int UniversalModel::FindTimeIndexAtRelativePosition(int id, int level_type, int time_index,
                                                    int level_index, int n) const {
    const tagUniversalModelElement* e = FindModelElement(id, level_type);
    if (!e || !find_time(id, level_type, time_index, level_index)) return -1;
    long target = long(time_index) + n;
    if (target < 0 || size_t(target) >= e->times.size()) return -1;
    const tagUniversalModelTemporalData& t = e->times[size_t(target)];
    // Times may hold different numbers of levels, so the position must also exist at the target
    // time. Only the position is checked, not whether it stands for the same level value.
    return size_t(level_index) < t.levels.size() ? int(target) : -1;
}

int UniversalModel::FindPreviousTimeIndex(int id, int level_type, int time_index,
                                          int level_index) const {
    return FindTimeIndexAtRelativePosition(id, level_type, time_index, level_index, -1);
}

int UniversalModel::FindNextTimeIndex(int id, int level_type, int time_index,
                                      int level_index) const {
    return FindTimeIndexAtRelativePosition(id, level_type, time_index, level_index, 1);
}

// Searches by clock time instead of list position, so it also works with uneven spacing. From
// 12:00 with 6 hours it finds only an entry at 18:00 and returns -1 if there is none.
int UniversalModel::FindTimeIndexAtRelativeInterval(int id, int level_type, int time_index,
                                                    int level_index, int hours) const {
    const tagUniversalModelElement* e = FindModelElement(id, level_type);
    const tagUniversalModelTemporalData* from = find_time(id, level_type, time_index, level_index);
    if (!e || !from) return -1;
    int y = from->year, mo = from->month, d = from->day, h = from->hour, mi = from->minute,
        s = from->second;
    unsigned amount = unsigned(hours < 0 ? -(long)hours : hours);
    // A negative span is made positive and subtracted instead, because the amount is passed
    // unsigned. A nonzero result from either helper ends the search with -1.
    if ((hours < 0 ? timesub(&y, &mo, &d, &h, &mi, &s, amount, 3)
                   : timeadd(&y, &mo, &d, &h, &mi, &s, amount, 3)) != 0)
        return -1;
    for (size_t i = 0; i < e->times.size(); ++i) {
        const tagUniversalModelTemporalData& t = e->times[i];
        // Seconds are not compared, so the first entry within the right minute is taken.
        if (t.year == y && t.month == mo && t.day == d && t.hour == h && t.minute == mi)
            return size_t(level_index) < t.levels.size() ? int(i) : -1;
    }
    return -1;
}

// A positive n moves towards larger level values whichever way the list is sorted, and the result
// is again a position in the list.
int UniversalModel::FindLevelIndexAtRelativePosition(int id, int level_type, int time_index,
                                                     int level_index, int n) const {
    const tagUniversalModelTemporalData* t = find_time(id, level_type, time_index, level_index);
    if (!t) return -1;
    // For levels 1000, 850, 500, position 1 and n = 1 the target is 0, the level 1000. With 500,
    // 850, 1000 it is 2, which is the same level.
    long target = descending(*t) ? long(level_index) - n : long(level_index) + n;
    return target >= 0 && size_t(target) < t->levels.size() ? int(target) : -1;
}

int UniversalModel::FindPreviousLevelIndex(int id, int level_type, int time_index,
                                           int level_index) const {
    return FindLevelIndexAtRelativePosition(id, level_type, time_index, level_index, -1);
}

int UniversalModel::FindNextLevelIndex(int id, int level_type, int time_index,
                                       int level_index) const {
    return FindLevelIndexAtRelativePosition(id, level_type, time_index, level_index, 1);
}

// Takes and returns level values, not positions. The result is -1 when the time or level is
// unknown, or when the step goes past either end of the list.
int UniversalModel::FindLevelAtRelativePosition(int id, int level_type, int year, int month,
                                                int day, int hour, int minute, int second,
                                                int level, int n) const {
    const tagUniversalModelTemporalData* t =
        find_time(id, level_type, year, month, day, hour, minute, second);
    if (!t) return -1;
    int k = level_position(*t, level);
    if (k < 0) return -1;
    long target = long(k) + n;
    return target >= 0 && size_t(target) < t->levels.size() ? t->levels[size_t(target)] : -1;
}

int UniversalModel::FindPreviousLevel(int id, int level_type, int year, int month, int day,
                                      int hour, int minute, int second, int level) const {
    return FindLevelAtRelativePosition(id, level_type, year, month, day, hour, minute, second,
                                       level, -1);
}

int UniversalModel::FindNextLevel(int id, int level_type, int year, int month, int day, int hour,
                                  int minute, int second, int level) const {
    return FindLevelAtRelativePosition(id, level_type, year, month, day, hour, minute, second,
                                       level, 1);
}

// Settles at once, so an iterator over a model without grids starts in the end state.
UniversalModel::const_iterator::const_iterator(const UniversalModel& model)
    : model_(&model), end_(false) {
    settle();
}

// Moves forward to the first grid at or after the current indices.
void UniversalModel::const_iterator::settle() {
    // Levels run fastest, then times, then elements. When one list is used up, the next index
    // outward advances and the inner ones restart at 0, so elements without times and times
    // without grids are passed over.
    while (size_t(element_) < model_->elements.size()) {
        const tagUniversalModelElement& e = model_->elements[size_t(element_)];
        if (size_t(time_) < e.times.size()) {
            const tagUniversalModelTemporalData& t = e.times[size_t(time_)];
            if (size_t(level_) < t.grids.size()) {
                grid_ = &t.grids[size_t(level_)];
                return;
            }
            ++time_;
            level_ = 0;
            continue;
        }
        ++element_;
        time_ = level_ = 0;
    }
    // The end is marked by a flag and a null grid, so there is nothing to read from the iterator
    // once the last grid has been passed.
    end_ = true;
    grid_ = nullptr;
}

// Only the level is raised here, and settle() carries any overflow into time and element.
// Advancing an iterator that is already at the end changes nothing.
UniversalModel::const_iterator& UniversalModel::const_iterator::operator++() {
    if (end_) return *this;
    ++level_;
    settle();
    return *this;
}

UniversalModel::const_iterator UniversalModel::const_iterator::operator++(int) {
    const_iterator before = *this;
    ++*this;
    return before;
}

bool UniversalModel::const_iterator::operator==(const const_iterator& other) const {
    // Two finished iterators are equal whatever their indices, and a finished one never equals one
    // still running. The models are not compared, so both sides should come from the same one.
    if (end_ || other.end_) return end_ == other.end_;
    return element_ == other.element_ && time_ == other.time_ && level_ == other.level_;
}
