// Under a decimal-comma locale (LC_ALL wins over LC_NUMERIC in the environment) the program
// still reads and writes numbers with a point once it has started.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialogText.h"
#include "data/micapsGridFiles.h"

namespace {

// de_DE.UTF-8, compiled into a private folder when the system has not generated it.
bool german_locale_available() {
    if (setlocale(LC_ALL, "de_DE.UTF-8")) return true;
    const std::string dir = testing::TempDir() + "locales";
    const std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    const int status = system(command.c_str());  // non-zero on mere warnings too
    (void)status;
    setenv("LOCPATH", dir.c_str(), 1);
    return setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

}  // namespace

TEST(NumericLocale, DecimalCommaUserReadsAndWritesPoints) {
    ASSERT_TRUE(german_locale_available()) << "de_DE.UTF-8 cannot be made (package locales)";
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale really has a decimal comma
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LC_NUMERIC", "C", 1);  // what the environment alone cannot fix
    int argc = 1;
    char arg0[] = "talvix";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    set_numeric_locale_c();  // what main does
    snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0.5");
    EXPECT_EQ(atof("0.5"), 0.5);

    const std::string path = testing::TempDir() + "locale_grid.000";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(
        "diamond 4 t\n15 2 12 8 0 500\n0.5 0.25 100.5 101 30 30.5 2 3 0.5 1 3 1 2\n"
        "1.5 2.25 3 4.75 5 6.125\n",
        f);
    fclose(f);
    micaps_data4 g;
    ASSERT_EQ(read_datatype4(path.c_str(), g), 0);
    EXPECT_EQ(g.lon_step, 0.5);
    EXPECT_EQ(g.lon_start, 100.5);
    EXPECT_EQ(g.gridPtr()[5], 6.125);
    ASSERT_EQ(write_datatype4(path.c_str(), g), 0);
    f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[512] = {0};
    ASSERT_GT(fread(text, 1, sizeof text - 1, f), 0u);
    fclose(f);
    EXPECT_NE(std::string(text).find("100.5"), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("100,5"), std::string::npos) << text;
    micaps_data4 back;
    ASSERT_EQ(read_datatype4(path.c_str(), back), 0);
    EXPECT_EQ(back.gridPtr()[1], 2.25);
}
