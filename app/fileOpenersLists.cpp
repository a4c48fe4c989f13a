// MICAPS type-10 lists: each entry names a directory and a file suffix; the newest file of
// each directory opens as a layer of its own.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "app/fileOpeners.h"
#include "app/layerKindRows.h"
#include "data/micaps_station_files.h"
#include "util/mFileSystem.h"
#include "util/mReaderMessage.h"

namespace {

constexpr size_t kLongestDirectory = 259;  // what the directory cursor holds

// Position of "Z:" (either case) in the text, or npos.
size_t drive_mark(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if ((text[i] == 'Z' || text[i] == 'z') && text[i + 1] == ':') return i;
    return std::string::npos;
}

// A folder named from nowhere ("surface/", "obs/sfc/"): neither "/" first nor a drive letter.
bool relative_folder(const std::string& text) {
    return !text.empty() && text[0] != '/' && text[0] != '\\' &&
           !(text.size() > 1 && text[1] == ':');
}

// The entry's directory: a "Z:" path lies under the data directory, with forward slashes; a
// relative folder lies beside the list.
std::string entry_directory(const char* listed, const char* list_path) {
    const std::string text = listed;
    const size_t mark = drive_mark(text);
    if (mark == std::string::npos && relative_folder(text)) {
        const char* slash = std::strrchr(list_path, '/');
        return slash ? std::string(list_path, size_t(slash - list_path) + 1) + text : text;
    }
    if (mark == std::string::npos) return text;
    std::string root = gAppPreferences.data_directory;
    if (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    std::string rest = text.substr(mark + 2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    return root + rest;
}

std::string entry_filter(const char* word) {
    if (std::strcmp(word, "NoSuffix") == 0) return "*";
    if (std::strpbrk(word, "*?")) return word;
    return std::string("*") + word;
}

// Names of digits compare as numbers ("9" before "10"), the others byte-wise after them.
bool name_before(const std::string& a, const std::string& b) {
    auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    const bool da = digits(a), db = digits(b);
    if (da && db && a.size() != b.size()) return a.size() < b.size();
    if (da != db) return da;
    return a < b;
}

// The last file of the cursor's listing in name order, with its directory; empty when none.
std::string last_file(mFileSystem& cursor, const std::string& directory) {
    std::vector<std::string> names;
    cursor.getFileList(names, SORT_BY_NAME, 0, false);
    std::string last;
    for (const std::string& name : names) {
        struct stat status;
        const std::string path = directory + name;
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (last.empty() || name_before(last, name)) last = name;
    }
    return last.empty() ? last : directory + last;
}

// True while a list is being opened: a list found through another list is not followed.
bool g_listing = false;

}  // namespace

// The list's newest files open as layers of their own; the list itself is taken, with no layer.
LoadedLayer load_list(const char* path) {
    if (g_listing)
        return refused("%s: a type-10 list found while opening a list is skipped.\n", path);
    tag_micaps_data10 list;
    if (read_datatype10(path, list) != 0) return LoadedLayer();
    g_listing = true;
    mFileSystem cursor;
    int opened = 0;
    for (const micapsData10Record& entry : list.entries) {
        const std::string directory = entry_directory(entry.directory, path);
        if (directory.size() > kLongestDirectory) {
            reader_message("%s: the directory %s is longer than %zu characters; entry skipped.\n",
                           path, directory.c_str(), kLongestDirectory);
            continue;
        }
        if (drive_mark(entry.directory) != std::string::npos)
            std::fprintf(stderr, "workingDir = %s\n", directory.c_str());
        struct stat folder;
        if (stat(directory.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            reader_message("%s: the folder %s does not exist; entry skipped.\n", path,
                           directory.c_str());
            continue;
        }
        cursor.setWorkingDir(directory.c_str());
        cursor.setFileFilter(entry_filter(entry.pattern).c_str());
        const std::string newest = last_file(cursor, directory);
        if (!newest.empty() && process_micaps_file(newest.c_str(), true)) ++opened;
    }
    g_listing = false;
    // A list that opened nothing is no success: the lines above said why for each entry.
    if (opened == 0) return refused("%s: no entry of the list gave a file that opened.\n", path);
    LoadedLayer taken;
    taken.accepted = true;
    return taken;
}

bool process_micaps_datatype10(const char* path, bool add) {
    return open_as_kind(10, path, add).ok;
}

bool process_micaps_datatype118(const char*, bool) { return false; }

LoadedLayer load_nothing(const char*) {
    LoadedLayer taken;
    taken.accepted = true;
    return taken;
}
