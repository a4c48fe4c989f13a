/*
 * Keeps one process-wide set of callable boxes, filled with the real Qt ones on first use. Dialogs
 * call through dialog_seams(), and tests assign their own functions to its members.
 */
#include "dialogs/dialogSeams.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

tagDialogSeams real_seams() {
    tagDialogSeams s;
    s.pick_color = [](const QColor& initial) { return QColorDialog::getColor(initial); };
    s.message = [](const QString& text) {
        QMessageBox box;
        box.setText(text);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    };
    s.warning = [](const QString& text) {
        QMessageBox::warning(nullptr, QStringLiteral("Talvora"), text, QMessageBox::Ok);
    };
    s.save_file_name = [](QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, QString* selected_filter) {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, selected_filter);
    };
    return s;
}

}  // namespace

tagDialogSeams& dialog_seams() {
    static tagDialogSeams seams = real_seams();
    return seams;
}

// Assigns into the existing object, so references from dialog_seams() stay valid while replaced
// functions are dropped.
void reset_dialog_seams() { dialog_seams() = real_seams(); }
