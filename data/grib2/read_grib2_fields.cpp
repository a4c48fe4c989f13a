/*
 * Walks a GRIB edition 2 file once and hands its readable fields, one at a time, to a callback.
 * read_grib2_common is called in mode 0 to set up its state, then in mode 1 until it reports the
 * end or a failure. The same grid and text buffers serve all fields, so the callback must copy
 * whatever it wants to keep. Elements outside the name table get ids and names from a list that
 * lives for this one call.
 */
#include "data/grib2/read_grib2_fields.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "data/grib2/grib2_ext_name.h"
#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_time.h"
#include "data/grib2/read_grib2_common.h"
#include "data/umTime.h"
#include "util/mReaderMessage.h"

using namespace grib2;

namespace {

const int FIRST_UNLISTED_ID = 46;
const size_t NAME_WIDTH = 31;  // element names of the model

// Unlisted elements of one file: ids in order of first appearance, and names that stay
// distinct in their first 31 characters.
class UnlistedElements {
  public:
    // The full name is the key, so a repeated element gets its first id and shown name again. A
    // new name is cut to 31 characters and, while that is taken, its tail gives way to ~1, ~2 and
    // so on: a second long name with the same first 31 characters becomes its first 29 plus "~1".
    int find_or_add(const std::string& full_name, std::string* name) {
        auto found = ids.find(full_name);
        if (found != ids.end()) {
            *name = names[size_t(found->second - FIRST_UNLISTED_ID)];
            return found->second;
        }
        std::string shown = full_name.substr(0, NAME_WIDTH);
        for (int k = 1; taken(shown); k++) {
            std::string suffix = "~" + std::to_string(k);
            shown = full_name.substr(0, NAME_WIDTH - suffix.size()) + suffix;
        }
        // Taken before the push, so that names[id - 46] is this element; the third one gets 48.
        int id = FIRST_UNLISTED_ID + int(names.size());
        ids[full_name] = id;
        names.push_back(shown);
        *name = shown;
        return id;
    }

  private:
    bool taken(const std::string& shown) const {
        for (const std::string& n : names)
            if (n == shown) return true;
        return false;
    }
    std::map<std::string, int> ids;
    std::vector<std::string> names;
};

}  // namespace

int read_grib2_fields(const char* path, bool index_only,
                      const std::function<void(const Grib2ModelField&)>& add, std::string* title) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        reader_message("read_grib2: could not open file: %s\n", path);
        return 1;
    }
    micaps_data4 grid;
    unsigned char* message = nullptr;
    unsigned char* sec[9] = {};
    int element = -1;
    int result = read_grib2_common(0, file, &message, sec, &element, grid, index_only);
    if (result != 0) {
        fclose(file);
        return result;
    }
    UnlistedElements unlisted;
    int added = 0, last_minute = 0, last_result = 0;
    for (;;) {
        result = read_grib2_common(1, file, &message, sec, &element, grid, index_only);
        // The result is remembered so that a file holding nothing but such fields returns 1 and
        // not 4.
        if (result == 1) {  // a grid this reader cannot place: skip the field
            last_result = 1;
            continue;
        }
        // A parse failure also ends the walk, yet the call still returns 0 if fields were added
        // before it.
        if (result != 0) break;
        int year, month, day, hour, minute, second;
        reftime(sec, &year, &month, &day, &hour, &minute, &second);
        if (grid.forecast_hour != 0)
            timeadd(&year, &month, &day, &hour, &minute, &second, unsigned(grid.forecast_hour), 3);
        last_minute = minute;
        char type_name[128], unit[32];
        level_names(grid.level_type, type_name, unit);
        Grib2ModelField field = {};
        // Declared outside the branch below because field.name may point into it until add
        // returns.
        std::string name;
        if (element >= 0) {
            field.element_id = GB2NcepImportTable[element].id;
            field.name = GB2NcepImportTable[element].name;
            field.long_name = GB2NcepImportTable[element].description;
        } else {
            f_ext_name(0, sec, nullptr, 0, inv_out, nullptr);
            field.element_id = unlisted.find_or_add(inv_out, &name);
            field.name = field.long_name = name.c_str();
        }
        field.level = grid.level;
        field.level_type = grid.level_type;
        field.level_type_name = type_name;
        field.level_unit = unit;
        field.year = year;
        field.month = month;
        field.day = day;
        field.hour = hour;
        field.minute = minute;
        field.grid = &grid;
        add(field);
        added++;
    }
    fclose(file);
    // Lack of memory is reported even when some fields have already been handed over.
    if (result == 2) return 2;
    if (added == 0) {
        reader_message("read_grib2: no GRIB edition 2 field could be read from %s\n", path);
        return result > 0 ? result : (last_result > 0 ? last_result : 4);
    }
    if (title) {
        *title = gbk_model_title(grid.year, grid.month, grid.day, grid.hour, last_minute,
                                 center_name(current_center()));
    }
    return 0;
}
