#pragma once
// Reverses the four bytes of each of count consecutive 32-bit words, in place.
void byteswap(void* data, unsigned int count);
