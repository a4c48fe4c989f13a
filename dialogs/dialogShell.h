#pragma once
// What the option dialogs ask of the main window. dialogs/ links no application code: the
// main window fills these hooks when it starts, and tests put counters in their place.
// An empty hook does nothing.
#include <QRectF>
#include <functional>

struct tagDialogShellHooks {
    std::function<void()> repaint;  // repaint the canvas at once (after Apply)
    // The particle timer runs while a layer shows wind particles (after a wind layer's Apply).
    std::function<void()> follow_particle_layers;
    // The drawing tools (the rubber-band view): select a tool code, and the colour
    // (0xAARRGGBB), width and style of the next line drawn.
    std::function<void(int code)> change_draw_state;
    std::function<void(unsigned int color, int width, int style)> set_line_attributes;
    // The projection dialog: renew the projection handles from proj_param (false, handles
    // kept, when they cannot be made), the canvas's home view, its zoom area (as the canvas
    // has it: x west, y north, width east - west, height south - north, degrees) and the view
    // dimension.
    std::function<bool()> renew_projection;
    std::function<void()> restore_home_view;
    std::function<void(const QRectF& area)> set_zoom_area;
    std::function<int()> view_dimension;
};

// The process's one set of hooks.
tagDialogShellHooks& dialog_shell();

// Calls the repaint hook when there is one.
void dialog_repaint();
