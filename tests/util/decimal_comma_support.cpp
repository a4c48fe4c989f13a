#include "decimal_comma_support.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

const char* const kName = "de_DE.UTF-8";

bool available()
{
    locale_t l = newlocale(LC_ALL_MASK, kName, static_cast<locale_t>(0));
    if (!l)
        return false;
    freelocale(l);
    return true;
}

}  // namespace

std::string decimalCommaLocaleName()
{
    static std::string name = [] {
        if (available())
            return std::string(kName);
        QString localedef = QStandardPaths::findExecutable("localedef");
        if (localedef.isEmpty())
            return std::string();
        static QTemporaryDir dir;
        if (!dir.isValid())
            return std::string();
        // -c: keep the output despite warnings about the source files.
        QProcess::execute(localedef, {"-c", "-i", "de_DE", "-f", "UTF-8", dir.filePath(kName)});
        setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
        return available() ? std::string(kName) : std::string();
    }();
    return name;
}
