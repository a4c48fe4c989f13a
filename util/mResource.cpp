/*
 * Finds files shipped with the program by trying a relative name under a list of resource
 * directories. A lookup first checks the name and sub-directory, then joins them and probes the
 * directories in order until one has the entry. The list is rebuilt on each call from the
 * environment and the executable's location; just the latter is cached, in function statics.
 */
#include "util/mResource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/mBoundedText.h"

namespace {

const size_t kPathSize = 260;
const char* const kEnvironmentVariable = "TALVIX_RESOURCES";
const char* const kInstalledResources = "/../share/talvix";

// The first attempt is remembered even when it fails, so an empty result then stays for the life
// of the process.
std::string programDirectory() {
    static std::string dir;
    static bool known = false;
    if (!known) {
        char buf[PATH_MAX];
        // readlink() does not terminate its result, so one byte is held back for the zero written
        // below.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            buf[n] = '\0';
            char* slash = strrchr(buf, '/');
            if (slash) {
                *slash = '\0';
                dir = buf;
            }
        }
        known = true;
    }
    return dir;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string canonical(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return std::string();
    return buf;
}

// Resource names are relative paths that stay inside the resource directory.
bool safeName(const char* name) {
    // Each component between slashes is compared whole: "a/../b" is refused, while "a..b" passes.
    if (!name || !*name || name[0] == '/') return false;
    const char* p = name;
    while (*p) {
        const char* end = strchr(p, '/');
        size_t len = end ? size_t(end - p) : strlen(p);
        if (len == 2 && p[0] == '.' && p[1] == '.') return false;
        if (!end) break;
        p = end + 1;
    }
    return true;
}

}  // namespace

std::vector<std::string> mResourceDirectories() {
    std::vector<std::string> dirs;
    const char* env = getenv(kEnvironmentVariable);
    if (env) {
        std::string list = env;
        size_t start = 0;
        // The <= lets a trailing colon produce one last empty item, which is skipped like other
        // empty items and so never stands for the current directory.
        while (start <= list.size()) {
            size_t colon = list.find(':', start);
            std::string item =
                list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!item.empty() && isDirectory(item)) dirs.push_back(canonical(item));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    std::string program = programDirectory();
    if (!program.empty() && isDirectory(program + kInstalledResources))
        dirs.push_back(canonical(program + kInstalledResources));
    return dirs;
}

bool initializeBundleLoading() { return !mResourceDirectories().empty(); }

const char* absoluteBundleResourcePath(const char* name, const char* subdirectory, char* path) {
    if (!path) return nullptr;
    bool safe = safeName(name) && (!subdirectory || !*subdirectory || safeName(subdirectory));
    if (safe) {
        std::string relative = name;
        if (subdirectory && *subdirectory) {
            relative = subdirectory;
            if (relative.back() != '/') relative += '/';
            relative += name;
        }
        for (const std::string& dir : mResourceDirectories()) {
            std::string full = dir + "/" + relative;
            struct stat st;
            // stat() succeeds for folders as well as files, so either can be the result.
            if (stat(full.c_str(), &st) != 0) continue;
            // The terminator needs a byte too, so 259 characters is the longest path accepted. A
            // longer match ends the search; later directories are not tried.
            if (full.size() >= kPathSize) {
                fprintf(
                    stderr,
                    "Failed to turn a bundle resource URL into a filesystem path representation");
                if (path) mCopyText(path, kPathSize, name);
                return nullptr;
            }
            memcpy(path, full.c_str(), full.size() + 1);
            return path;
        }
    }
    fprintf(stderr, "Failed to locate a file (%s) in the loaded bundle\n", name ? name : "");
    if (path) mCopyText(path, kPathSize, name);
    return nullptr;
}
