#ifndef LAYERS_IMAGES_MMULTICHANNELNAMES_H
#define LAYERS_IMAGES_MMULTICHANNELNAMES_H

#include <string>

// "year年month月day日hour时minute分" in GBK, with the year as "%4d" (two-digit
// years as 20yy) and the other numbers with two digits.
std::string satellite_date_text(int year, int month, int day, int hour, int minute);

#endif
