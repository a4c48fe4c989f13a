/*
 * Holds the one table of dialog entries, built on first use, and keeps an empty entry from being
 * called.
 */
#include "app/optionDialogs.h"

#include <cstdio>

tagOptionDialogs& option_dialogs() {
    static tagOptionDialogs dialogs;
    return dialogs;
}

bool run_option_dialog(const std::function<void(QWidget*)>& dialog, const char* what,
                       QWidget* parent) {
    if (!dialog) {
        std::printf("%s: not part of this build\n", what);
        std::fflush(stdout);
        return false;
    }
    dialog(parent);
    return true;
}
