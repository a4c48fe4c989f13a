#pragma once
// The dialog tests' application: offscreen, started as the program starts it, with the
// palettes and transfer functions of the resource directory read; and seams that answer
// the modal boxes.
#include <QColor>
#include <QStringList>
#include <string>

// Creates the one QApplication (offscreen unless QT_QPA_PLATFORM is set) and sets the
// numeric locale as main does; reads the shipped colour tables once.
void start_dialog_app();

// Replaces the message and colour seams while it lives: messages are collected, the colour
// picker answers `answer` (invalid: cancelled) and counts its calls.
struct SeamRecorder {
    SeamRecorder();
    ~SeamRecorder();
    QStringList messages;
    QColor answer;
    QColor initial;  // what the picker was started from
    int picks = 0;
};

// Folder for pictures a person looks at.
std::string dialog_output_dir();
