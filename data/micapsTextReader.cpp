/*
 * Holds a whole file in memory and hands it out as tokens parted by blanks, line ends or zero
 * bytes. open() or openBuffer() fills the buffer; after that the token reads go through
 * nextToken(), which skips separators, moves the position and notes the token's line. A token that
 * turns out to be no number has still been consumed, so trying it another way takes a seek() back.
 * fail() stores the reason with its line number as the error text.
 */
#include "data/micapsTextReader.h"

#include <strings.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/mReaderMessage.h"

namespace {

const size_t kMaxFileBytes = size_t(1) << 30;  // 1 GiB: far beyond any real MICAPS file

// The file's size, or -1 when it has none (a pipe).
long long file_size(FILE* f) {
    long long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = ftello(f);
    std::rewind(f);
    return size;
}

inline bool is_separator(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0;
}

// Locale-independent parse of a whole token as a finite double.
bool parse_double(const unsigned char* s, size_t n, double& value) {
    const char* first = reinterpret_cast<const char*>(s);
    const char* last = first + n;
    // from_chars() takes a minus sign but no plus sign.
    if (first < last && *first == '+') ++first;
    if (first == last || *first == '+') return false;
    double v = 0;
    std::from_chars_result r = std::from_chars(first, last, v, std::chars_format::general);
    // Rejects a token with a rest, such as "12abc", and the words "inf" and "nan", which
    // from_chars() accepts.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parse_int(const unsigned char* s, size_t n, int& value) {
    const char* first = reinterpret_cast<const char*>(s);
    const char* last = first + n;
    if (first < last && *first == '+') ++first;
    int v = 0;
    std::from_chars_result r = std::from_chars(first, last, v, 10);
    if (first != last && r.ec == std::errc() && r.ptr == last) {
        value = v;
        return true;
    }
    // Integral reals ("1.0", "850.") are written by some producers where integers belong.
    double d = 0;
    // "850." stops the integer parse at the point and passes here as 850, while "850.5" is
    // refused; the range is tested because a cast from outside it is undefined.
    if (!parse_double(s, n, d) || d != std::floor(d) || d < INT_MIN || d > INT_MAX) return false;
    value = static_cast<int>(d);
    return true;
}

// Length of the longest prefix of s (n bytes) that fits in limit bytes without splitting a
// double-byte GBK character (lead byte 0x81..0xFE followed by one more byte).
size_t whole_character_prefix(const unsigned char* s, size_t n, size_t limit) {
    size_t i = 0;
    while (i < n) {
        // With bytes 0x41 0xB0 0xA1 and limit 2, the first takes one byte and the pair would end
        // at 3, so the result is 1. A lead byte at the very end counts as a single byte.
        size_t width = (s[i] >= 0x81 && s[i] <= 0xFE && i + 1 < n) ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    return i;
}

}  // namespace

micapsTextReader::micapsTextReader()
    : data_(nullptr), size_(0), pos_(0), line_(1), token_line_(1) {}

micapsTextReader::~micapsTextReader() { free(data_); }

int micapsTextReader::open(const char* path) {
    free(data_);
    data_ = nullptr;
    size_ = pos_ = 0;
    line_ = token_line_ = 1;
    error_.clear();
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        error_ = "cannot open the file";
        return -1;
    }
    const long long size = file_size(f);
    if (size > (long long)kMaxFileBytes) {
        fclose(f);
        error_ = "the file is too large: " + std::to_string(size) +
                 " bytes, more than any MICAPS file holds";
        reader_message("micapsTextReader::open(): %s: %s\n", path, error_.c_str());
        return -1;
    }
    // The spare byte lets the first fread() come back short and end the loop: 100000 bytes are
    // read into 100001. Without a known size the buffer starts at 64 KiB and doubles.
    size_t capacity = size >= (1 << 16) ? size_t(size) + 1 : size_t(1) << 16, used = 0;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(capacity));
    while (buffer) {
        size_t got = fread(buffer + used, 1, capacity - used, f);
        used += got;
        if (used < capacity) break;
        // A stream without a size is not covered by the test above, so its growth is stopped here.
        if (capacity >= kMaxFileBytes) {
            free(buffer);
            fclose(f);
            error_ = "the file is too large";
            return -1;
        }
        capacity *= 2;
        unsigned char* grown = static_cast<unsigned char*>(realloc(buffer, capacity));
        // A failed realloc() leaves the old block allocated; the null buffer then ends the loop.
        if (!grown) free(buffer);
        buffer = grown;
    }
    // A short fread() means either the end or an error, and only the stream can tell which, so
    // this comes before fclose().
    bool failed = ferror(f) != 0;
    fclose(f);
    if (!buffer) {
        error_ = "memory allocation error";
        return -1;
    }
    if (failed) {
        free(buffer);
        error_ = "read error";
        return -1;
    }
    data_ = buffer;
    size_ = used;
    // A UTF-8 byte order mark left by an editor is not part of the first token.
    if (size_ >= 3 && data_[0] == 0xEF && data_[1] == 0xBB && data_[2] == 0xBF) pos_ = 3;
    return 0;
}

