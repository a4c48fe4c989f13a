#ifndef GRAPHICS_MDESCRIPTIONUNIT_H
#define GRAPHICS_MDESCRIPTIONUNIT_H

#include <string>

// The unit a MICAPS description names in brackets, ASCII or full-width GBK: "(mm)", "(m/s)",
// and the GBK words for centimetre, millimetre, metre and hectopascal as "cm", "mm", "m" and
// "hPa"; the last such bracket counts. Empty when none names a unit.
std::string unit_in_description(const char* description);

#endif
