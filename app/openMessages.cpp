#include "app/openMessages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <cctype>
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

namespace {

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// "name(): " or "class::name(): " at the start.
size_t function_prefix(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_' || line[i] == ':')) ++i;
    if (i > 0 && line.compare(i, 4, "(): ") == 0) return i + 4;
    return 0;
}

}  // namespace

std::string first_explanation(const std::string& written, const std::string& path) {
    size_t start = 0;
    std::string line;
    while (start < written.size() && line.empty()) {
        size_t end = written.find('\n', start);
        if (end == std::string::npos) end = written.size();
        line = trimmed(written.substr(start, end - start));
        start = end + 1;
    }
    line.erase(0, function_prefix(line));
    if (!path.empty() && line.compare(0, path.size() + 2, path + ": ") == 0) line.erase(0, path.size() + 2);
    if (line.size() > 200) line = line.substr(0, 200) + "...";
    return line;
}

std::string description_as_utf8(const char* text) {
    wchar_t* wide = nullptr;
    if (!text || ConvertStringA2W(text, &wide) < 0 || !wide) return std::string();
    std::string out = QString::fromWCharArray(wide).trimmed().toStdString();
    free(wide);
    return out;
}
