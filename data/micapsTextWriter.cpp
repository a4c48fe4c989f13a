/*
 * Writes a text file token by token. The number and word methods build a blank and their value in
 * a stack buffer and pass it to put(), where the bytes go to the file. A failed write, or a write
 * without an open file, sets failed_, and from then on put() drops what it is given, so callers
 * can write a whole file unchecked and test close() alone. open() clears the flag for the next
 * file.
 */
#include "data/micapsTextWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

micapsTextWriter::micapsTextWriter() : file_(nullptr), failed_(false) {}

micapsTextWriter::~micapsTextWriter() {
    if (file_) fclose(file_);
}

int micapsTextWriter::open(const char* path) {
    if (file_) fclose(file_);
    failed_ = false;
    file_ = path ? fopen(path, "wb") : nullptr;
    return file_ ? 0 : -1;
}

void micapsTextWriter::put(const char* s, size_t n) {
    if (!file_ || failed_) {
        failed_ = true;
        return;
    }
    if (n && fwrite(s, 1, n, file_) != n) failed_ = true;
}

void micapsTextWriter::text(const char* raw) { put(raw, strlen(raw)); }

void micapsTextWriter::newline() { put("\n", 1); }

void micapsTextWriter::word(const char* value) {
    char buffer[512];
    size_t n = 0;
    buffer[n++] = ' ';
    // The leading blank takes one of the 512 bytes, so at most 511 bytes of the text are kept.
    for (const char* p = value; *p && n < sizeof buffer; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        buffer[n++] = separator ? '_' : *p;
    }
    if (n == 1) buffer[n++] = '_';  // an empty text would vanish and shift every token after it
    put(buffer, n);
}

void micapsTextWriter::header(int type, const char* description) {
    text("diamond");
    integer(type);
    word(description ? description : "");
    newline();
}

void micapsTextWriter::integer(int value) {
    char buffer[16];
    buffer[0] = ' ';
    std::to_chars_result r = std::to_chars(buffer + 1, buffer + sizeof buffer, value);
    put(buffer, static_cast<size_t>(r.ptr - buffer));
}

void micapsTextWriter::real(double value) {
    char buffer[40];
    buffer[0] = ' ';
    if (!std::isfinite(value)) value = 9999.0;  // the format has no NaN: write it as missing
    std::to_chars_result r = std::to_chars(buffer + 1, buffer + sizeof buffer, value);
    put(buffer, static_cast<size_t>(r.ptr - buffer));
}

void micapsTextWriter::fixed(double value, int decimals) {
    char buffer[400];
    buffer[0] = ' ';
    if (!std::isfinite(value)) value = 9999.0;
    std::to_chars_result r = std::to_chars(buffer + 1, buffer + sizeof buffer, value,
                                           std::chars_format::fixed, decimals);
    // The largest double has 309 digits before the point, so up to 88 decimals fit for any value;
    // when the buffer is too small, the shortest form is written instead of a cut number.
    if (r.ec != std::errc()) {
        real(value);
        return;
    }
    put(buffer, static_cast<size_t>(r.ptr - buffer));
}

int micapsTextWriter::close() {
    if (!file_) return -1;
    // Buffered bytes may fail only now, on a full disk for instance, so the flush counts as a
    // write.
    if (fflush(file_) != 0 || ferror(file_)) failed_ = true;
    if (fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return failed_ ? -1 : 0;
}
