/*
 * Fills a table of callables with the Qt dialogs and the program launcher and keeps one copy for
 * the whole process. The first window_seams() call builds it; later calls return the same object,
 * so a member assigned by a caller stays in force for everyone. reset_window_seams() assigns a new
 * default table to that object, which keeps references to it valid.
 */
#include "app/windowSeams.h"

#include <QFileDialog>
#include <QMessageBox>

#include "util/mSystem.h"

namespace {

tagWindowSeams real_seams() {
    tagWindowSeams s;
    s.open_file_name = [](QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    };
    s.save_file_name = [](QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, const QString& suffix) {
        // Built by hand because the static getSaveFileName() has no way to take a default suffix.
        QFileDialog dialog(parent, caption, dir, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    s.message = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    };
    s.ask_yes_no = [](QWidget* parent, const QString& title, const QString& text, bool warning,
                      bool yes_default) {
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        const auto preset = yes_default ? QMessageBox::Yes : QMessageBox::No;
        const auto answer = warning
                                ? QMessageBox::warning(parent, title, text, buttons, preset)
                                : QMessageBox::information(parent, title, text, buttons, preset);
        return answer == QMessageBox::Yes;
    };
    s.launch = [](const QByteArray& application, const QByteArray& document) {
        return launch_thirdparty_program(application.constData(), document.constData());
    };
    // region is left an empty function here, so a caller has to test it before calling it.
    return s;
}

}  // namespace

tagWindowSeams& window_seams() {
    static tagWindowSeams seams = real_seams();
    return seams;
}

void reset_window_seams() { window_seams() = real_seams(); }
