// glew.h comes before any Qt GL header (through the canvas, which includes mgral).
#include "mgral/mgral.h"

#include "app/builtDialogs.h"

#include "app/GLWidget.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "app/optionDialogs.h"
#include "app/settingsFile.h"
#include "dialogs/dialogShell.h"
#include "dialogs/tools/SynopticscaleToolbox.h"
#include "dialogs/layers2d/zoomToAreaDialog.h"
#include "dialogs/tools/layoutDialog.h"
#include "dialogs/tools/mapProjectionDialog.h"
#include "graphics/layoutManager.h"

// The settings dialogs write the settings file when they are confirmed.
void register_built_dialogs() {
    // A second call finds the entries filled and changes nothing, so registering again is harmless
    // to dialogs already set.
    tagOptionDialogs& dialogs = option_dialogs();
    if (!dialogs.toolbox)
        dialogs.toolbox = [](QWidget* parent) -> QWidget* {
            // Unlike the other three entries, this one hands its window back to the caller instead
            // of running it to its end.
            return new SynopticscaleToolbox(parent);
        };
    if (!dialogs.map_projection)
        dialogs.map_projection = [](QWidget* parent) {
            // map_graph is read when the dialog opens, not when the entry is registered, so a map
            // set up later is the one edited.
            mapProjectionDialog dialog(map_graph, parent);
            if (dialog.exec() == QDialog::Accepted) save_settings_now();
        };
    if (!dialogs.page_layout)
        dialogs.page_layout = [](QWidget* parent) {
            layoutDialog dialog(&gMainWindowLayoutMan, parent);
            if (dialog.exec() == QDialog::Accepted) save_settings_now();
        };
    // The canvas's range, edited in place; an accepted range is shown at once.
    if (!dialogs.zoom_area)
        dialogs.zoom_area = [](QWidget* parent) {
            GLWidget* canvas = parent ? parent->findChild<GLWidget*>() : nullptr;
            if (!canvas) return;
            // The dialog edits this local copy, so cancelling leaves the canvas with the range it
            // had.
            QRectF area = canvas->getZoomArea();
            zoomToAreaDialog dialog(&area, parent);
            if (dialog.exec() != QDialog::Accepted) return;
            canvas->setZoomArea(area);
            canvas->updateGL();
        };
}

// The hooks keep the bare canvas pointer. Their null tests cover a missing canvas, not a deleted
// one, so clear_canvas_hooks() has to run before the canvas goes away.
void fill_canvas_hooks(GLWidget* canvas) {
    tagDialogShellHooks& hooks = dialog_shell();
    hooks.change_draw_state = [](int code) { rubberband.changeDrawState(code); };
    hooks.set_line_attributes = [](unsigned int color, int width, int style) {
        rubberband.lineColor = color;
        rubberband.lineWidth = width;
        rubberband.lineStyle = style;
    };
    // The map re-projects and rebuilds its lists with the canvas's context current.
    hooks.renew_projection = [canvas] {
        if (canvas) canvas->makeCurrent();
        return get_proj_handle(0.25);
    };
    hooks.restore_home_view = [canvas] {
        if (canvas) canvas->restoreHomeView();
    };
    hooks.set_zoom_area = [canvas](const QRectF& area) {
        if (canvas) canvas->setZoomArea(area);
    };
    hooks.view_dimension = [] { return gViewDimension; };
}

// Empties the same six hooks that fill_canvas_hooks() sets. A hook added there needs its line here
// too, or a captured canvas pointer would outlive the canvas.
void clear_canvas_hooks() {
    tagDialogShellHooks& hooks = dialog_shell();
    hooks.change_draw_state = nullptr;
    hooks.set_line_attributes = nullptr;
    hooks.renew_projection = nullptr;
    hooks.restore_home_view = nullptr;
    hooks.set_zoom_area = nullptr;
    hooks.view_dimension = nullptr;
}
