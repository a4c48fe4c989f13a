// Stroke interpreter and the stroke tables it reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mgral/mgralSymbolInterpreter.h"
#include "mgral/mgral_symbol_data.h"
#include "mgral/opengl3/mgral_resource_gl3.h"

namespace {

class TestInterpreter : public mgralSymbolInterpreter {
  public:
    unsigned int getBatchList() override { return 0; }
};

std::vector<std::vector<tag_mpoint>> run(const std::vector<std::vector<int>>& program,
                                         int count = -1) {
    std::vector<int> flat;
    for (const auto& t : program) flat.insert(flat.end(), t.begin(), t.end());
    TestInterpreter in;
    in.interpret(reinterpret_cast<const int(*)[3]>(flat.data()),
                 count < 0 ? static_cast<int>(program.size()) : count);
    std::vector<std::vector<tag_mpoint>> out;
    for (const tag_mline& l : in.lines()) out.push_back(l.points);
    return out;
}

struct NamedTable {
    std::string name;
    const int (*program)[3];
    int count;
};

std::vector<NamedTable> allTables() {
    std::vector<NamedTable> t;
    for (int k = 0; k < 116; ++k)
        t.push_back({k < 105 ? "MW" + std::to_string(k + 2) : "MN" + std::to_string(k - 105),
                     mgral_data_weather_symbols[k], mgral_data_weather_symbol_count[k]});
    const char* family[3] = {"MCL", "MCM", "MCH"};
    for (int k = 0; k < 27; ++k)
        t.push_back({family[k / 9] + std::to_string(k % 9 + 1), mgral_data_cloud_forms[k],
                     mgral_data_cloud_form_count[k]});
#define NAMED(p) t.push_back({#p, p, stroke_count(p)})
    NAMED(mgral_data_wind_calm);
    NAMED(mgral_data_rain_extra_downpour);
    NAMED(mgral_data_rain_shower);
    NAMED(mgral_data_frost);
    NAMED(mgral_data_cyclostropic);
    NAMED(mgral_data_typhoon);
#undef NAMED
    return t;
}

}  // namespace

TEST(SymbolInterpreter, ProgramsBecomeCentredPolylines) {
    // A line of one pen-down move, centred.
    auto lines = run({{888, 10, 0}, {0, 0, 0}});
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_FLOAT_EQ(lines[0][0].x, -5);
    EXPECT_FLOAT_EQ(lines[0][1].x, 5);
    EXPECT_FLOAT_EQ(lines[0][1].y, 0);

    // Consecutive pen-up moves add up: the line starts at x = 10, the circle
    // of radius 1 at the origin holds the left edge at -1.
    lines = run({{777, 1, 0}, {999, 5, 0}, {999, 5, 0}, {888, 10, 0}, {0, 0, 0}});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[1][0].x, 10 - 9.5f);
    EXPECT_FLOAT_EQ(lines[1][1].x, 20 - 9.5f);

    // An unknown op ends the program and drops the line being drawn; so does
    // the count ending before the terminator.
    EXPECT_TRUE(run({{888, 10, 0}, {888, 0, 10}, {5, 0, 0}, {888, 1, 1}}).empty());
    EXPECT_TRUE(run({{888, 10, 0}, {888, 0, 10}, {0, 0, 0}}, 2).empty());
    EXPECT_EQ(run({{999, 0, 0}, {888, 1, 0}, {999, 4, 0}, {888, 1, 0}, {0, 0, 0}}, 4).size(), 1u);
    EXPECT_TRUE(run({{0, 0, 0}}).empty());
}

TEST(SymbolInterpreter, CirclesAreClosedLoopsOfThirtySixPoints) {
    TestInterpreter in;
    in.interpret(MW60, stroke_count(MW60));  // the rain dot: two circles
    ASSERT_EQ(in.lines().size(), 2u);
    const float radius[2] = {10, 5};
    for (int k = 0; k < 2; ++k) {
        const tag_mline& l = in.lines()[k];
        EXPECT_TRUE(l.closed);  // drawn as a loop: no missing last segment
        ASSERT_EQ(l.points.size(), 36u);
        for (const tag_mpoint& p : l.points) {
            EXPECT_NEAR(std::hypot(p.x, p.y), radius[k], 1e-4);
            EXPECT_EQ(p.z, 0.0f);
        }
        EXPECT_NEAR(l.points[9].y, radius[k], 1e-4);  // 90 degrees
    }
    // Lines of pen moves stay open.
    in.interpret(MN1, stroke_count(MN1));
    ASSERT_EQ(in.lines().size(), 2u);
    EXPECT_FALSE(in.lines()[1].closed);
}

// Every table is a well-formed program: known ops only, its one terminator
// last, something drawn, and a size that fits the symbol cell.
TEST(SymbolTables, EveryProgramIsWellFormed) {
    const std::vector<NamedTable> tables = allTables();
    ASSERT_EQ(tables.size(), 116u + 27u + 6u);
    for (const NamedTable& t : tables) {
        SCOPED_TRACE(t.name);
        ASSERT_GT(t.count, 0);
        for (int i = 0; i + 1 < t.count; ++i) {
            const int op = t.program[i][0];
            EXPECT_TRUE(op == 777 || op == 888 || op == 999) << "triple " << i;
            if (op == 777) {
                EXPECT_GT(t.program[i][1], 0) << "triple " << i;
            }
        }
        EXPECT_EQ(t.program[t.count - 1][0], 0);
        TestInterpreter in;
        in.interpret(t.program, t.count);
        ASSERT_FALSE(in.lines().empty());
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const tag_mline& l : in.lines())
            for (const tag_mpoint& p : l.points) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        EXPECT_LE(x1 - x0, 92.0f);
        EXPECT_LE(y1 - y0, 104.0f);
        EXPECT_NEAR(x0 + x1, 0.0f, 1e-3);  // centred
        EXPECT_NEAR(y0 + y1, 0.0f, 1e-3);
    }
}

TEST(SymbolResource, FailedListsHoldTheNoneId) {
    // Without a builder no list can be made: every slot says so with an id
    // that no list has, never with 0, the id of the immediate list.
    mgral_resource_gl3 resource(nullptr);
    for (int slot = 0; slot < mgral_resource::kListCount; ++slot)
        ASSERT_EQ(resource.list(slot), mgral_resource::noList) << slot;
    EXPECT_EQ(resource.windSpeedList(80), mgral_resource::noList);
    EXPECT_EQ(resource.shapeList(9), mgral_resource::noList);
    resource.release_resource();  // nothing to delete, no failure
}
