#ifndef TALVIX_UTIL_MBOUNDEDTEXT_H
#define TALVIX_UTIL_MBOUNDEDTEXT_H

#include <cstddef>

// Copies text into a fixed-size field, cut to size - 1 bytes and always
// terminated (nothing is written when size is 0); null text gives "".
void mCopyText(char* out, size_t size, const char* text);

#endif
