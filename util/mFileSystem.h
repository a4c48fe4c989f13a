#ifndef TALVIX_UTIL_MFILESYSTEM_H
#define TALVIX_UTIL_MFILESYSTEM_H

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

// Listing order: 0 directory order, 1 name (byte-wise), 2 size, other values
// modification time; ties fall back to the name. Sibling directories of
// getNeighborDir sort numerically by name under 1.
enum enum_sort_type { SORT_NONE = 0, SORT_BY_NAME = 1, SORT_BY_SIZE = 2, SORT_BY_TIME = 3 };

// Attribute filter of a listing; flags below.
struct mSearchFilter {
    uint32_t flags;
    int year1, month1, day1;  // first date (local midnight)
    int year2, month2, day2;  // second date
    uint64_t size1, size2;    // bytes
    char text[260];
};

enum {
    MSF_MODIFY_TIME = 0x1,
    MSF_CHANGE_TIME = 0x2,
    MSF_ACCESS_TIME = 0x4,
    MSF_BEFORE_DATE = 0x8,
    MSF_AFTER_DATE = 0x10,
    MSF_BETWEEN_DATES = 0x20,
    MSF_SIZE_AT_MOST = 0x40,
    MSF_SIZE_AT_LEAST = 0x80,
    MSF_SIZE_BETWEEN = 0x100,
    MSF_NAME_CONTAINS = 0x200,
    MSF_NO_DIRECTORIES = 0x400
};

struct mDirectoryEntry {
    std::string name;
    struct stat status;
};

// A directory cursor: working directory, wildcard file filter and separator.
// Listings never change the process's current directory. Results handed out
// as char* are malloc'ed: release them with free().
class mFileSystem {
  public:
    mFileSystem();
    void init();  // ".", "*", '/'
    const char* getWorkingDir() const;
    void setWorkingDir(const char* path);     // at most 259 characters kept
    void setFileFilter(const char* pattern);  // at most 259 characters kept
    const char* getFileFilter() const;

    char* getFilePath(char* out,
                      const char* path);  // "a/b/c.txt" -> "a/b/"; null without a separator
    char* getFileName(char* out, const char* path);  // "a/b/c.txt" -> "c.txt"

    // Appends the names of the working directory's entries that match the
    // filter (files and directories); the number appended, 0 on failure.
    // A positive depth also lists sub-directories, by relative path.
    int getFileList(std::vector<std::string>& names, int sort, int depth, bool show);
    int getFileList(std::vector<std::string>& names, const mSearchFilter& filter, int sort,
                    int depth, bool show);

    // First or last matching file (never a directory); with full, the
    // working directory is put in front. A null out is allocated (260 bytes).
    char* getFirstFile(char* out, int sort, bool full);
    char* getLastFile(char* out, int sort, bool full);

    // Path of the file offset places away in its directory, or of the same
    // file name in the neighbouring sibling directory; null when there is none.
    char* getNeighborFile(const char* path, int offset, int sort);
    char* getNeighborDir(const char* path, int offset, int sort);
    std::string neighborFile(const std::string& path, int offset,
                             int sort);  // empty when there is none
    std::string neighborDir(const std::string& path, int offset,
                            int sort);  // empty when there is none

    bool MatchFile(const mSearchFilter& filter, const mDirectoryEntry& entry);
    void showFileInfo(const char* name, const struct stat& status);

  private:
    int listInto(std::vector<std::string>& names, const mSearchFilter* filter, int sort, int depth,
                 bool show, bool filesOnly);
    bool collect(const std::string& dir, const std::string& prefix, const mSearchFilter* filter,
                 int depth, bool filesOnly, std::vector<mDirectoryEntry>& entries);
    char* firstOrLast(char* out, int sort, bool full, bool last);

    char workingDir[260];
    char fileFilter[260];
    char separator;
};

#endif
