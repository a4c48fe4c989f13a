/*
 * Checks how a time is read from names such as 13010108.000, and how such a name is moved by some
 * hours while its directory and extension stay the same.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "analysis/mduFileTime.h"

TEST(OaFileTime, TimeFromAFileName) {
    int y, m, d, h, l;
    ASSERT_EQ(mduGetTimeByFilename("13010108.000", &y, &m, &d, &h, &l), 0);
    EXPECT_EQ(y, 2013);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(l, 0);
    // Two-digit years count from 2000, so 99 means 2099. The return value is 0 on success and 1
    // when the name is null or lacks the extension.
    ASSERT_EQ(mduGetTimeByFilename("99123120.024", &y, &m, &d, &h, &l), 0);
    EXPECT_EQ(y, 2099);
    EXPECT_EQ(l, 24);
    EXPECT_EQ(mduGetTimeByFilename("13010108", &y, &m, &d, &h, &l), 1);
    EXPECT_EQ(mduGetTimeByFilename(nullptr, &y, &m, &d, &h, &l), 1);
}

TEST(OaFileTime, NeighbourTimes) {
    struct Case {
        const char* path;
        int amount;
        const char* expect;  // null: refused
    } cases[] = {
        {"/d/500/13123120.024", 12, "/d/500/14010108.024"},
        {"/d/500/13123120.024", -24, "/d/500/13123020.024"},
        {"/d/500/13123120.024", 0, "/d/500/13123120.024"},
        {"16022820.000", 24, "16022920.000"},  // no directory; leap year
        {"15022820.000", 24, "15030120.000"},
        {"/d/99123120.000", 12, nullptr},   // 2100 has no two-digit year
        {"/d/00010108.000", -12, nullptr},  // nor 1999
        {"/d/short.000", 3, nullptr},
    };
    for (const Case& c : cases) {
        char* out = mduGetFilenameByRelativeTimeInterval(c.path, c.amount, 3);
        if (c.expect) {
            ASSERT_NE(out, nullptr) << c.path;
            EXPECT_EQ(std::string(out), c.expect);
        } else {
            EXPECT_EQ(out, nullptr) << c.path;
        }
        // The new name is the caller's to free, and free does nothing for a refused case's null.
        free(out);
    }
}
