#pragma once
// The modal boxes that the dialogs open, behind one seam each so that tests answer them
// without a person. By default each is the real Qt box; reset_dialog_seams() restores those.
#include <QColor>
#include <QString>
#include <functional>

class QWidget;

struct tagDialogSeams {
    // QColorDialog::getColor without parent, starting from the given colour; an invalid
    // colour when the user cancels.
    std::function<QColor(const QColor& initial)> pick_color;
    // A plain modal box without parent, icon or title: one text and an OK button.
    std::function<void(const QString& text)> message;
    // A warning box titled "Talvora" with one OK button.
    std::function<void(const QString& text)> warning;
    // QFileDialog::getSaveFileName; empty when cancelled. The chosen filter goes into
    // selected_filter when that is not null.
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, QString* selected_filter)>
        save_file_name;
};

tagDialogSeams& dialog_seams();
void reset_dialog_seams();
