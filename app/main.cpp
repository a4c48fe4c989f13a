// talvix: the forecasters' workstation.
#include "mgral/mgral.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QScreen>

#include <cstdio>

#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/appStart.h"
#include "app/batchMode.h"
#include "dialogs/dialogText.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    set_numeric_locale_c();  // QApplication took the user's locale, LC_ALL over LC_NUMERIC
    // The mode is known before the window is built: batch mode makes no update check, keeps
    // no settings or session files and shows the canvas alone.
    const tagStartArguments args = parse_arguments(argc, argv);
    if (!args.valid) return 2;  // the usage lines are printed
    gBatchMode = args.batch;
    int status = 0;
    {
        MainWindow window;
        QRect screen = QGuiApplication::primaryScreen()->geometry();
        tagWindowRect r =
            main_window_geometry(screen.x(), screen.y(), screen.width(), screen.height());
        window.setGeometry(r.x, r.y, r.width, r.height);
        window.show();
        if (args.batch) {
            QApplication::processEvents();
            window.hide();
            status = talvix_daemon(&window, args.config_path.c_str());
        } else {
            window.viewGraphslayerManager();
            status = app.exec();
        }
    }
    return status;
}
