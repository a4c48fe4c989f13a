/*
 * Lists directories, filters and orders their entries, and steps from a path to its neighbours. A
 * listing goes through listInto: collect gathers the matching entries of each level in one vector,
 * sortEntries orders the merged result, and the names are appended to the caller's vector. The
 * first and last file are the two ends of such a listing. The neighbour look-ups read the
 * directories named by their path argument instead and do not use workingDir, though neighborFile
 * still applies fileFilter.
 */
#include "util/mFileSystem.h"

#include "util/mBoundedText.h"
#include "util/mFileHelpers.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Must equal the size of workingDir and fileFilter, and is also the size assumed for a caller's
// buffer in firstOrLast.
const size_t kPathSize = 260;

// A malloc'ed copy, at least 260 bytes so callers may reuse it as a path buffer.
char* newPathString(const std::string& s) {
    size_t size = std::max(kPathSize, s.size() + 1);
    char* p = static_cast<char*>(malloc(size));
    if (p) memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A name without leading digits yields 0 and so compares equal to "0"; "0500" and "500" both yield
// 500.
long leadingNumber(const std::string& name) { return strtol(name.c_str(), nullptr, 10); }

// numericNames matters only under SORT_BY_NAME: it puts "500" before "1000", which byte order
// would reverse. Equal numbers fall through to the byte-wise comparison.
void sortEntries(std::vector<mDirectoryEntry>& entries, int sort, bool numericNames) {
    if (sort == SORT_NONE) return;
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const mDirectoryEntry& a, const mDirectoryEntry& b) {
                         if (sort == SORT_BY_NAME) {
                             if (numericNames) {
                                 long na = leadingNumber(a.name), nb = leadingNumber(b.name);
                                 if (na != nb) return na < nb;
                             }
                             return a.name < b.name;
                         }
                         if (sort == SORT_BY_SIZE) {
                             if (a.status.st_size != b.status.st_size)
                                 return a.status.st_size < b.status.st_size;
                         } else if (a.status.st_mtime != b.status.st_mtime) {
                             return a.status.st_mtime < b.status.st_mtime;
                         }
                         return a.name < b.name;
                     });
}

// Splits at the last '/': directory with its separator, and the name.
bool splitPath(const std::string& path, std::string& dir, std::string& name) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    // "a/b/c.txt" becomes "a/b/" and "c.txt". Without a slash both outputs stay untouched, so the
    // caller must set them.
    dir = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
    return true;
}

// Entries of one directory (without "." and ".."), with their status.
bool readDirectory(const std::string& dir, std::vector<mDirectoryEntry>& out) {
    // An empty dir stands for the current directory, as neighborFile passes it for a bare name;
    // base then stays empty and the names are used as relative paths.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    std::string base = dir.empty() ? std::string() : (dir.back() == '/' ? dir : dir + "/");
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        mDirectoryEntry entry;
        entry.name = e->d_name;
        // stat follows links, so a link to a directory is treated as a directory by the callers.
        if (stat((base + entry.name).c_str(), &entry.status) != 0)
            continue;  // vanished or a dangling link
        out.push_back(entry);
    }
    closedir(d);
    return true;
}

// struct tm counts years from 1900 and months from 0, so year 2000, month 3 is stored as 100 and
// 2. The -1 in tm_isdst lets mktime work out whether daylight saving applies on that day.
time_t localMidnight(int year, int month, int day) {
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_isdst = -1;
    return mktime(&t);
}

void noNeighbour(int offset) {
    fprintf(stderr, "The neighbor %s to the given file does not exist, ",
            offset == 1 ? "next" : "previous");
    fprintf(stderr, "null string returned.\n");
}

}  // namespace

mFileSystem::mFileSystem() { init(); }

// The constructor relies on this to set all three fields; a later call drops the directory and
// pattern set before.
void mFileSystem::init() {
    strcpy(workingDir, ".");
    strcpy(fileFilter, "*");
    separator = '/';
}

const char* mFileSystem::getWorkingDir() const { return workingDir; }

