#include "util/mBoundedText.h"

#include <cstdio>

void mCopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}
