#include "decimal_comma_support.h"

#include "util/PolygonTessTriangle.h"
#include "util/mNumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <string>

namespace {

// Exit code of the checks run under the given locale; 0 when all hold.
int checkUnderLocale(const std::string& locale) {
    std::locale::global(std::locale(locale.c_str()));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) != "0,5") return 2;  // the locale did not take effect
    char text[16];
    if (std::strcmp(ConvertDoubleToString(text, 16, 0.25, 1e-9), "0.25") != 0 ||
        std::strcmp(ConvertDoubleToString(text, 16, -2.5e-4, 1e-9), "-2.5e-4") != 0)
        return 3;
    tag_mpoint square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    PolygonTessTriangle t;
    t.maximumArea = 0.05f;
    if (!t.Triangulate(square, 4)) return 4;
    for (const auto& e : t.triangles) {
        const auto& a = t.nodes[e.node[0]];
        const auto& b = t.nodes[e.node[1]];
        const auto& c = t.nodes[e.node[2]];
        double area = 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        if (area > 0.05 + 1e-6) return 5;
    }
    return 0;
}

}  // namespace

// Number texts and the triangulator's switch text keep the decimal point
// under a decimal-comma locale (set process-wide in a child process).
TEST(LocaleIndependence, NumberTextAndTriangulationSwitches) {
    const DecimalCommaLocale decimalComma;
    const std::string locale = decimalComma.name();
    if (locale.empty()) GTEST_SKIP() << "no de_DE locale can be made here";
    testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(std::exit(checkUnderLocale(locale)), testing::ExitedWithCode(0), "");
}