// A null path keeps the previous directory. Existence is not checked here; a bad path shows up
// when a listing tries to open it.
void mFileSystem::setWorkingDir(const char* path) {
    if (path) mCopyText(workingDir, kPathSize, path);
}

void mFileSystem::setFileFilter(const char* pattern) {
    if (pattern) mCopyText(fileFilter, kPathSize, pattern);
}

const char* mFileSystem::getFileFilter() const { return fileFilter; }

// A caller's buffer must hold the directory part, its separator and the terminator; no size is
// passed in to check against.
char* mFileSystem::getFilePath(char* out, const char* path) {
    if (!path) return nullptr;
    const char* sep = strrchr(path, separator);
    if (!sep) return nullptr;
    // The separator is included: in "a/b/c.txt" it sits at index 3, so len is 4 and 5 bytes are
    // allocated.
    size_t len = size_t(sep - path) + 1;
    if (!out) {
        out = static_cast<char*>(malloc(len + 1));
        if (!out) return nullptr;
        printf("Free memory for first argument to avoid memory leak.\n");
    }
    // memmove rather than memcpy, because out may be the same buffer as path.
    memmove(out, path, len);
    out[len] = '\0';
    return out;
}

// Without a separator the whole path is the name; a path ending in the separator gives an empty
// string, not null.
char* mFileSystem::getFileName(char* out, const char* path) {
    if (!path) return nullptr;
    const char* sep = strrchr(path, separator);
    const char* name = sep ? sep + 1 : path;
    size_t len = strlen(name);
    if (!out) {
        out = static_cast<char*>(malloc(len + 1));
        if (!out) return nullptr;
        printf("Free memory for first argument to avoid memory leak.\n");
    }
    memmove(out, name, len + 1);
    return out;
}

// Reads one level and calls itself for sub-directories, with depth falling by one each time, which
// also bounds the descent through links that form a loop. The result of the nested calls is
// ignored: an unreadable sub-directory is skipped, and only a failure at the top level reaches
// listInto.
bool mFileSystem::collect(const std::string& dir, const std::string& prefix,
                          const mSearchFilter* filter, int depth, bool filesOnly,
                          std::vector<mDirectoryEntry>& entries) {
    std::vector<mDirectoryEntry> found;
    if (!readDirectory(dir, found)) return false;
    for (mDirectoryEntry& e : found) {
        bool isDir = S_ISDIR(e.status.st_mode);
        // The descent comes before the pattern test, so with "*.txt" a sub-directory "a" is still
        // searched although its own name does not match.
        if (isDir && depth > 0)
            collect(dir + "/" + e.name, prefix + e.name + "/", filter, depth - 1, filesOnly,
                    entries);
        if (!wildcardmatch(e.name.c_str(), fileFilter)) continue;
        if (isDir && filesOnly) continue;
        if (!isDir && filter && !MatchFile(*filter, e)) continue;
        // The prefix is added only after the tests, so pattern and filter see the bare name. File
        // "x.txt" in sub-directory "a" is matched as "x.txt" and stored as "a/x.txt".
        e.name = prefix + e.name;
        entries.push_back(e);
    }
    return true;
}

// Names already in the vector are kept, and the result counts only the new ones. An empty listing
// and a failed one both return 0; the failure also prints a message.
int mFileSystem::listInto(std::vector<std::string>& names, const mSearchFilter* filter, int sort,
                          int depth, bool show, bool filesOnly) {
    std::vector<mDirectoryEntry> entries;
    if (!collect(workingDir, std::string(), filter, depth, filesOnly, entries)) {
        fprintf(stderr, "mFileSystem: Fail to open directory : %s.\n", workingDir);
        return 0;
    }
    // One sort covers all levels, so order by name compares relative paths: "a.txt" comes before
    // "a/x", since '.' is below '/'.
    sortEntries(entries, sort, false);
    for (const mDirectoryEntry& e : entries) {
        if (show) showFileInfo(e.name.c_str(), e.status);
        names.push_back(e.name);
    }
    return static_cast<int>(entries.size());
}

int mFileSystem::getFileList(std::vector<std::string>& names, int sort, int depth, bool show) {
    return listInto(names, nullptr, sort, depth, show, false);
}

