/*
 * Checks the country, province and city tables row by row for unique codes, value ranges and a few
 * known entries. It then runs the lookup functions over the same tables, with codes that are
 * present and with codes that are not, for which they give -1, null or zero. Codes link the
 * tables: a province row repeats its country's code and a city id has it built in. No test writes
 * to the tables, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "map/core/mMapCities.h"
#include "map/core/mMapCountries.h"
#include "map/core/mMapProvinces.h"

namespace {

TEST(CountryTable, RowsInDialogOrderWithUniqueCodes) {
    EXPECT_STREQ(mMapCountries[0].name, "World");
    EXPECT_STREQ(mMapCountries[0].alpha3, "ALL");
    // A set drops duplicates, so its size equals the row count only when no code occurs twice.
    std::set<int> codes;
    for (const tagMapCountry& c : mMapCountries) {
        codes.insert(c.code);
        EXPECT_EQ(std::strlen(c.alpha2), 2u) << c.name;
        EXPECT_EQ(std::strlen(c.alpha3), 3u) << c.name;
        // Only code 10 may have a projection type other than 1 or 2.
        EXPECT_TRUE(c.projection_type == 1 || c.projection_type == 2 || c.code == 10) << c.name;
    }
    EXPECT_EQ(codes.size(), size_t(MAP_COUNTRY_COUNT));
    // Table order, not alphabetical.
    int burundi = find_map_country(108), belarus = find_map_country(112);
    EXPECT_EQ(belarus, burundi + 1);
    EXPECT_STREQ(mMapCountries[belarus].name, "Belarus");
    EXPECT_STREQ(mMapCountries[find_map_country(156)].alpha2, "CN");
    EXPECT_EQ(find_map_country(12345), -1);
}

TEST(CountryTable, DefaultProjectionsAndColours) {
    const tagMapCountry& gb = mMapCountries[find_map_country(826)];
    EXPECT_STREQ(gb.name, "United Kingdom");
    EXPECT_EQ(gb.projection_type, 1);
    EXPECT_EQ(gb.center_lon, 0);
    EXPECT_EQ(gb.center_lat, 55);
    EXPECT_EQ(gb.scale_ruler, 320);
    const tagMapCountry& kp = mMapCountries[find_map_country(408)];
    const tagMapCountry& kr = mMapCountries[find_map_country(410)];
    EXPECT_EQ(kp.center_lon, kr.center_lon);
    EXPECT_EQ(kp.center_lat, 36);
    EXPECT_EQ(mMapCountries[find_map_country(56)].center_lat, 50.7f);
    EXPECT_EQ(map_country_color(0), 0xFFF2EFE8u);
    EXPECT_EQ(map_country_color(2), 0xFF984807u);  // Albania: index 11
    EXPECT_EQ(map_country_color(170), 0u);
    std::set<int> border(country_codecs, country_codecs + MAP_WORLD_BORDER_COUNT);
    EXPECT_EQ(border.size(), size_t(MAP_WORLD_BORDER_COUNT));
    EXPECT_EQ(country_codecs[0], 28);
    EXPECT_EQ(country_codecs[MAP_WORLD_BORDER_COUNT - 1], 158);
}

TEST(ProvinceTables, CountsNumbersAndColours) {
    struct {
        int country, rows;
    } tables[] = {{36, 12},  {76, 28},  {124, 14}, {156, 33}, {250, 23}, {276, 17},
                  {380, 21}, {392, 48}, {724, 19}, {826, 5},  {840, 52}};
    for (auto& t : tables) {
        // Starts at -1 so that a lookup that leaves the count unset fails the comparison below.
        int count = -1;
        const tagMapProvince* table = get_province_table(t.country, &count);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(count, t.rows) << t.country;
        EXPECT_EQ(std::wstring(table[0].name), L"All");
        for (int row = 0; row < count; ++row) {
            EXPECT_EQ(table[row].country, t.country);
            if (t.country != 250) {
                EXPECT_EQ(table[row].province, row);
            }
            // Row 0 is the "All" entry and is exempt from the colour range 1 to 7.
            if (row > 0) {
                EXPECT_TRUE(table[row].color_index >= 1 && table[row].color_index <= 7);
            }
        }
    }
    // Starts non-zero, so the zero below proves that a failed lookup clears the count.
    int count = 7;
    EXPECT_EQ(get_province_table(643, &count), nullptr);
    EXPECT_EQ(count, 0);
    const tagMapProvince* gb = get_province_table(826, &count);
    EXPECT_EQ(std::wstring(gb[2].name), L"Northern Ireland");
    // France numbers its regions apart from the rows.
    EXPECT_EQ(province_number_of_row(250, 1), 11);
    EXPECT_EQ(province_number_of_row(250, 22), 94);
    EXPECT_EQ(find_province_row(250, 53), 13);
    EXPECT_EQ(province_number_of_row(156, 31), 31);
    // France has 23 rows, 0 to 22, so row 23 is the first one past the end.
    EXPECT_EQ(province_number_of_row(250, 23), -1);
    EXPECT_EQ(find_province_row(643, 1), -1);
    // Beijing: colour index 4, drawn opaque; a country without a table takes region mod 7.
    EXPECT_EQ(map_province_color(156, 1), 0xFFFFFCBAu);
    // Region 9 gives 9 mod 7 = 2.
    EXPECT_EQ(map_province_color(643, 9), 0xFFD7ECD2u);
    // Row 0 has a zero alpha byte, unlike the opaque 0xFF of the province above.
    EXPECT_EQ(map_province_color(156, 0), 0x00CCC1DAu);
}

TEST(CityTable, IdsKindsAndPositions) {
    std::set<int> ids;
    int capitals = 0;
    for (const tagMapCity& c : mMapCities) {
        ids.insert(c.id);
        // The id carries the country code: 11560001 / 10000 is 1156, and less 1000 that is 156.
        // The last four digits are free to number the cities within a country.
        EXPECT_EQ(c.id / 10000 - 1000, c.country) << c.name;
        EXPECT_TRUE(c.kind >= 0 && c.kind <= 3);
        // The lengths agree only while each character of the name takes a single byte, so an
        // accented name in UTF-8 would fail here.
        EXPECT_EQ(std::wstring(c.wname).size(), std::strlen(c.name));
        EXPECT_TRUE(c.lon > -180 && c.lon < 180 && c.lat > -90 && c.lat < 90) << c.name;
        if (c.kind == 0) ++capitals;
    }
    EXPECT_EQ(ids.size(), size_t(MAP_CITY_COUNT));
    EXPECT_EQ(capitals, 87);
    EXPECT_STREQ(mMapCities[0].name, "Algiers");
    EXPECT_STREQ(mMapCities[MAP_CITY_COUNT - 1].name, "Sanaa");
    for (const tagMapCity& c : mMapCities)
        if (std::strcmp(c.name, "Beijing") == 0) {
            EXPECT_NEAR(c.lon, 116.4, 0.2);
            EXPECT_NEAR(c.lat, 39.9, 0.2);
            EXPECT_EQ(c.id, 11560001);
        }
}

}  // namespace
