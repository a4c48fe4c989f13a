// talvix: the forecasters' workstation.
#include "mgral/mgral.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QScreen>

#include <cstdio>

#include "app/MainWindow.h"
#include "app/appStart.h"
#include "dialogs/dialogText.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    set_numeric_locale_c();  // QApplication took the user's locale, LC_ALL over LC_NUMERIC
    int status = 0;
    {
        MainWindow window;
        tagStartArguments args = parse_arguments(argc, argv);
        QRect screen = QGuiApplication::primaryScreen()->geometry();
        tagWindowRect r = main_window_geometry(screen.x(), screen.y(), screen.width(), screen.height());
        window.setGeometry(r.x, r.y, r.width, r.height);
        window.show();
        if (args.batch) {
            window.hide();
            fprintf(stderr, "talvixd: batch mode is not part of this build\n");
        } else {
            status = app.exec();
        }
    }
    return status;
}