int mFileSystem::getFileList(std::vector<std::string>& names, const mSearchFilter& filter, int sort,
                             int depth, bool show) {
    return listInto(names, &filter, sort, depth, show, false);
}

char* mFileSystem::firstOrLast(char* out, int sort, bool full, bool last) {
    std::vector<std::string> names;
    // Depth 0 and filesOnly restrict this to plain entries of the working directory itself. The
    // return on 0 also protects front() and back(), which need a non-empty vector.
    if (listInto(names, nullptr, sort, 0, false, true) == 0) return nullptr;
    std::string result = last ? names.back() : names.front();
    if (full) {
        std::string dir = workingDir;
        // "/data" gets a separator and gives "/data/a.txt"; "/data/" is used as it stands.
        if (!dir.empty() && dir.back() != separator) dir += separator;
        result = dir + result;
    }
    if (!out) {
        out = newPathString(result);
        if (out) printf("Free memory for first argument to avoid memory leak.\n");
        return out;
    }
    // The limit is fixed, so a caller's buffer must have room for 260 bytes.
    mCopyText(out, kPathSize, result.c_str());
    return out;
}

char* mFileSystem::getFirstFile(char* out, int sort, bool full) {
    return firstOrLast(out, sort, full, false);
}

char* mFileSystem::getLastFile(char* out, int sort, bool full) {
    return firstOrLast(out, sort, full, true);
}

// Finds the given name in the sorted, filtered files of its directory and moves offset places:
// with a, b and c sorted by name, "d/b" and offset 1 give "d/c".
std::string mFileSystem::neighborFile(const std::string& path, int offset, int sort) {
    std::string dir, name;
    if (!splitPath(path, dir, name)) {
        dir.clear();  // a bare name lies in the current directory
        name = path;
    }
    std::vector<mDirectoryEntry> found;
    if (!readDirectory(dir, found)) {
        fprintf(stderr, "mFileSystem: Fail to open directory: %s.\n",
                dir.empty() ? "." : dir.c_str());
        return std::string();
    }
    std::vector<mDirectoryEntry> files;
    for (const mDirectoryEntry& e : found) {
        // The given file must pass the filter too, or it is not found below and has no neighbours.
        if (!S_ISDIR(e.status.st_mode) && wildcardmatch(e.name.c_str(), fileFilter))
            files.push_back(e);
    }
    sortEntries(files, sort, false);
    for (size_t i = 0; i < files.size(); i++) {
        if (files[i].name != name) continue;
        // Signed arithmetic lets a negative offset fall below 0, where a size_t would wrap round.
        // Leaving the range breaks out to the shared message.
        long long j = static_cast<long long>(i) + offset;
        if (j < 0 || j >= static_cast<long long>(files.size())) break;
        return dir + files[size_t(j)].name;
    }
    noNeighbour(offset);
    return std::string();
}

// Replaces the last directory of the path by a sibling: with siblings 0500 and 1000,
// "/data/0500/f.txt" and offset 1 give "/data/1000/f.txt". Whether the file exists there is not
// checked. The path needs two slashes; "500/f.txt" returns empty without a message.
std::string mFileSystem::neighborDir(const std::string& path, int offset, int sort) {
    std::string levelDir, file, parent, level;
    if (!splitPath(path, levelDir, file)) return std::string();
    // Without dropping the trailing slash, the second split would return an empty level name.
    levelDir.pop_back();
    if (!splitPath(levelDir, parent, level)) return std::string();
    std::vector<mDirectoryEntry> found;
    if (!readDirectory(parent, found)) {
        fprintf(stderr, "mFileSystem: Fail to open directory: %s.\n", parent.c_str());
        return std::string();
    }
    std::vector<mDirectoryEntry> dirs;
    for (const mDirectoryEntry& e : found) {
        if (S_ISDIR(e.status.st_mode)) dirs.push_back(e);
    }
    sortEntries(dirs, sort, true);
    // The level by its exact name, else by its number ("0500" for "500").
    long index = -1;
    // The exact pass finishes before the numeric one starts, so if both "0500" and "500" exist,
    // the one named in the path is taken.
    for (size_t i = 0; i < dirs.size() && index < 0; i++) {
        if (dirs[i].name == level) index = long(i);
    }
    for (size_t i = 0; i < dirs.size() && index < 0; i++) {
        if (leadingNumber(dirs[i].name) == leadingNumber(level)) index = long(i);
    }
    long long j = static_cast<long long>(index) + offset;
    // The test on index is needed besides the one on j: an unknown level has index -1, and offset
    // 1 would turn that into the valid position 0.
    if (index < 0 || j < 0 || j >= static_cast<long long>(dirs.size())) {
        noNeighbour(offset);
        return std::string();
    }
    return parent + dirs[size_t(j)].name + "/" + file;
}

