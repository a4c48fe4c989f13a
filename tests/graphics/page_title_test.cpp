/*
 * Checks the texts that page titles and legends are built from: an element name with a fallback, a
 * detail line of level, time and forecast hour, and a unit found in a data description. The
 * functions work on plain values, so table-driven cases are enough and no toolkit is installed.
 * Only the choice between English and Chinese wording depends on shared state, the static
 * use_chinese_charset.
 */
#include <gtest/gtest.h>

#include "graphics/mDescriptionUnit.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mPageTitle.h"

namespace {

// A description is trimmed, including a carriage return left from a text line, and used as it is.
// A Unix or Windows path, an empty text and null give the fallback.
TEST(PageTitle, ElementIsTheDescriptionUnlessItIsAPathOrEmpty) {
    struct Case {
        const char *description, *want;
    } cases[] = {
        {"EC_850hPa temperature", "EC_850hPa temperature"},
        {"  24 h rain   \r", "24 h rain"},
        {"/disk2/diamond/update/zhyb/wt121808.024", "Synoptic chart"},
        {"D:\\micaps\\wt121808.024", "Synoptic chart"},
        {"", "Synoptic chart"},
        {nullptr, "Synoptic chart"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_title_element(c.description, "Synoptic chart"), c.want)
            << (c.description ? c.description : "null");
}

// Forecast hours are added to the base time, across month and year ends: 2023-12-31 20:00 plus 36
// hours is 2024-01-02 08:00. Without a forecast the time stands without "valid", and levels of 0
// or below give no level text.
TEST(PageTitle, DetailNamesLevelValidTimeAndForecastHour) {
    struct Case {
        int level, year, month, day, hour, forecast;
        const char* want;
    } cases[] = {
        // Base time 2017-03-31 08 plus 240 hours; a two-digit year is of this century.
        {500, 17, 3, 31, 8, 240, "500 hPa, valid 2017-04-10 08:00, 240 h forecast"},
        {850, 2015, 2, 12, 0, 0, "850 hPa, 2015-02-12 00:00"},
        {0, 2023, 12, 31, 20, 36, "valid 2024-01-02 08:00, 36 h forecast"},
        {-1, 15, 1, 21, 8, 0, "2015-01-21 08:00"},
        {500, 0, 0, 0, 0, 0, "500 hPa"},  // no date in the file
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_title_detail_from_base(isobaric_level_text(c.level), c.year, c.month, c.day,
                                              c.hour, c.forecast),
                  c.want);
    EXPECT_EQ(page_title_detail("Surface", 2015, 3, 12, 14, 30, 0), "Surface, 2015-03-12 14:30");
    // With Chinese texts on, as layer titles: GBK "valid time" and "hour forecast".
    mGraphicComponent::use_chinese_charset = true;
    EXPECT_EQ(page_title_detail_from_base("", 2017, 3, 31, 8, 240),
              "\xd3\xd0\xd0\xa7\xca\xb1\xbc\xe4 2017-04-10 08:00, 240"
              "\xd0\xa1\xca\xb1\xd4\xa4\xb1\xa8");
    EXPECT_STREQ(page_title_word("Synoptic chart", "\xcc\xec\xc6\xf8\xcd\xbc"),
                 "\xcc\xec\xc6\xf8\xcd\xbc");
    // The switch is static and would turn later tests' texts Chinese. The checks above are
    // EXPECTs, so this line is reached even when one of them fails.
    mGraphicComponent::use_chinese_charset = false;
}

// Brackets after the unit are passed over when they hold no unit, as the date after (mm) does.
// Chinese unit names come back as their usual symbols.
TEST(DescriptionUnit, TheLastBracketNamingAUnit) {
    struct Case {
        const char *description, *want;
    } cases[] = {
        {"[optimal]-[r24](mm)(2023-04-17_20:00.036:1908)", "mm"},
        {"snow depth \xbb\xfd\xd1\xa9\xc9\xee\xb6\xc8\xa3\xa8\xc0\xe5\xc3\xd7\xa3\xa9",
         "cm"},                                       // snow depth (centimetres), GBK
        {"EC wind (m/s) at 850hPa", "m/s"},           // the level is no unit
        {"height (10gpm)", "10gpm"},                  // digits with a unit
        {"EC_850hPa temperature", ""},                // nothing in brackets
        {"rain (r24)", ""},                           // a name, not a unit
        {"(mm", ""},                                  // never closed
        {"\xa3\xa8\xb0\xd9\xc5\xc1\xa3\xa9", "hPa"},  // full-width brackets
        {nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit_in_description(c.description), c.want)
            << (c.description ? c.description : "null");
}

}  // namespace
