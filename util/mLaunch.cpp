// Starting another application on a document.
#include "util/mSystem.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// The program to run: the named application when it is installed, else the
// desktop's opener (names such as "TextEdit" or "Safari" exist only elsewhere).
QString programFor(const char* application) {
    if (application && *application) {
        QString name = QString::fromLocal8Bit(application);
        if (name.contains('/')) {
            QFileInfo info(name);
            if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
        } else {
            QString found = QStandardPaths::findExecutable(name);
            if (!found.isEmpty()) return found;
        }
    }
    return QStandardPaths::findExecutable("xdg-open");
}

}  // namespace

bool launch_thirdparty_program(const char* application, const char* document) {
    if (!document || !*document) {
        fprintf(stderr, "launch_thirdparty_program(): no document to open\n");
        return false;
    }
    QString program = programFor(application);
    if (program.isEmpty()) {
        fprintf(stderr, "launch_thirdparty_program(): cannot find %s or xdg-open\n",
                application && *application ? application : "an application");
        return false;
    }
    // The document is one argument: no shell sees it. The detached child is
    // reaped by Qt.
    if (!QProcess::startDetached(program, QStringList() << QString::fromLocal8Bit(document))) {
        fprintf(stderr, "launch_thirdparty_program(): cannot start %s\n",
                program.toLocal8Bit().constData());
        return false;
    }
    printf("This is parent, I've launched the program %s\n", application ? application : "");
    return true;
}
