// Names of GRIB edition 1 parameters: user table (GRIBTAB), then built-in.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "data/wgrib/wgrib.h"
#include "data/wgrib/wgrib_param_tables.h"

namespace {

struct UserRow {
    int code;
    std::string name;
    std::string comment;
};

// One selector covers all rows: a later "-1:" line replaces the earlier one for rows already read
// too.
struct UserTable {
    int centre = -1;  // -1: applies to every centre
    int table = -1;   // -1: applies to every table version
    std::vector<UserRow> rows;
};

// "-1:centre:subcentre:table" selects where the rows apply; each further line
// is "code:NAME:comment".
UserTable load_user_table() {
    UserTable user;
    const char* path = getenv("GRIBTAB");
    // The lower-case variable is tried when the first is unset or empty. With neither, the table
    // stays empty and lookup falls through to the built-in ones.
    if (!path || !*path) path = getenv("gribtab");
    if (!path || !*path) return user;
    FILE* f = fopen(path, "r");
    if (!f) {
        // libwgrib is a library of its own: its messages go straight to standard error.
        fprintf(stderr, "k5toa(): could not open the parameter table %s\n", path);
        return user;
    }
    char line[512];
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = '\0';
        char* first = strchr(line, ':');
        if (!first) continue;
        int code = atoi(line);
        if (code == -1) {
            int centre = -1, sub = -1, table = -1;
            // The subcentre is parsed only to reach the table number. A selector without three
            // numbers leaves the current selection as it was.
            if (sscanf(first + 1, "%d:%d:%d", &centre, &sub, &table) == 3) {
                user.centre = centre;
                user.table = table;
            }
            continue;
        }
        // A parameter code is a single octet in the message, so other values could never match.
        if (code < 0 || code > 255) continue;
        char* second = strchr(first + 1, ':');
        UserRow row;
        row.code = code;
        row.name = second ? std::string(first + 1, second) : std::string(first + 1);
        row.comment = second ? std::string(second + 1) : std::string();
        // These limits keep names and comments within name_text and comment_text, terminator
        // included.
        if (row.name.size() > 31) row.name.resize(31);
        if (row.comment.size() > 200) row.comment.resize(200);
        user.rows.push_back(row);
    }
    fclose(f);
    return user;
}

// The file is read on the first lookup only, and call_once makes concurrent callers wait for it.
// Changing GRIBTAB afterwards has no effect.
const UserTable& user_table() {
    static std::once_flag once;
    static UserTable table;
    std::call_once(once, [] { table = load_user_table(); });
    return table;
}

const wgrib_param* find(const wgrib_param* rows, int count, int code) {
    for (int i = 0; i < count; ++i)
        if (rows[i].code == code) return &rows[i];
    return nullptr;
}

// The row of the message's parameter; null when no table knows it.
bool lookup(const unsigned char* pds, std::string& name, std::string& comment) {
    // GRIB1 numbers octets from 1, so these are octets 4, 5 and 9 of the section: table version,
    // centre and parameter.
    int version = pds[3];
    int centre = pds[4];
    int code = pds[8];
    const UserTable& user = user_table();
    if ((user.centre == -1 || user.centre == centre) &&
        (user.table == -1 || user.table == version)) {
        // User rows come before the built-in tables, and the first row with the code wins over
        // later duplicates.
        for (const UserRow& row : user.rows) {
            if (row.code == code) {
                name = row.name;
                comment = row.comment;
                return true;
            }
        }
    }
    // Version 128 uses the ECMWF table alone, and versions up to 3 use the NCEP table for every
    // code. For other versions only codes below 128 are looked up: with version 130, code 11 is
    // searched for but code 200 stays unknown.
    const wgrib_param* row = nullptr;
    if (version == 128) row = find(wgrib_ecmwf128_table, wgrib_ecmwf128_table_size, code);
    else if (version <= 3) row = find(wgrib_ncep_table, wgrib_ncep_table_size, code);
    else if (code < 128)  // the WMO part of the table is shared by every centre
        row = find(wgrib_ncep_table, wgrib_ncep_table_size, code);
    if (!row) return false;
    name = row->name;
    comment = row->comment;
    return true;
}

// Each thread has its own buffers, and name and comment are kept apart, so fetching one does not
// overwrite the other.
thread_local char name_text[40];
thread_local char comment_text[240];

}  // namespace

// Without a match the code itself becomes the name, such as "var200"; a null pds gives "var0".
char* k5toa(unsigned char* pds) {
    std::string name, comment;
    if (pds && lookup(pds, name, comment))
        snprintf(name_text, sizeof name_text, "%s", name.c_str());
    else snprintf(name_text, sizeof name_text, "var%d", pds ? pds[8] : 0);
    return name_text;
}

char* k5_comments(unsigned char* pds) {
    std::string name, comment;
    if (pds && lookup(pds, name, comment))
        snprintf(comment_text, sizeof comment_text, "%s", comment.c_str());
    else snprintf(comment_text, sizeof comment_text, "undefined");
    return comment_text;
}