char* mFileSystem::getNeighborFile(const char* path, int offset, int sort) {
    if (!path) return nullptr;
    std::string result = neighborFile(path, offset, sort);
    return result.empty() ? nullptr : newPathString(result);
}

char* mFileSystem::getNeighborDir(const char* path, int offset, int sort) {
    if (!path) return nullptr;
    std::string result = neighborDir(path, offset, sort);
    if (result.empty()) return nullptr;
    printf("Free memory for return value to avoid memory leak.\n");
    return newPathString(result);
}

// The groups are tried in a fixed order, dates, then size, then name, and the first one requested
// decides alone; they are not combined.
bool mFileSystem::MatchFile(const mSearchFilter& filter, const mDirectoryEntry& entry) {
    const uint32_t f = filter.flags;
    // 0x7FF covers the flags 0x1 to 0x400, so a filter with none of them set accepts everything.
    if ((f & 0x7FF) == 0) return true;
    if ((f & MSF_NO_DIRECTORIES) && S_ISDIR(entry.status.st_mode)) return false;
    if (f & (MSF_BEFORE_DATE | MSF_AFTER_DATE | MSF_BETWEEN_DATES)) {
        time_t t;
        // If several time flags are set, modification wins over change and change over access. A
        // date test without a time flag rejects the entry.
        if (f & MSF_MODIFY_TIME) t = entry.status.st_mtime;
        else if (f & MSF_CHANGE_TIME) t = entry.status.st_ctime;
        else if (f & MSF_ACCESS_TIME) t = entry.status.st_atime;
        else return false;
        time_t first = localMidnight(filter.year1, filter.month1, filter.day1);
        if (f & MSF_BEFORE_DATE) return t <= first;
        if (f & MSF_AFTER_DATE) return t >= first;
        time_t second = localMidnight(filter.year2, filter.month2, filter.day2);
        // Both bounds are inclusive instants at midnight, so a time at noon on the second date
        // lies outside.
        return t >= first && t <= second;
    }
    const uint64_t size = static_cast<uint64_t>(entry.status.st_size);
    if (f & MSF_SIZE_AT_MOST) return size <= filter.size1;
    if (f & MSF_SIZE_AT_LEAST) return size >= filter.size1;
    if (f & MSF_SIZE_BETWEEN) return size >= filter.size1 && size <= filter.size2;
    // strnlen bounds the read, so text may fill its whole array without a terminator. An empty
    // text matches any name.
    if (f & MSF_NAME_CONTAINS)
        return entry.name.find(std::string(
                   filter.text, strnlen(filter.text, sizeof filter.text))) != std::string::npos;
    return true;
}

void mFileSystem::showFileInfo(const char* name, const struct stat& status) {
    char when[64];
    time_t t = status.st_mtime;
    if (!ctime_r(&t, when)) when[0] = '\0';
    bool isDir = S_ISDIR(status.st_mode);
    // ctime_r ends its text with a newline after 24 characters; the precision cuts it off.
    printf("%.24s\t", when);
    printf(isDir ? "<DIR>\t" : "\t");
    // Directories print a second tab in place of the size, so names stay in the same column.
    if (isDir) printf("\t");
    else printf("%-ld\t", static_cast<long>(status.st_size));
    printf("%s\n", name ? name : "");
}
