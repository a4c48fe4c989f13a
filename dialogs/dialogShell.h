#pragma once
// What the option dialogs ask of the main window. dialogs/ links no application code: the
// main window fills these hooks when it starts, and tests put counters in their place.
// An empty hook does nothing.
#include <functional>

struct tagDialogShellHooks {
    std::function<void()> repaint;  // repaint the canvas at once (after Apply)
    // Later dialogs add their services here: the particle timer, the projection handles,
    // the home view, the zoom area.
};

// The process's one set of hooks.
tagDialogShellHooks& dialog_shell();

// Calls the repaint hook when there is one.
void dialog_repaint();
