/*
 * Turns the tokens of one line into fixed-size text fields and numbers, and opens a file's head
 * for a quick check of its kind.
 */
#include "data/lband_text.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "data/micapsLineTokens.h"
#include "data/micapsTextReader.h"

namespace lband_text {

void copy(char* field, size_t size, const std::string& token) {
    if (size == 0) return;
    // One byte is kept for the terminator: "20231" in a 5-byte field becomes "2023".
    size_t n = token.size() < size - 1 ? token.size() : size - 1;
    memcpy(field, token.data(), n);
    field[n] = '\0';
}

bool number(const std::string& token, float& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first < last && *first == '+') ++first;
    double v = 0;
    auto r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return false;
    value = float(v);
    // A double such as 1e39 is finite but too large for a float, so the narrowed value is checked
    // as well.
    return std::isfinite(value);
}

int32_t truncated(float value) {
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 9999.
    if (!(value > -2147483520.0f && value < 2147483520.0f)) return 9999;
    return int32_t(value);
}

bool line(micapsTextReader& in, std::vector<std::string>& t, size_t count) {
    return read_line_tokens(in, t) && t.size() >= count;
}

bool numbers(const std::vector<std::string>& t, size_t first, size_t count, float* out) {
    for (size_t i = 0; i < count; ++i)
        if (!number(t[first + i], out[i])) return false;
    return true;
}

bool open_head(const char* path, micapsTextReader& in) {
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) return false;
    std::vector<char> head(16 * 1024);
    head.resize(fread(head.data(), 1, head.size(), f));
    fclose(f);
    return in.openBuffer(head.data(), head.size()) == 0;
}

}  // namespace lband_text
