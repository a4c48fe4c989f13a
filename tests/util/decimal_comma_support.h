#ifndef TALVIX_TESTS_UTIL_DECIMAL_COMMA_SUPPORT_H
#define TALVIX_TESTS_UTIL_DECIMAL_COMMA_SUPPORT_H

#include <string>

// Name of a locale whose decimal separator is a comma (de_DE.UTF-8). When
// the system has none compiled, one is generated with localedef into a
// temporary directory and LOCPATH points there. Empty when impossible.
std::string decimalCommaLocaleName();

#endif
