// The batch configuration file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/batchConfig.h"

namespace {

// The stream is a temporary, so the text is flushed and the file closed before the path is
// returned. Every call overwrites the same file, so a path from an earlier call then leads to the
// new text.
std::string config_file(const std::string& text) {
    const std::string path = testing::TempDir() + "batch.cfg";
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(BatchConfig, KeysValuesAndRefusals) {
    // One character more than the 259 that the expected message names as the limit.
    const std::string long_value(260, 'x');
    const std::string text =
        "# comment logFile=/nowhere\n"
        "verbose=1\n"
        "logFile= /var/log/talvixd.log \t\n"
        "no equals sign here\n"
        "oa_combine_dir=/data/first\n"
        "oa_combine_dir=/data/combine\n"
        "tcgiDirectory=" +
        long_value +
        "\n"
        "a_key_that_is_much_longer_than_31=1\n"
        "unknown=3\n";
    tagBatchSettings s;
    testing::internal::CaptureStderr();
    // Refused and unknown lines are not fatal: the call still returns 0, and the good lines around
    // them take effect.
    ASSERT_EQ(read_config(config_file(text).c_str(), s), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.verbose, 1);
    EXPECT_EQ(s.log_filename, " /var/log/talvixd.log");  // leading blanks kept, trailing ones cut
    EXPECT_EQ(s.oa_combine_dir, "/data/combine");        // the later line wins
    EXPECT_TRUE(s.do_oa());
    EXPECT_TRUE(s.tcgi_dir.empty());  // refused, not cut
    EXPECT_FALSE(s.do_tcgi());
    EXPECT_NE(err.find("value of tcgiDirectory longer than 259"), std::string::npos) << err;
    EXPECT_NE(err.find("key longer than 31"), std::string::npos) << err;

    // Fresh settings are needed here, since s already holds verbose = 1 and would hide whether the
    // key with a blank was matched.
    tagBatchSettings blank;
    ASSERT_EQ(read_config(config_file("verbose =1\n").c_str(), blank), 0);
    EXPECT_EQ(blank.verbose, 0);  // "verbose " is another key

    testing::internal::CaptureStderr();
    EXPECT_EQ(read_config((testing::TempDir() + "missing.cfg").c_str(), blank), -1);
    // The whole output is compared, so both messages must appear in this order with nothing else
    // around them.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "talvixd: cannot read " + testing::TempDir() +
                  "missing.cfg: No such file or directory\ntalvixd: fail to open configuration "
                  "file.\n");
}
