// When the batch charts are made: hand-picked dates and python3's datetime for two whole years.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/batchSchedule.h"

// Traced for 02:30 on 1 March 2024: hours up to 3 go two days back and take the 20 analysis,
// giving 24022820. The product time first loses eight hours, giving 18:30 on 29 February, and
// hours 8 to 19 take the 00 run, giving 2024022900.
TEST(BatchSchedule, AnalysisAndProductTimes) {
    struct Case {
        tagBatchClock now;
        const char* oa;
        bool upper_air;
        const char* tcgi;
    } cases[] = {
        {{2024, 3, 1, 2, 30},
         "24022820",
         true,
         "2024022900"},  // two days back over a leap February
        {{2023, 3, 1, 2, 30}, "23022720", true, "2023022800"},
        {{2024, 6, 15, 10, 0},
         "24061408",
         true,
         "2024061412"},  // 02:00 less a day: the 12 run before
        {{2024, 6, 15, 17, 0}, "24061414", false, "2024061500"},
        {{2024, 6, 15, 4, 0}, "24061402", false, "2024061412"},
        {{2024, 6, 15, 22, 0}, "24061420", true, "2024061500"},
        {{2025, 1, 1, 5, 0},
         "24123102",
         false,
         "2024123112"},  // 21:00 on 31 December, no further day
        {{2025, 1, 1, 3, 59}, "24123020", true, "2024123100"},
    };
    for (const Case& c : cases) {
        const tagAnalysisTime oa = oa_analysis_time(c.now);
        EXPECT_EQ(oa.text, c.oa) << c.now.month << "/" << c.now.day << " " << c.now.hour;
        // Upper-air charts belong to the 08 and 20 analyses; the cases at 02 and 14 expect false.
        EXPECT_EQ(oa_upper_air_hour(oa.hour), c.upper_air) << c.oa;
        EXPECT_EQ(tcgi_product_time(c.now).text, c.tcgi)
            << c.now.month << "/" << c.now.day << " " << c.now.hour;
    }
}

TEST(BatchSchedule, InjectedClock) {
    tagBatchClock t{};
    EXPECT_TRUE(parse_batch_clock("2024-03-01T02:30", &t));
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 2);
    EXPECT_EQ(t.minute, 30);
    // Each string breaks one rule: empty, a day the month lacks, hour 24, a blank in place of the
    // T, a trailing character, and no date at all.
    for (const char* bad : {"", "2024-02-30T01:00", "2024-03-01T24:00", "2024-03-01 02:30",
                            "2024-03-01T02:30x", "tomorrow"})
        EXPECT_FALSE(parse_batch_clock(bad, &t)) << bad;
}

// Every hour of 2024 (leap) and 2023 against an independent computation with datetime.
TEST(BatchSchedule, AgreesWithPythonDatetime) {
    // The script stands inside double quotes for the shell, so its Python strings use single
    // quotes. It states both rules afresh, sharing no code with the functions under test, and
    // prints the clock's four fields followed by the two expected texts.
    const char* script =
        "/usr/bin/python3 -c \""
        "import datetime as D\n"
        "for y in (2023, 2024):\n"
        "  t = D.datetime(y, 1, 1)\n"
        "  while t.year == y:\n"
        "    h = t.hour\n"
        "    d = t.date() - D.timedelta(days=2 if h <= 3 else 1)\n"
        "    a = 20 if h <= 3 or h >= 22 else (2 if h <= 9 else (8 if h <= 15 else 14))\n"
        "    p = t - D.timedelta(hours=8)\n"
        "    p = p - D.timedelta(days=1) if p.hour <= 7 else p\n"
        "    r = 0 if 8 <= p.hour <= 19 else 12\n"
        "    print(t.strftime('%Y %m %d %H'), d.strftime('%y%m%d') + '%02d' % a, "
        "p.strftime('%Y%m%d') + '%02d' % r)\n"
        "    t += D.timedelta(hours=1)\n"
        "\"";
    FILE* in = popen(script, "r");
    ASSERT_NE(in, nullptr);
    int y, mo, d, h, lines = 0, wrong = 0;
    char oa[16], tcgi[16];
    // The width 15 leaves room for the terminating null in the 16-byte buffers. Reading stops at
    // the first line that does not yield all six fields.
    while (std::fscanf(in, "%d %d %d %d %15s %15s", &y, &mo, &d, &h, oa, tcgi) == 6) {
        ++lines;
        const tagBatchClock now{y, mo, d, h, 0};
        if (oa_analysis_time(now).text != oa || tcgi_product_time(now).text != tcgi) {
            // Only the first four mismatches are printed, though all are counted, so a broken rule
            // does not flood the output.
            if (++wrong < 5)
                ADD_FAILURE() << y << "-" << mo << "-" << d << " " << h << ": " << oa << " "
                              << tcgi;
        }
    }
    pclose(in);
    // popen succeeds even when the shell cannot run python3, and the loop then reads nothing.
    // Requiring 731 * 24 = 17544 lines keeps such a run from passing with no mismatches.
    EXPECT_EQ(lines, (365 + 366) * 24);
    EXPECT_EQ(wrong, 0);
}
