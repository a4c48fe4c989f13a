/*
 * Prints reader messages to stderr and remembers the first one of each kind, so that a caller can
 * later show why a read failed or what was left out. Open scopes form a per-thread linked list
 * from the innermost outwards, and a message is offered to each of them. The stored text stays
 * raw; it is shortened only when asked for.
 */
#include "util/mReaderMessage.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace {

thread_local ReaderMessageScope* innermost = nullptr;

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// "name(): " or "class::name(): " at the start.
size_t function_prefix(const std::string& line) {
    // Returns the length to cut: "map::read(): bad size" gives 13, and a line without "(): " after
    // the name gives 0.
    size_t i = 0;
    while (i < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_' || line[i] == ':'))
        ++i;
    if (i > 0 && line.compare(i, 4, "(): ") == 0) return i + 4;
    return 0;
}

// Its first line without the function and path that head it, at most 200 characters.
std::string shortened(const std::string& said, const std::string& path) {
    size_t start = 0;
    std::string line;
    // Leading blank lines are passed over, so a message that starts with a newline still yields
    // text.
    while (start < said.size() && line.empty()) {
        size_t end = said.find('\n', start);
        if (end == std::string::npos) end = said.size();
        line = trimmed(said.substr(start, end - start));
        start = end + 1;
    }
    line.erase(0, function_prefix(line));
    // The path is removed after the function name, since it is expected behind it: "read(): a.bin:
    // too short" becomes "too short".
    if (!path.empty() && line.compare(0, path.size() + 2, path + ": ") == 0)
        line.erase(0, path.size() + 2);
    if (line.size() > 200) line = line.substr(0, 200) + "...";
    return line;
}

}  // namespace

// Scopes must end in reverse order on the thread that made them, since the destructor puts back
// the outer scope it saved.
ReaderMessageScope::ReaderMessageScope() : outer_(innermost) { innermost = this; }

ReaderMessageScope::~ReaderMessageScope() { innermost = outer_; }

void reader_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    reader_message_v(format, args);
    va_end(args);
}

void reader_message_v(const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    std::fputs(text, stderr);
    // Text that is only white space is printed but not kept, or it would take the place of the
    // real first message.
    if (trimmed(text).empty()) return;
    // Outer scopes record it too, but a scope that already holds a message keeps the earlier one.
    for (ReaderMessageScope* scope = innermost; scope; scope = scope->outer_)
        if (scope->first_.empty()) scope->first_ = text;
}

// Kept apart from failures, so data skipped in a successful read does not appear as a reason.
void reader_left_out(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stderr);
    if (trimmed(text).empty()) return;
    for (ReaderMessageScope* scope = innermost; scope; scope = scope->outer_)
        if (scope->left_out_.empty()) scope->left_out_ = text;
}

std::string ReaderMessageScope::reason(const std::string& path) const {
    return shortened(first_, path);
}

std::string ReaderMessageScope::left_out(const std::string& path) const {
    return shortened(left_out_, path);
}
