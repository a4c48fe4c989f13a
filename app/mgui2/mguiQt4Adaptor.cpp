// glew.h comes before any Qt GL header (through mgral).
#include "mgral/mgral.h"

#include "app/mgui2/mguiQt4Adaptor.h"

#include <QGLWidget>

#include "app/mgui2/textEntryDialog.h"

void mguiQt4Adaptor::convert_coordinate_dev2gl(int x, int y, float* tx, float* ty) {
    mgral::convertCoordDev2Toolkit(x, y, tx, ty);
}

void mguiQt4Adaptor::post_redraw(bool) {
    // The flag is ignored. updateGL paints before it returns, so callers must finish changing
    // their state first, and painting code must not call this.
    if (canvas) canvas->updateGL();
}

void mguiQt4Adaptor::make_current() {
    if (canvas) canvas->makeCurrent();
}

void mguiQt4Adaptor::swap_buffer() {
    if (canvas) canvas->swapBuffers();
}

int mguiQt4Adaptor::produce_textentry_dialog(const char* title, char* text) {
    textEntryDialog dialog(title, text);
    // exec blocks until the dialog is closed; closing it without accepting counts as cancelled.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
