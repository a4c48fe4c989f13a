/*
 * Builds the texts of a page title, taking English or GBK words by the global charset switch.
 * page_title_detail_from_base turns a base time into a valid time and passes it to
 * page_title_detail, which joins the parts that are present with ", ".
 */
#include "graphics/mPageTitle.h"

#include <cstdio>
#include <cstring>

#include "graphics/mGraphicComponent.h"
#include "util/mTime.h"

const char* page_title_word(const char* english, const char* gbk) {
    return mGraphicComponent::use_chinese_charset ? gbk : english;
}

std::string page_title_element(const char* description, const char* kind) {
    std::string text = description ? description : "";
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r\n");
    text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    // A slash or backslash anywhere marks the trimmed text as a path, and kind takes its place; a
    // null kind gives an empty text.
    if (text.empty() || text.find('/') != std::string::npos || text.find('\\') != std::string::npos)
        return kind ? kind : "";
    return text;
}

std::string isobaric_level_text(int level) {
    return level > 0 ? std::to_string(level) + " hPa" : std::string();
}

std::string page_title_detail(const std::string& level, int year, int month, int day, int hour,
                              int minute, int forecast_hour) {
    std::string text = level;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    // A date out of range is left out whole; the level and forecast hour still appear.
    if (year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        char when[48];
        std::snprintf(
            when, sizeof when, "%s%04d-%02d-%02d %02d:%02d",
            forecast_hour > 0 ? page_title_word("valid ", "\xd3\xd0\xd0\xa7\xca\xb1\xbc\xe4 ") : "",
            year % 10000, month, day, hour, minute);
        add(when);
    }
    if (forecast_hour > 0)
        add(std::to_string(forecast_hour) +
            page_title_word(" h forecast", "\xd0\xa1\xca\xb1\xd4\xa4\xb1\xa8"));
    return text;
}

std::string page_title_detail_from_base(const std::string& level, int year, int month, int day,
                                        int hour, int forecast_hour) {
    // Widened before the hours are added, so that month ends and leap years follow the full year:
    // 17-03-31 08 plus 240 h gives 2017-04-10 08:00.
    if (year >= 0 && year <= 99) year += 2000;
    int minute = 0, second = 0;
    if (forecast_hour > 0)
        mTimeAdd(year, month, day, hour, minute, second, unsigned(forecast_hour), MTIME_HOUR);
    return page_title_detail(level, year, month, day, hour, minute, forecast_hour);
}
