/*
 * Derives a forecast's path purely from the data file's path: date and hour from the file name,
 * level and data root from the folders above it. The hour fixes the lead, the lead fixes the model
 * run, and both go into the file name. Nothing is looked up on disk, so a returned path need not
 * exist.
 */
#include "analysis/find_model_filename.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/mTime.h"

namespace {

const char* const kModelFolders[] = {"t639", "newecmwf", "japan", "NCEP_GFS", "wrf"};
const char* const kElementFolders[] = {"pressure", "height", "temper"};
const size_t kMaxPath = 4095;

int twoDigits(const std::string& name, size_t from) {
    // -1 stands for a name that is too short or has a non-digit there; the range tests of the
    // caller then refuse it.
    if (name.size() < from + 2) return -1;
    const char a = name[from], b = name[from + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace

char* find_model_filename(const char* path, int background, int kind) {
    if (!path || background < 1 || background > 5 || kind < 0 || kind > 2) return nullptr;
    const std::string p(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return nullptr;
    const std::string name = p.substr(slash + 1), dir = p.substr(0, slash);
    const int yy = twoDigits(name, 0), month = twoDigits(name, 2), day = twoDigits(name, 4),
              hour = twoDigits(name, 6);
    if (yy < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23)
        return nullptr;
    // Level directory: the folder holding the data file ("500" of .../500/13010108.000).
    std::string level;
    if (kind != 0) {
        const size_t up = dir.rfind('/');
        level = up == std::string::npos ? dir : dir.substr(up + 1);
        if (level.empty()) return nullptr;
    }
    // Data root: the nearest enclosing folder named exactly "data".
    std::string root;
    // Goes up one folder at a time: for /x/data/height/500 it tries 500, height and data, and the
    // root becomes /x/data. The whole name is compared, so a folder such as data2 does not match.
    for (size_t end = dir.size(); end != std::string::npos && end > 0;) {
        const size_t start = dir.rfind('/', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        if (dir.compare(from, end - from, "data") == 0) {
            root = dir.substr(0, end);
            break;
        }
        if (start == std::string::npos) break;
        end = start;
    }
    if (root.empty()) return nullptr;

    int lead;
    switch (hour) {
        case 2:
        case 14: lead = 18; break;
        case 5:
        case 17: lead = 9; break;
        case 8:
        case 20: lead = background == 2 ? 24 : 12; break;
        case 11: lead = 15; break;
        default: lead = 12; break;
    }
    int year = 2000 + yy, runMonth = month, runDay = day, h = hour - lead, r;
    // Above 7 the run belongs to the data file's own day: hour 20 with lead 12 leaves 8. Otherwise
    // it belongs to the day before: hour 8 with lead 12 leaves -4, which is hour 20 of the
    // previous day.
    if (h > 7) {
        r = h;
    } else {
        r = h < 0 ? h + 24 : h;
        int hh = 0, mi = 0, se = 0;
        // Calendar subtraction, since the previous day may lie in another month or year.
        if (mTimeSub(&year, &runMonth, &runDay, &hh, &mi, &se, 1, MTIME_DAY) != 0) return nullptr;
    }
    const int runHour = r >= 8 && r <= 19 ? 8 : 20;
    char stamp[32];
    // For a file named 13010108.000 and background 1 the lead is 12 and the run is 20 hours on the
    // day before, giving 12123120.012.
    snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d.%03d", year % 100, runMonth, runDay, runHour,
             lead);
    std::string result =
        root + "/" + kModelFolders[background - 1] + "/" + kElementFolders[kind] + "/";
    if (kind != 0) result += level + "/";
    result += stamp;
    if (result.size() > kMaxPath) return nullptr;
    char* out = static_cast<char*>(malloc(result.size() + 1));
    if (out) memcpy(out, result.c_str(), result.size() + 1);
    return out;
}
