// Field helpers shared by the L-band readers.
#ifndef TALVIX_DATA_LBAND_TEXT_H
#define TALVIX_DATA_LBAND_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace lband_text {

void copy(char* field, size_t size, const std::string& token);  // cut to size - 1 bytes
bool number(const std::string& token, float& value);           // whole token, locale-free
int32_t truncated(float value);                                 // toward zero; 9999 out of range

}  // namespace lband_text

#endif
