#ifndef TALVIX_UTIL_MBOUNDEDTEXT_H
#define TALVIX_UTIL_MBOUNDEDTEXT_H

#include <cstddef>

// Copies text into a fixed-size field, cut to size - 1 bytes and always
// terminated (nothing is written when size is 0); null text gives "".
void mCopyText(char* out, size_t size, const char* text);

// The same, but a cut never splits a character: a text that is valid UTF-8 is
// cut between UTF-8 sequences, any other text between GBK characters (a lead
// byte 0x81-0xFE and its trail byte).
void mCopyTextWhole(char* out, size_t size, const char* text);

// The largest length up to limit at which text can be cut between characters.
size_t mCharacterBoundary(const char* text, size_t limit);

#endif
