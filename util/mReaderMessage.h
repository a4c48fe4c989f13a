#pragma once
// What a reader says about a file it refuses. The line goes to the standard error stream as
// always; while a ReaderMessageScope is open on the thread, the scope keeps the first line
// said, so an opener can hand the reason to whoever asked for the file.
#include <string>

#include <cstdarg>

void reader_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void reader_message_v(const char* format, va_list args);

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

  private:
    friend void reader_message_v(const char* format, va_list args);
    ReaderMessageScope* outer_;
    std::string first_;
};
