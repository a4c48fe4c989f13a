#pragma once
// What the option dialogs ask of the main window. dialogs/ links no application code: the
// main window fills these hooks when it starts, and tests put counters in their place.
// An empty hook does nothing.
#include <functional>

struct tagDialogShellHooks {
    std::function<void()> repaint;  // repaint the canvas at once (after Apply)
    // The particle timer runs while a layer shows wind particles (after a wind layer's Apply).
    std::function<void()> follow_particle_layers;
    // Later dialogs add their services here: the projection handles,
    // the home view, the zoom area.
};

// The process's one set of hooks.
tagDialogShellHooks& dialog_shell();

// Calls the repaint hook when there is one.
void dialog_repaint();
