#pragma once
// What the main window asks of a person or of the desktop, behind one seam each: tests put
// scripted answers in their place, so no test opens a dialog, a browser or a viewer. By default
// each is the real Qt box or the launcher; reset_window_seams() restores those.
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

struct tagWindowSeams {
    // QFileDialog::getOpenFileName / getSaveFileName; empty when cancelled. The save form
    // gets the default suffix added to a name typed without one ("" for none).
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter)>
        open_file_name;
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, const QString& default_suffix)>
        save_file_name;
    // A box with one OK button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> message;
    // A box with Yes and No; true for Yes. `warning` chooses the warning icon, else information.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, bool warning,
                       bool yes_default)>
        ask_yes_no;
    // Opens a document or an address in the named application; false when nothing started.
    std::function<bool(const QByteArray& application, const QByteArray& document)> launch;
    // The ISO 3166-1 numeric code of the user's country; empty: the system locale's.
    std::function<int()> region;
};

tagWindowSeams& window_seams();
void reset_window_seams();
