#ifndef GRAPHICS_MPAGETITLE_H
#define GRAPHICS_MPAGETITLE_H

#include <string>

// What the page title says of a layer: the element shown and, on a line under it, its level,
// valid time and forecast hour.
struct tagPageTitle {
    std::string element;
    std::string detail;  // "500 hPa, valid 2017-04-10 08:00, 240 h forecast"; empty: none
};

// The English word, or its GBK form while Chinese texts are on (as layer titles are).
const char* page_title_word(const char* english, const char* gbk);
// The element of a file's description: the description, or the kind where it is empty or a
// path ("/disk2/diamond/update/zhyb/wt121808.024").
std::string page_title_element(const char* description, const char* kind);
// "500 hPa" for an isobaric level; empty for none (0 or below).
std::string isobaric_level_text(int level);
// The level (may be empty), the valid time, and the forecast hour where it is above 0.
std::string page_title_detail(const std::string& level, int year, int month, int day, int hour,
                              int minute, int forecast_hour);
// The same for a file that gives its base time: the valid time is forecast_hour hours later;
// a two-digit year is of this century, as the grid readers take it.
std::string page_title_detail_from_base(const std::string& level, int year, int month, int day,
                                        int hour, int forecast_hour);

#endif
