#pragma once
// What a reader says about a file it refuses. The line goes to the standard error stream as
// always; while a ReaderMessageScope is open on the thread, the scope keeps the first line
// said, so an opener can hand the reason to whoever asked for the file.
#include <string>

#include <cstdarg>

void reader_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void reader_message_v(const char* format, va_list args);
// What a reader left out of a file it reads all the same ("read_datatype3(): /a/b.000: 143 of
// 300 stations: the file ends at line 152"): said as reader_message says, and kept by the scope
// apart from the reasons of refusals, so the window can give it with the file's success.
void reader_left_out(const char* format, ...) __attribute__((format(printf, 1, 2)));

class ReaderMessageScope {
  public:
    ReaderMessageScope();
    ~ReaderMessageScope();
    ReaderMessageScope(const ReaderMessageScope&) = delete;
    ReaderMessageScope& operator=(const ReaderMessageScope&) = delete;

    // The first message said inside the scope, whole; empty when none.
    const std::string& first() const { return first_; }
    // Its first line without the function and path that head it ("read_datatype4(): /a/b.000:
    // short header" -> "short header"), at most 200 characters.
    std::string reason(const std::string& path) const;
    // The first thing said left out, shortened as the reason is; empty when nothing was.
    std::string left_out(const std::string& path) const;

  private:
    friend void reader_message_v(const char* format, va_list args);
    friend void reader_left_out(const char* format, ...);
    ReaderMessageScope* outer_;
    std::string first_, left_out_;
};
