#pragma once
// The batch configuration file: lines "key=value", "#" comments; unknown keys ignored, a later
// line overwrites an earlier one.
#include <string>

struct tagBatchSettings {
    int verbose = 0;
    std::string log_filename;
    std::string oa_combine_dir;  // its presence switches the analysis charts on
    std::string oa_image_out_dir;
    std::string tcgi_dir;  // its presence switches the cyclone-track charts on
    bool do_oa() const { return !oa_combine_dir.empty(); }
    bool do_tcgi() const { return !tcgi_dir.empty(); }
};

// Reads the file into settings; 0, or -1 when it cannot be opened ("talvixd: fail to open
// configuration file." on stderr). The key is the text before the first "=" as it stands (at
// most 31 characters), the value the text after it without trailing blanks (at most 259
// characters); longer ones are refused with a line on stderr, never cut.
int read_config(const char* path, tagBatchSettings& settings);
