#pragma once
// The program's dialogs and tool windows, handed to the main window's dialog factory, and
// the services they ask of the canvas and the drawing tools.
class GLWidget;

// Fills the factory's empty entries with the dialogs that exist (a test's own entries stay).
void register_built_dialogs();
// Points the dialog hooks at the canvas, the projection handles and the rubber-band view.
void fill_canvas_hooks(GLWidget* canvas);
void clear_canvas_hooks();
