/*
 * Fills the batch settings from a text file, one line at a time. read_config checks and opens the
 * path, splits each line at its first equals sign, tests the lengths and lets assign pick the
 * field. A setting without a line keeps the value the caller passed in, and a refused line does
 * not stop the reading.
 */
#include "app/batchConfig.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

const std::size_t kMaxKey = 31, kMaxValue = 259;

// Keys must match exactly, case included. atoi turns text that is no number into 0, so
// "verbose=yes" leaves the value at 0.
void assign(tagBatchSettings& s, const std::string& key, const std::string& value) {
    if (key == "verbose") s.verbose = std::atoi(value.c_str());
    else if (key == "logFile") s.log_filename = value;
    else if (key == "oa_combine_dir") s.oa_combine_dir = value;
    else if (key == "oa_output_image_dir") s.oa_image_out_dir = value;
    else if (key == "tcgiDirectory") s.tcgi_dir = value;
}

}  // namespace

int read_config(const char* path, tagBatchSettings& settings) {
    // Opening a FIFO or a device would wait for a writer: only a regular file is read.
    struct stat st;
    // A failing stat is let through, so that the open below reports the reason.
    if (path && *path && stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "talvixd: %s is not a regular file.\n", path);
        return -1;
    }
    std::ifstream in(path ? path : "");
    if (!path || !*path || !in) {
        if (path && *path)
            std::fprintf(stderr, "talvixd: cannot read %s: %s\n", path, std::strerror(errno));
        std::fprintf(stderr, "talvixd: fail to open configuration file.\n");
        return -1;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Blanks before the equals sign stay in the key: "logFile = a" gives "logFile ", which
        // matches no setting.
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // For a value of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
        // value is erased. The "\r" removes the line ends of Windows files.
        value.erase(value.find_last_not_of(" \t\r\n") + 1);
        if (key.size() > kMaxKey) {
            std::fprintf(stderr, "talvixd: %s:%d: key longer than %zu characters, ignored\n", path,
                         number, kMaxKey);
            continue;
        }
        if (value.size() > kMaxValue) {
            std::fprintf(stderr,
                         "talvixd: %s:%d: value of %s longer than %zu characters, ignored\n", path,
                         number, key.c_str(), kMaxValue);
            continue;
        }
        assign(settings, key, value);
    }
    return 0;
}
