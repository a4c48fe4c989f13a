// Field helpers shared by the L-band readers.
#ifndef TALVIX_DATA_LBAND_TEXT_H
#define TALVIX_DATA_LBAND_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class micapsTextReader;

namespace lband_text {

void copy(char* field, size_t size, const std::string& token);  // cut to size - 1 bytes
bool number(const std::string& token, float& value);            // whole token, locale-free
int32_t truncated(float value);                                 // toward zero; 9999 out of range
// The next line's tokens into t; false at the end or with fewer than count tokens.
bool line(micapsTextReader& in, std::vector<std::string>& t, size_t count);
// t[first] .. t[first + count - 1] as numbers into out; false on any other token.
bool numbers(const std::vector<std::string>& t, size_t first, size_t count, float* out);

// The reader on the first 16 KiB of the file, which hold a block's head; false when unreadable.
bool open_head(const char* path, micapsTextReader& in);

}  // namespace lband_text

#endif
