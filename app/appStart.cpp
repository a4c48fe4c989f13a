/*
 * Turns the command line into a start record and derives the main window's rectangle from a
 * screen's. Parsing stops at the first bad argument and returns a fresh record from invalid(), so
 * options read before it are lost.
 */
#include "app/appStart.h"

#include <cstdio>
#include <cstring>

namespace {

const size_t kMaxPath = 259;

// The compared length is fixed at 2, so "-debug" also counts as "-d".
bool starts(const char* arg, const char* prefix) { return strncmp(arg, prefix, 2) == 0; }

tagStartArguments invalid() {
    usage();
    tagStartArguments a;
    a.valid = false;
    return a;
}

}  // namespace

void usage() {
    fprintf(stderr, "Invalid arguments.\n");
    fprintf(stderr, "Usage: talvix [-d -f config_filename]\n");
    fprintf(stderr, "file names should be in full path.\n");
}

tagStartArguments parse_arguments(int argc, const char* const* argv) {
    tagStartArguments a;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '-') return invalid();
        if (starts(arg, "-d")) {
            a.batch = true;
        } else if (starts(arg, "-f")) {
            // "-f" needs its path; a path longer than the configuration buffer is refused.
            if (i + 1 >= argc || !argv[i + 1] || strlen(argv[i + 1]) > kMaxPath) {
                fprintf(stderr, i + 1 >= argc ? "talvix: -f needs a configuration file\n"
                                              : "talvix: the configuration path is too long\n");
                return invalid();
            }
            // Stepping i past the path keeps the loop from reading it as an option.
            a.config_path = argv[++i];
        } else {
            return invalid();
        }
    }
    return a;
}

tagWindowRect main_window_geometry(int x, int y, int width, int height) {
    // A 3840 x 1080 screen counts as 1920 wide: h is 972, w1 1728 and w2 1555, so the window
    // becomes 1555 x 972.
    if (width > 2 * height) width = width / 2;
    const int h = 9 * height / 10;
    const int w1 = 9 * width / 10;
    const int w2 = 16 * h / 10;
    return {x, y, w1 < w2 ? w1 : w2, h};
}
