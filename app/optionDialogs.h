#pragma once
// The dialogs that the Option, View and Tools commands open, made through one factory so the
// main window does not depend on the dialogs' code. An empty entry is a dialog not registered:
// its command is greyed, and calling it prints one line and opens nothing.
#include <functional>

class QWidget;

struct tagOptionDialogs {
    std::function<void(QWidget* parent)> preferences;     // modal; edits gAppPreferences
    std::function<void(QWidget* parent)> map_projection;  // modal projection and base map dialog
    std::function<void(QWidget* parent)> page_layout;     // modal, on gMainWindowLayoutMan
    // Edits the canvas's geographic range in a modal dialog and applies it when accepted.
    std::function<void(QWidget* parent)> zoom_area;
    // Makes the drawing toolbox window (hidden); the main window owns it.
    std::function<QWidget*(QWidget* parent)> toolbox;
};

tagOptionDialogs& option_dialogs();

// Runs the entry, or prints "<what>: not part of this build" when it is empty. True when it ran.
bool run_option_dialog(const std::function<void(QWidget*)>& dialog, const char* what,
                       QWidget* parent);
