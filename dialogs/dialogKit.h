#pragma once
// The kit the option dialogs share. A dialog:
//  - is a QDialog with a Designer form (<name>.ui beside it, built by AUTOUIC, included as
//    "ui_<name>.h"); slots named on_<object>_<signal> are connected by object name, so never
//    connect them by hand too; Apply's clicked() goes to a plain apply() slot;
//  - works on copies of the layer's records and writes them back in applyChanges();
//  - asks the main window for a repaint through dialog_repaint() (dialogShell.h), never
//    through its parents;
//  - opens message, colour and file boxes only through dialog_seams() (dialogSeams.h);
//  - shows colours on colorButtonStyle buttons (colorButton.h) and numbers through
//    show_number/read_number (dialogText.h), and decodes data texts with
//    decode_data_text (UTF-8, else GBK) instead of setting a process-wide codec.
// Icons of a dialog go into the library's own resource file (dialogs/dialogs.qrc, with
// AUTORCC on the library) and are registered by Q_INIT_RESOURCE(dialogs) before first use,
// since the library is static.
#include "dialogs/colorButton.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
