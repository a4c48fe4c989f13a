#pragma once

#include <cwchar>

// Digits of n in the base, plus one for a minus sign; 1 for 0.
int GetNumberDigitCount(int n, int base);

// A short decimal text of the value for edit fields: the fewest decimals whose
// printed value lies within the tolerance, an exponent form ("1.5e5") outside
// 1e-3..1e4, always with a decimal point whatever the process locale (read it
// back with a locale-free parser such as QString::toDouble or std::from_chars).
// Never writes more than size characters including the terminator.
// Returns the buffer, or null for a null buffer or size 0.
char* ConvertDoubleToString(char* buffer, int size, double value, double tolerance);
// The same as a wide string; only an exact 0 takes the "0" shortcut.
wchar_t* ConvertDoubleToWideString(wchar_t* buffer, int size, double value, double tolerance);
