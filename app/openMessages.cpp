/*
 * Explains why a path cannot be opened, finds the bytes on disk behind a displayed name, and
 * converts a header's description for display. The functions share no state and do not call one
 * another.
 */
#include "app/openMessages.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/mSystem.h"

std::string unopenable_reason(const char* path) {
    struct stat st;
    if (!path || !*path) return "no file name";
    // stat() follows links, so a link whose target is gone also reads as "no such file".
    if (stat(path, &st) != 0) return errno == ENOENT ? "no such file" : strerror(errno);
    if (S_ISDIR(st.st_mode)) return "a folder, not a data file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (access(path, R_OK) != 0) return "no permission to read it";
    if (st.st_size == 0) return "the file is empty";
    return std::string();
}

QByteArray local_file_name(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    struct stat st;
    if (stat(bytes.constData(), &st) == 0) return bytes;
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.path());
    DIR* d = opendir(folder.constData());
    if (!d) return bytes;
    QByteArray found;
    int matches = 0;
    while (dirent* e = readdir(d)) {
        if (QFile::decodeName(e->d_name) != info.fileName()) continue;
        found = folder;
        found.append('/').append(e->d_name);
        ++matches;
    }
    closedir(d);
    // Two entries can decode to the same text; rather than pick one of them, the plainly encoded
    // name is returned.
    return matches == 1 ? found : bytes;
}

std::string description_as_utf8(const char* text) {
    wchar_t* wide = nullptr;
    if (!text || ConvertStringA2W(text, &wide) < 0 || !wide) return std::string();
    std::string out = QString::fromWCharArray(wide).trimmed().toStdString();
    // The wide text comes from malloc, and out already has its own copy.
    free(wide);
    return out;
}
