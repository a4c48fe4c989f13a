/*
 * Wraps POSIX calls for matching file names, testing, copying and deleting files, finding
 * directories and creating missing parents. Directory getters write into the caller's buffer and
 * return that pointer, or null on failure. The working directory belongs to the whole process, so
 * changing it alters how relative paths resolve in the other helpers.
 */
#include "util/mFileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Buffers passed to the home directory getters must hold this many bytes, terminator included,
// because their size is not passed in.
const size_t kPathSize = 260;

bool writeAll(int fd, const char* data, ssize_t n) {
    // write may accept fewer bytes than asked, so the rest is sent again until nothing is left.
    while (n > 0) {
        ssize_t w = write(fd, data, size_t(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= w;
    }
    return true;
}

char* homeDirectory(char* out) {
    if (!out) return nullptr;
    const char* home = getenv("HOME");
    if (!home || !*home) return nullptr;
    size_t len = strlen(home);
    bool slash = home[len - 1] == '/';
    if (len + (slash ? 0 : 1) >= kPathSize) return nullptr;
    memcpy(out, home, len);
    if (!slash) out[len++] = '/';
    out[len] = '\0';
    return out;
}

}  // namespace

bool wildcardmatch(const char* name, const char* pattern) {
    if (!name || !pattern) return false;
    while (*pattern) {
        if (*pattern == '*') {
            const char* next = pattern + 1;
            // A final star may match nothing here: "a*" accepts "a", whereas "*.txt" refuses
            // ".txt".
            if (!*name) return *next == '\0';
            if (!*next) return true;
            name++;  // a star takes at least one character
            for (;;) {
                while (*name && *name != *next) name++;
                if (!*name) return false;
                // Tries each candidate position in turn. For "a.b.c" and "*.c" the first dot fails
                // and the second matches.
                if (wildcardmatch(name, next)) return true;
                name++;
            }
        }
        if (!*name) return false;
        if (*pattern != '?' && *pattern != *name) return false;
        name++;
        pattern++;
    }
    return *name == '\0';
}

int mGetFileType(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

bool mDeleteFile(const char* path) { return path && unlink(path) == 0; }

int mCopyFile(const char* source, const char* target) {
    if (!source || !target) return -1;
    int in = open(source, O_RDONLY);
    if (in < 0) return -1;
    // O_EXCL makes an existing target an error, so nothing is overwritten and the unlink below
    // removes only a file created here.
    int out = open(target, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) {
        // close may change errno, so the reason for the failed open is kept for the caller.
        int e = errno;
        close(in);
        errno = e;
        return -1;
    }
    char block[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out, block, n)) {
            ok = false;
            break;
        }
    }
    int e = errno;
    close(in);
    // A delayed write error may only show up at close, so that counts as a failed copy too.
    if (close(out) != 0) ok = false;
    if (!ok) {
        // Never leave a partial copy behind.
        unlink(target);
        errno = e;
        return -1;
    }
    return 0;
}

char* getTempDirectory(char* out) {
    if (!out) return nullptr;
    strcpy(out, "/var/tmp/");
    return out;
}

char* getUserDirectory(char* out) { return homeDirectory(out); }

char* getAppDataDirectory(char* out) { return homeDirectory(out); }

char* getCurrentDirectory(char* out, size_t size) {
    if (!out || size == 0) return nullptr;
    return getcwd(out, size);
}

int setCurrentDirectory(const char* path) { return path && chdir(path) == 0 ? 0 : -1; }

int makeDirectoriesForFile(const char* path) {
    if (!path) return -1;
    std::string dir = path;
    size_t slash = dir.rfind('/');
    // A bare file name has no parent to create.
    if (slash == std::string::npos) return 0;
    dir.erase(slash);
    // Walk the components from the front, creating what is missing.
    size_t pos = 0;
    // Each prefix starts at the beginning of the path: "/a/b/c.txt" skips the empty prefix, then
    // handles "/a" and "/a/b".
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        std::string prefix = dir.substr(0, next);
        pos = next == std::string::npos ? dir.size() + 1 : next + 1;
        if (prefix.empty() || prefix == "." || prefix == "..") continue;
        struct stat st;
        if (stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return -1;
            continue;
        }
        // EEXIST is accepted because another process may create the directory after the stat.
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    }
    return 0;
}

// Seeks to the end and back, so the stream must be seekable; the caller's read position is
// restored. At byte 20 of 100 the result is 80.
long mFileBytesLeft(FILE* f) {
    long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end - here;
}
