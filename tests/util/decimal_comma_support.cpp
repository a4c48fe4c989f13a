#include "decimal_comma_support.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

const char* const kName = "de_DE.UTF-8";

bool available() {
    locale_t l = newlocale(LC_ALL_MASK, kName, static_cast<locale_t>(0));
    if (!l) return false;
    freelocale(l);
    return true;
}

// Sets LOCPATH (empty: unsets it); returns whether it was set before and its value.
bool swapLocalePath(const std::string& path, std::string& previous) {
    const char* old = getenv("LOCPATH");
    const bool had = old != nullptr;
    previous = had ? old : "";
    if (path.empty()) unsetenv("LOCPATH");
    else setenv("LOCPATH", path.c_str(), 1);
    return had;
}

void restoreLocalePath(bool had, const std::string& value) {
    if (had) setenv("LOCPATH", value.c_str(), 1);
    else unsetenv("LOCPATH");
}

// Where the locale comes from: the system (path empty) or a generated directory.
struct Source {
    bool usable = false;
    std::string path;
};

const Source& source() {
    static Source s = [] {
        Source found;
        if (available()) {
            found.usable = true;
            return found;
        }
        QString localedef = QStandardPaths::findExecutable("localedef");
        if (localedef.isEmpty()) return found;
        // In the process's own temporary directory, which goes when the process ends (a
        // QTemporaryDir would go when the first death test's child exits).
        const QString dir = QDir(QDir::tempPath()).filePath("decimal-comma-locale");
        if (!QDir().mkpath(dir)) return found;
        // -c: keep the output despite warnings about the source files.
        QProcess::execute(localedef,
                          {"-c", "-i", "de_DE", "-f", "UTF-8", QDir(dir).filePath(kName)});
        std::string previous;
        const bool had = swapLocalePath(dir.toLocal8Bit().constData(), previous);
        found.usable = available();
        restoreLocalePath(had, previous);
        if (found.usable) found.path = dir.toLocal8Bit().constData();
        return found;
    }();
    return s;
}

}  // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    const Source& s = source();
    if (!s.usable) return;
    name_ = kName;
    if (!s.path.empty()) {
        had_path_ = swapLocalePath(s.path, saved_path_);
        path_set_ = true;
    }
}

DecimalCommaLocale::~DecimalCommaLocale() {
    if (path_set_) restoreLocalePath(had_path_, saved_path_);
}