// Copies the bytes, so the caller may release its own as soon as this returns.
int micapsTextReader::openBuffer(const void* data, size_t size) {
    free(data_);
    data_ = nullptr;
    size_ = pos_ = 0;
    line_ = token_line_ = 1;
    error_.clear();
    // malloc(0) may return null, which would look like a lack of memory.
    data_ = static_cast<unsigned char*>(malloc(size ? size : 1));
    if (!data_) {
        error_ = "memory allocation error";
        return -1;
    }
    if (size) memcpy(data_, data, size);
    size_ = size;
    if (size_ >= 3 && data_[0] == 0xEF && data_[1] == 0xBB && data_[2] == 0xBF) pos_ = 3;
    return 0;
}

void micapsTextReader::skipSeparators() {
    while (pos_ < size_ && is_separator(data_[pos_])) {
        unsigned char c = data_[pos_++];
        // LF ends a line; a CR ends one only when no CR or LF follows (CR CR LF is one end).
        if (c == '\n' ||
            (c == '\r' && (pos_ >= size_ || (data_[pos_] != '\r' && data_[pos_] != '\n'))))
            ++line_;
    }
}

// The token is a view into data_ without a terminator, valid until the next open() or
// openBuffer().
bool micapsTextReader::nextToken(const unsigned char*& start, size_t& length) {
    skipSeparators();
    if (pos_ >= size_) return false;
    // Kept apart from line_, which moves on when later separators are skipped, so line() still
    // names the last token's line.
    token_line_ = line_;
    size_t begin = pos_;
    while (pos_ < size_ && !is_separator(data_[pos_])) ++pos_;
    start = data_ + begin;
    length = pos_ - begin;
    return true;
}

void micapsTextReader::fail(const char* reason, const unsigned char* token, size_t length) {
    char text[96];
    if (token) {
        // Show at most 24 bytes of the offending token, printable ASCII only.
        char shown[32];
        size_t n = 0;
        for (size_t i = 0; i < length && n < 24; ++i)
            shown[n++] = (token[i] >= 0x20 && token[i] < 0x7F) ? static_cast<char>(token[i]) : '?';
        shown[n] = '\0';
        snprintf(text, sizeof text, "line %d: %s \"%s%s\"", token_line_, reason, shown,
                 length > n ? "..." : "");
    } else {
        snprintf(text, sizeof text, "line %d: %s", line_, reason);
    }
    error_ = text;
}

bool micapsTextReader::readWord(char* out, size_t capacity) {
    const unsigned char* s;
    size_t n;
    if (!nextToken(s, n)) {
        fail("unexpected end of file", nullptr, 0);
        return false;
    }
    // A token that does not fit with its terminator is refused here, where readText() cuts it.
    if (capacity == 0 || n >= capacity) {
        fail("token too long:", s, n);
        return false;
    }
    memcpy(out, s, n);
    out[n] = '\0';
    return true;
}

bool micapsTextReader::readText(char* out, size_t capacity) {
    const unsigned char* s;
    size_t n;
    if (!nextToken(s, n)) {
        fail("unexpected end of file", nullptr, 0);
        return false;
    }
    if (capacity == 0) return false;
    size_t keep = whole_character_prefix(s, n, capacity - 1);
    memcpy(out, s, keep);
    out[keep] = '\0';
    return true;
}

