#pragma once
// Holds what the readers write to the standard error stream while a file opens, so the
// window can show their explanation; everything caught is passed on to the real stream.
#include <string>

class StderrCapture {
public:
    StderrCapture();   // from here on, file descriptor 2 goes to a private temporary file
    ~StderrCapture();  // ends the capture if finish() was not called
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores the stream, copies the caught text to it and returns that text.
    std::string finish();

private:
    int saved_ = -1;
    int file_ = -1;
    std::string text_;
};
