#include "app/openMessages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/mSystem.h"

std::string unopenable_reason(const char* path) {
    struct stat st;
    if (!path || !*path) return "no file name";
    if (stat(path, &st) != 0) return errno == ENOENT ? "no such file" : strerror(errno);
    if (S_ISDIR(st.st_mode)) return "a folder, not a data file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (access(path, R_OK) != 0) return "no permission to read it";
    if (st.st_size == 0) return "the file is empty";
    return std::string();
}

std::string description_as_utf8(const char* text) {
    wchar_t* wide = nullptr;
    if (!text || ConvertStringA2W(text, &wide) < 0 || !wide) return std::string();
    std::string out = QString::fromWCharArray(wide).trimmed().toStdString();
    free(wide);
    return out;
}
