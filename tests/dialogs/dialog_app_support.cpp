/*
 * Starts the dialog tests' application once, with its colour tables loaded, and replaces the
 * program's message and colour boxes by recorders that a destructor takes out again.
 */
#include "support/gltest_context.h"
#include "dialog_app.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>

#include "dialogs/dialogSeams.h"
#include "dialogs/dialogText.h"
#include "util/mPaletteLoader.h"
#include "util/mTransferFunctionFile.h"

namespace {
// QApplication keeps references to these, so they must live as long as it does.
int g_argc = 1;
char g_arg0[] = "dialogs_tests";
char* g_argv[] = {g_arg0, nullptr};
}  // namespace

void start_dialog_app() {
    // Later calls return here, so each test may call it.
    if (QApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_NUMERIC", "C");
    new QApplication(g_argc, g_argv);
    set_numeric_locale_c();
    mcolor_read_palette();
    load_transfer_functions();
}

SeamRecorder::SeamRecorder() {
    dialog_seams().message = [this](const QString& text) { messages << text; };
    dialog_seams().pick_color = [this](const QColor& from) {
        ++picks;
        initial = from;
        return answer;
    };
}

SeamRecorder::~SeamRecorder() { reset_dialog_seams(); }

std::string dialog_output_dir() {
    return gltest_output_dir();  // the build tree\'s test-output, gl32/ for the 3.2 run
}
