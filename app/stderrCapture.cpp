/*
 * Points descriptor 2 at an unlinked temporary file, then finish() puts the saved descriptor back
 * and replays the text; a negative saved_ means no capture is running, so a repeated finish() only
 * returns the text.
 */
#include "app/stderrCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

StderrCapture::StderrCapture() {
    char name[] = "/tmp/talvix-stderr-XXXXXX";
    file_ = mkstemp(name);
    if (file_ < 0) return;
    unlink(name);
    // Text buffered before the capture must leave for the real stream first, or it would be caught
    // too.
    fflush(stderr);
    saved_ = dup(2);
    if (saved_ < 0 || dup2(file_, 2) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        close(file_);
        file_ = -1;
    }
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish() {
    if (saved_ < 0) return text_;
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    // Only the start matters to the window; the whole of it goes to the real stream.
    off_t end = lseek(file_, 0, SEEK_END);
    lseek(file_, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    off_t copied = 0;
    while (copied < end && (n = read(file_, buffer, sizeof buffer)) > 0) {
        copied += n;
        if (text_.size() < 65536) text_.append(buffer, size_t(n));
        ssize_t written = write(2, buffer, size_t(n));
        (void)written;
    }
    close(file_);
    file_ = -1;
    return text_;
}
