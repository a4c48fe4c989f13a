/*
 * Checks a model that files grids by element, time and level, mostly through grids added one by
 * one with AddGridField and then looked up by index, by value or by iterator. Times and levels are
 * kept sorted whatever the order of the calls, so the expected indexes refer to the sorted lists
 * and not to the order of adding. Later tests cover the placeholder fields derived from existing
 * ones, and the last one the conversion of times to and from text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "data/UniversalModel.h"
#include "data/umDictionaries.h"
#include "data/umTime.h"

namespace {

// Makes a 2 x 2 grid with the values first_value to first_value + 3. The contour fields get odd
// values on purpose, so that a test can tell whether a derived grid has copied them. The malloc'ed
// array is handed to the grid.
micaps_data4 grid_at(int level, double first_value = 0) {
    micaps_data4 g;
    g.nx = 2;
    g.ny = 2;
    g.level = level;
    g.contour_first = 1234;  // an index-only reader's file locator
    g.contour_interval = 99;
    double* v = static_cast<double*>(malloc(4 * sizeof(double)));
    for (int i = 0; i < 4; ++i) v[i] = first_value + i;
    g.set_gridPtr(v);
    return g;
}

void add(UniversalModel& m, int id, int level_type, int level, int hour, int day = 1) {
    // The level is also the grid's first value, so a test can see whether a grid stayed with its
    // level after sorting.
    m.AddGridField(id, "X", "long", level, level_type, "Isobaric", "hPa", 1, "unit", 2024, 1, day,
                   hour, 0, 0, grid_at(level, level));
}

}  // namespace

TEST(UniversalModel, LevelsAreKeptAscendingWithTheirGrids) {
    UniversalModel m;
    for (int level : {500, 850, 700}) add(m, 2, 100, level, 0);
    ASSERT_EQ(m.elements.size(), 1u);
    const tagUniversalModelTemporalData& t = m.elements[0].times[0];
    EXPECT_EQ(t.levels, (std::vector<int>{500, 700, 850}));
    // 700 was added last but sorts into the middle; its first value proves that the grid moved
    // together with the level.
    EXPECT_EQ(t.grids[1].gridPtr()[0], 700);
    EXPECT_EQ(t.level_count, 3);
    // One time gives dimension 3; the next test expects 4 once there are several times, even with
    // a single level.
    EXPECT_EQ(m.elements[0].dimension, 3);
}

TEST(UniversalModel, TimesIntervalAndWarnings) {
    UniversalModel m;
    testing::internal::CaptureStderr();
    add(m, 2, 100, 500, 12);
    add(m, 2, 100, 500, 0);
    add(m, 2, 100, 500, 0, 2);  // 24 h
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const tagUniversalModelElement& e = m.elements[0];
    EXPECT_EQ(e.times.size(), 3u);
    EXPECT_EQ(e.times[0].hour, 0);
    EXPECT_EQ(e.times[1].hour, 12);
    // The base time is the earliest one, although hour 12 was added first.
    EXPECT_EQ(e.base_hour, 0);
    // The interval is in minutes: 24 hours over two steps is 720.
    EXPECT_EQ(e.time_interval, 720);
    EXPECT_EQ(e.dimension, 4);
    testing::internal::CaptureStderr();
    add(m, 2, 100, 500, 6, 2);  // 30 h: 1800 / 3 = 600
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning, in UniversalModel::AddGridField(), inconsistent time range\n");
    EXPECT_EQ(m.elements[0].time_interval, 600);
    testing::internal::CaptureStderr();
    add(m, 2, 100, 500, 6, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning, in UniversalModel::AddGridField(), duplicate data\n");
    // The duplicate adds no fifth time.
    EXPECT_EQ(m.elements[0].times.size(), 4u);
}

TEST(UniversalModel, CommonIndexLayouts) {
    UniversalModel m;
    add(m, 2, 100, 500, 0);
    add(m, 2, 100, 850, 0);
    EXPECT_EQ(m.FindCommonIndexBitCounts(), 0);
    int index = m.MakeCommonIndex(2, 100, 0, 1);
    // The fixed layout packs the id from bit 22, the level type from bit 14, the time index from
    // bit 7 and the level index in the lowest 7 bits. Level 850 is index 1 after 500.
    EXPECT_EQ(index, (2 << 22) | (100 << 14) | (0 << 7) | 1);
    EXPECT_EQ(m.FindGridField(index)->level, 850);
    int id, lt, year, month, day, hour, minute, second, level;
    // Time index 5 does not exist in this model. The id and level type still decode, while the
    // date and level come back as 0.
    m.InterpretCommonIndex(m.MakeCommonIndex(2, 100, 5, 0), id, lt, year, month, day, hour, minute,
                           second, level);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(lt, 100);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(level, 0);

    UniversalModel many;
    // Seven bits reach only index 127. The 130 levels need index 129, so the layout must switch to
    // one with 8 level bits.
    for (int k = 0; k < 130; ++k) add(many, 2, 100, 1000 + k, 0);
    EXPECT_EQ(many.FindCommonIndexBitCounts(), 0);
    EXPECT_EQ(many.variable_layout, 1);
    EXPECT_EQ(many.level_bits, 8);
    micaps_data4* g = many.FindGridField(many.MakeCommonIndex(2, 100, 0, 129));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->level, 1129);

    // An element id beyond 9 bits would alias in the fixed layout.
    UniversalModel big_id;
    add(big_id, 600, 100, 500, 0);
    // 600 - 512 = 88, so in 9 bits the two ids would be the same number and one element would
    // answer for the other.
    add(big_id, 88, 100, 500, 0);
    EXPECT_EQ(big_id.FindCommonIndexBitCounts(), 0);
    EXPECT_EQ(big_id.variable_layout, 1);
    EXPECT_NE(big_id.MakeCommonIndex(600, 100, 0, 0), big_id.MakeCommonIndex(88, 100, 0, 0));
    EXPECT_EQ(big_id.FindGridField(big_id.MakeCommonIndex(600, 100, 0, 0)),
              &big_id.elements[0].times[0].grids[0]);
}

TEST(UniversalModel, PointersStayValidAsTheModelGrows) {
    UniversalModel m;
    add(m, 2, 100, 500, 0);
    micaps_data4* first = m.FindGridField(2, 100, 0, 0);
    tagUniversalModelElement* element = m.FindModelElement(2, 100);
    // The new levels run from 100 to 247, so every one sorts in front of 500 and shifts its index
    // from 0 to 50. The next two loops make the element and time lists grow. Callers may hold
    // these pointers while loading goes on, so growth must not move the objects.
    for (int k = 0; k < 50; ++k) add(m, 2, 100, 100 + k * 3, 0);
    for (int e = 0; e < 50; ++e) add(m, 3 + e, 100, 500, 0);
    for (int h = 1; h < 20; ++h) add(m, 2, 100, 500, h);
    EXPECT_EQ(first->level, 500);
    EXPECT_EQ(element->id, 2);
    // A lookup by date and level has to give the same address as before, not just an equal grid.
    EXPECT_EQ(m.FindGridField(2, 100, 2024, 1, 1, 0, 0, 0, 500), first);
}

TEST(UniversalModel, NeighbourLookups) {
    UniversalModel m;
    for (int level : {1000, 925, 850}) add(m, 2, 100, level, 0);
    // Levels are stored ascending: 850, 925, 1000.
    EXPECT_EQ(m.FindPreviousLevelIndex(2, 100, 0, 1), 0);
    EXPECT_EQ(m.FindNextLevelIndex(2, 100, 0, 2), -1);
    EXPECT_EQ(m.FindNextLevel(2, 100, 2024, 1, 1, 0, 0, 0, 850), 925);
    EXPECT_EQ(m.FindPreviousLevel(2, 100, 2024, 1, 1, 0, 0, 0, 850), -1);
    // A time whose levels were added in descending order by hand.
    tagUniversalModelTemporalData& t = m.elements[0].times[0];
    std::reverse(t.levels.begin(), t.levels.end());
    // The levels now read 1000, 925, 850. Previous means the next lower value, so from 925 at
    // index 1 the answer is 850 at index 2, not index 0.
    EXPECT_EQ(m.FindPreviousLevelIndex(2, 100, 0, 1), 2);

    UniversalModel times;
    for (int h : {0, 12}) add(times, 2, 100, 500, h);
    for (int h : {0, 12}) add(times, 2, 100, 500, h, 2);
    // The four times are 12 hours apart, so 24 hours after index 1 is index 3, and 24 hours before
    // it lies ahead of the first time.
    EXPECT_EQ(times.FindTimeIndexAtRelativeInterval(2, 100, 1, 0, 24), 3);
    EXPECT_EQ(times.FindTimeIndexAtRelativeInterval(2, 100, 1, 0, -24), -1);
    EXPECT_EQ(times.FindNextTimeIndex(2, 100, 3, 0), -1);
    EXPECT_EQ(times.FindPreviousTimeIndex(2, 100, 1, 0), 0);
    // This variant counts positions in the time list, not hours.
    EXPECT_EQ(times.FindTimeIndexAtRelativePosition(2, 100, 0, 0, 2), 2);
    EXPECT_EQ(times.FindTimeIndexAtRelativeInterval(2, 100, 9, 0, 24), -1);
}

TEST(UniversalModel, DefaultFieldsAndSurfaceRemoval) {
    UniversalModel m;
    add(m, 1, 100, 850, 0);
    add(m, 1, 100, 700, 0);
    add(m, 14, 100, 850, 0);
    add(m, 14, 100, 500, 0);
    add(m, 0, 1, 0, 0);
    std::vector<int> found = m.FindElementsOfInterested();
    ASSERT_EQ(found.size(), 1u);
    // Only element 14 at 850 is returned, and 850 is at index 1 because 500 sorts before it.
    // Element 1 is present at 700 and 850 but is not chosen.
    EXPECT_EQ(found[0], m.MakeCommonIndex(14, 100, 0, 1));
    m.RemoveSurfaceElements();
    EXPECT_EQ(m.elements.size(), 2u);
    EXPECT_EQ(m.FindModelElement(0, 1), nullptr);
}

TEST(UniversalModel, IteratorWalksEveryGridInOrder) {
    UniversalModel m;
    EXPECT_TRUE(m.begin() == m.end());
    add(m, 2, 100, 850, 0);
    add(m, 2, 100, 500, 0);
    add(m, 2, 100, 500, 12);
    add(m, 5, 100, 500, 0);
    std::vector<int> levels;
    for (auto it = m.begin(); it != m.end(); ++it) levels.push_back(it->level);
    // The walk goes through the levels of a time, then the times of an element, then the elements.
    // Hour 0 gives 500 and 850, hour 12 gives 500, and element 5 gives the last 500.
    EXPECT_EQ(levels, (std::vector<int>{500, 850, 500, 500}));
}

TEST(UniversalModel, DerivedPlaceholders) {
    UniversalModel m;
    for (int id : {2, 5, 6})
        for (int level : {1000, 850, 700, 500, 300}) add(m, id, 100, level, 0);
    m.AddDerivedGridField();
    std::vector<std::string> names;
    for (const tagUniversalModelElement& e : m.elements)
        if (e.derived) names.push_back(e.name);
    // The order of the list is checked as well as its content.
    EXPECT_EQ(names, (std::vector<std::string>{"TDIFF850_500", "TDIFF700_500", "POT", "POTSE",
                                               "ISOTACH", "WIND", "TADV", "DIV", "VOR", "ABSVOR",
                                               "VORADV", "PV", "IPV", "TVAR"}));
    const tagUniversalModelElement* ipv = m.FindModelElement(28, 113);
    ASSERT_NE(ipv, nullptr);
    EXPECT_STREQ(ipv->level_type_name, "IsentropicLevel");
    ASSERT_EQ(ipv->times[0].grids.size(), 4u);
    EXPECT_EQ(ipv->times[0].levels, (std::vector<int>{300, 315, 330, 350}));
    const micaps_data4& g = ipv->times[0].grids[3];
    // A derived grid is a placeholder: it has the dimensions of its template but no values.
    EXPECT_EQ(g.gridPtr(), nullptr);
    EXPECT_EQ(g.level, 350);        // the target level, not the template's
    EXPECT_EQ(g.contour_first, 0);  // no file locator of the template
    EXPECT_EQ(g.nx, 2);
    const tagUniversalModelElement* tdiff = m.FindModelElement(33, 200);
    ASSERT_NE(tdiff, nullptr);
    EXPECT_EQ(tdiff->times[0].levels, (std::vector<int>{850}));
    // The source grids keep their values.
    EXPECT_NE(m.FindGridField(2, 100, 0, 0)->gridPtr(), nullptr);
    size_t before = m.elements.size();
    // A second call finds the derived elements in place and must not add them again.
    m.AddDerivedGridField();
    EXPECT_EQ(m.elements.size(), before);
}

TEST(UniversalModel, DerivedTemplateHasFewestTimes) {
    UniversalModel m;
    for (int h = 0; h < 10; ++h) {
        add(m, 5, 100, 500, h);
        add(m, 6, 100, 500, h);
        // Element 2 stops after 8 of the 10 hours. The derived element must follow the shortest
        // source, since later times would lack an input.
        if (h < 8) add(m, 2, 100, 500, h);
    }
    add(m, 13, 100, 500, 0);
    m.AddDerivedGridField();
    EXPECT_EQ(m.FindModelElement(15, 100)->times.size(), 8u);
    EXPECT_EQ(m.FindModelElement(13, 100)->derived, 0);  // specific humidity was there already
}

TEST(ModelTimeText, RoundTripAndMissingSeparator) {
    // The text is 19 characters long and needs one more for the terminator.
    char text[20];
    EXPECT_STREQ(timeint2string(text, 2009, 1, 5, 0, 30, 0), "2009-01-05_00:30:00");
    EXPECT_EQ(timeint2string(nullptr, 2009, 1, 5, 0, 30, 0), nullptr);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    EXPECT_EQ(timestring2int(text, 19, &y, &mo, &d, &h, &mi, &s), 0);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20090105);
    EXPECT_EQ(mi, 30);
    // No terminator needed after the given length.
    const char unterminated[19] = {'2', '0', '1', '0', '-', '1', '2', '-', '3', '1',
                                   '_', '2', '3', ':', '5', '9', ':', '5', '8'};
    EXPECT_EQ(timestring2int(unterminated, 19, &y, &mo, &d, &h, &mi, &s), 0);
    EXPECT_EQ(s, 58);
    // The reset makes sure that the year and month checked below come from this call. The blank in
    // place of the underscore makes the call return 1, but the parts before it are already stored.
    y = mo = d = 0;
    EXPECT_EQ(timestring2int("2009-01-05 00:30:00", 19, &y, &mo, &d, &h, &mi, &s), 1);
    EXPECT_EQ(y, 2009);
    EXPECT_EQ(mo, 1);
    EXPECT_EQ(timestring2int(nullptr, 19, &y, &mo, &d, &h, &mi, &s), 1);
    // The std::string makes this a comparison of text and not of two pointers.
    EXPECT_EQ(findLevelCodec(113)->unit, std::string("K"));
    EXPECT_EQ(findLevelCodec(5), nullptr);
}
