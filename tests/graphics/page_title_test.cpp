#include <gtest/gtest.h>

#include "graphics/mPageTitle.h"

namespace {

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
}

}  // namespace
