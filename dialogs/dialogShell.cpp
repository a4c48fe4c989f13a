/*
 * Holds one set of hooks, empty until filled, and calls repaint only when set.
 */
#include "dialogs/dialogShell.h"

tagDialogShellHooks& dialog_shell() {
    static tagDialogShellHooks hooks;
    return hooks;
}

void dialog_repaint() {
    if (dialog_shell().repaint) dialog_shell().repaint();
}