bool micapsTextReader::readInt(int& value) {
    const unsigned char* s;
    size_t n;
    if (!nextToken(s, n)) {
        fail("unexpected end of file", nullptr, 0);
        return false;
    }
    if (!parse_int(s, n, value)) {
        fail("not an integer:", s, n);
        return false;
    }
    return true;
}

bool micapsTextReader::readDouble(double& value) {
    const unsigned char* s;
    size_t n;
    if (!nextToken(s, n)) {
        fail("unexpected end of file", nullptr, 0);
        return false;
    }
    if (!parse_double(s, n, value)) {
        fail("not a number:", s, n);
        return false;
    }
    return true;
}

// Stops at the first bad token and returns its index, so values before it are set and a result
// below count means failure.
size_t micapsTextReader::readDoubles(double* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!readDouble(values[i])) return i;
    return count;
}

bool micapsTextReader::skipToken() {
    const unsigned char* s;
    size_t n;
    if (!nextToken(s, n)) {
        fail("unexpected end of file", nullptr, 0);
        return false;
    }
    return true;
}

bool micapsTextReader::skipLine() {
    while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
    // A last line without a line end gives false, though the position has moved to the end.
    if (pos_ >= size_) return false;
    while (pos_ < size_ && data_[pos_] == '\r') ++pos_;
    if (pos_ < size_ && data_[pos_] == '\n') ++pos_;
    ++line_;
    return true;
}

// Looks ahead without moving, because nextToken() would run on into the next line.
bool micapsTextReader::tokenOnLine() {
    size_t p = pos_;
    while (p < size_ && is_separator(data_[p])) {
        if (data_[p] == '\n' || data_[p] == '\r') return false;
        ++p;
    }
    return p < size_;
}

bool micapsTextReader::atEnd() {
    skipSeparators();
    return pos_ >= size_;
}

int micapsTextReader::line() const { return token_line_; }

void micapsTextReader::seek(size_t offset) {
    pos_ = offset < size_ ? offset : size_;
    line_ = 1;
    // Counts again from the first byte by the rule of skipSeparators(), so a seek costs time in
    // proportion to the offset.
    for (size_t i = 0; i < pos_; ++i)
        if (data_[i] == '\n' || (data_[i] == '\r' && (i + 1 >= size_ || (data_[i + 1] != '\r' &&
                                                                         data_[i + 1] != '\n'))))
            ++line_;
    token_line_ = line_;
}

// Gives -2 for a wrong first word or type and -1 for other failures.
int micapsTextReader::readHeader(int& type, char* description, size_t capacity) {
    const unsigned char* s;
    size_t n;
    if (!nextToken(s, n)) {
        fail("empty file", nullptr, 0);
        return -1;
    }
    if (n != 7 || strncasecmp(reinterpret_cast<const char*>(s), "diamond", 7) != 0) {
        fail("not a MICAPS file, first word", s, n);
        return -2;
    }
    if (!nextToken(s, n)) {
        fail("no type number", nullptr, 0);
        return -1;
    }
    if (!parse_int(s, n, type)) {
        fail("type is not a number:", s, n);
        return -2;
    }
    if (capacity == 0) return -1;
    description[0] = '\0';
    // The description may also stand on a later line; only the end of the data is an error.
    if (!tokenOnLine() && atEnd()) {
        fail("no description", nullptr, 0);
        return -1;
    }
    if (!readText(description, capacity)) return -1;
    // Descriptions with blanks: take further words of the first line up to the first number.
    size_t used = strlen(description);
    while (tokenOnLine()) {
        // A number belongs to the caller, so the look at it is undone. In "diamond 4 Height 500hPa
        // 24" the description becomes "Height 500hPa" and the next read gives 24.
        size_t save = pos_;
        int save_line = line_, save_token_line = token_line_;
        nextToken(s, n);
        double ignored;
        if (parse_double(s, n, ignored)) {
            pos_ = save;
            line_ = save_line;
            token_line_ = save_token_line;
            break;
        }
        // Needs room for the blank, one more byte and the terminator; words that no longer fit are
        // still consumed.
        if (used + 1 < capacity - 1) {
            description[used++] = ' ';
            size_t keep = whole_character_prefix(s, n, capacity - 1 - used);
            memcpy(description + used, s, keep);
            used += keep;
            description[used] = '\0';
        }
    }
    return 0;
}
