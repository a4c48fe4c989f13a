#pragma once
// The command line and the main window's size at start.
#include <string>

struct tagStartArguments {
    bool batch = false;       // "-d"
    std::string config_path;  // "-f" path, at most 259 characters
    bool valid = true;        // false: the usage lines were printed
};

// Parses "-d" and "-f path" (each argument by its first two characters). A bad command line
// prints the usage lines and gives valid false: the program then ends with status 2.
tagStartArguments parse_arguments(int argc, const char* const* argv);
// The three usage lines on the standard error stream.
void usage();

struct tagWindowRect {
    int x, y, width, height;
};
// The main window on a screen: nine tenths of its height, never wider than 16:10; a screen
// wider than twice its height counts with half its width.
tagWindowRect main_window_geometry(int x, int y, int width, int height);
