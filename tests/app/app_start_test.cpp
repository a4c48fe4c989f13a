/*
 * Checks two start-up functions against tables of cases: the main window's rectangle for a given
 * screen size, and the reading of the command line. The second table also needs the usage text on
 * standard error for each refused command line.
 */
#include <gtest/gtest.h>

#include "app/appStart.h"

TEST(AppStart, WindowGeometry) {
    // Height is nine tenths of the screen's, and width is nine tenths too but at most 1.6 times
    // the height: 3840 x 1080 gives 972 high, and 972 * 1.6 = 1555.2 becomes 1555.
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{1440, 900, 1296, 810}, {3840, 1080, 1555, 972}, {1000, 1000, 900, 900}};
    for (auto& c : cases) {
        tagWindowRect r = main_window_geometry(10, 20, c.w, c.h);
        EXPECT_EQ(r.x, 10);
        EXPECT_EQ(r.y, 20);
        EXPECT_EQ(r.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.eh) << c.w << "x" << c.h;
    }
}

TEST(AppStart, Arguments) {
    std::string longpath(300, 'a');
    struct Case {
        std::vector<const char*> args;
        bool batch, valid;
        const char* config;
    } cases[] = {
        {{"talvix"}, false, true, ""},
        {{"talvix", "-d", "-f", "/tmp/c.cfg"}, true, true, "/tmp/c.cfg"},
        {{"talvix", "-d"}, true, true, ""},
        {{"talvix", "-dx", "-fconfig", "/x"}, true, true, "/x"},
        {{"talvix", "file.000"}, false, false, ""},
        {{"talvix", "-x"}, false, false, ""},
        {{"talvix", "-d", "-f"}, false, false, ""},
        {{"talvix", "-f", longpath.c_str()}, false, false, ""},
    };
    for (auto& c : cases) {
        // Capture must start before the call and end right after it, so each case sees just its
        // own messages.
        testing::internal::CaptureStderr();
        tagStartArguments a = parse_arguments(int(c.args.size()), c.args.data());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(a.batch, c.batch) << c.args.size();
        EXPECT_EQ(a.valid, c.valid) << c.args.size();
        EXPECT_EQ(a.config_path, c.config);
        if (!c.valid) {
            EXPECT_NE(err.find("Usage: talvix [-d -f config_filename]\n"), std::string::npos);
        }
    }
}
