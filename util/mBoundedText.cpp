/*
 * Cuts text to fit a byte limit, either at the exact byte or between characters. mCopyTextWhole
 * takes its cut from mCharacterBoundary, which tests the whole text for UTF-8 first. Testing only
 * the part that fits could fail on a sequence split by the limit.
 */
#include "util/mBoundedText.h"

#include <cstdio>
#include <cstring>

namespace {

bool valid_utf8(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xe  ? 3
                     : (c >> 3) == 0x1e ? 4
                                        : 0;
        if (len == 0 || (len == 2 && c < 0xc2) || i + len > n) return false;
        for (size_t k = 1; k < len; ++k)
            if ((p[i + k] & 0xc0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace

void mCopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

size_t mCharacterBoundary(const char* text, size_t limit) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text);
    if (n <= limit) return n;
    if (valid_utf8(p, n)) {
        // For the bytes E4 B8 AD and limit 2, p[2] and p[1] are continuation bytes, so the cut
        // falls back to 0.
        size_t cut = limit;
        while (cut > 0 && (p[cut] & 0xc0) == 0x80) --cut;
        return cut;
    }
    // GBK trail bytes can lie in the lead byte range, so pairs are found by walking from the
    // start, not back from the limit.
    size_t i = 0;
    while (i < limit) {
        size_t step = p[i] >= 0x81 && p[i] <= 0xfe ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

void mCopyTextWhole(char* out, size_t size, const char* text) {
    // Also keeps size - 1 from wrapping round to a huge limit.
    if (size == 0) return;
    if (!text) text = "";
    size_t n = mCharacterBoundary(text, size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}
