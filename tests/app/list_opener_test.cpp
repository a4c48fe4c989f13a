// Type-10 lists: each entry opens the newest file of its directory, "Z:" paths lie under the
// data directory, and a list never follows another list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"

namespace {

// One sample serves for every entry, since the tests tell the opened files apart by their paths
// and not by their contents.
const std::string kSample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type3/15012908.dat";

// Gives each test a numbered directory of its own and an empty layer list. The data directory is a
// global that some tests overwrite, so it is saved before and put back after each one.
class ListOpener : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(init_global_settings());
        gl_man.remove_all_layers();
        std::strcpy(saved_root, gAppPreferences.data_directory);
        // The counter gives lists1/, lists2/ and so on. Separate directories matter because the
        // choice of the newest file depends on whatever else lies in the folder.
        root = testing::TempDir() + "lists" + std::to_string(++runs) + "/";
        mkdir(root.c_str(), 0755);
    }
    void TearDown() override {
        gl_man.remove_all_layers();
        std::strcpy(gAppPreferences.data_directory, saved_root);
    }
    // Creates the path one level at a time, as mkdir makes no parents: "obs/sfc" gives root/obs/
    // and then root/obs/sfc/. The result ends in "/", so a file name can be appended directly.
    std::string folder(const std::string& relative) {
        std::string path = root;
        size_t start = 0;
        while (start < relative.size()) {
            size_t slash = relative.find('/', start);
            // At the last part slash is npos, and substr cuts the huge length down to what is left
            // of the string.
            path += relative.substr(start, slash - start) + "/";
            mkdir(path.c_str(), 0755);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return path;
    }
    static void copy_sample(const std::string& to) {
        std::ifstream in(kSample, std::ios::binary);
        std::ofstream(to, std::ios::binary) << in.rdbuf();
    }
    // The count goes into the header as given and is not derived from the entries, so the caller
    // must keep the two in step.
    std::string list(const std::string& where, const std::string& entries, int count) {
        const std::string path = where + "list.txt";
        std::ofstream(path) << "diamond 10 " << count << "\n" << entries;
        return path;
    }
    // Replaces messages with the error output of this one call, so checks on it concern the latest
    // list. Both captures are ended here because gtest allows one at a time for each stream.
    bool open(const std::string& path) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = process_micaps_file(path.c_str(), true);
        messages = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return ok;
    }
    std::string opened(int index) const {
        return gl_man.graphics_layers[size_t(index)].layer->filename();
    }

    static int runs;
    char saved_root[260];
    std::string root, messages;
};
int ListOpener::runs = 0;

TEST_F(ListOpener, DriveZEntryOpensTheNewestFileUnderTheDataDirectory) {
    const std::string plot = folder("surface/plot");
    // Compared as text "9" would come last; as numbers 10 is the newest.
    for (const char* name : {"9", "10", "2"}) copy_sample(plot + name);
    std::snprintf(gAppPreferences.data_directory, 260, "%s", root.c_str());  // its "/" is dropped
    ASSERT_TRUE(open(list(folder("lists"), "Z:\\surface\\plot\\ NoSuffix 0\n", 1))) << messages;
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(opened(0), plot + "10");  // digit names in numeric order
    EXPECT_NE(messages.find("workingDir = " + plot), std::string::npos) << messages;
}

TEST_F(ListOpener, EachEntryHasItsOwnSuffixFilter) {
    const std::string first = folder("a"), second = folder("b");
    copy_sample(first + "15012908.000");
    // This name is the later of the two, so it would be picked if the .000 filter of the first
    // entry were not applied.
    copy_sample(first + "15012909.txt");
    copy_sample(second + "7");
    const std::string entries = first + " .000 0\n" + second + " NoSuffix 0\n";
    ASSERT_TRUE(open(list(folder("lists"), entries, 2))) << messages;
    ASSERT_EQ(gl_man.layer_count(), 2);
    EXPECT_EQ(opened(0), first + "15012908.000");
    EXPECT_EQ(opened(1), second + "7");
}

// Folders named without a separator, or relative ones, lie beside the list.
TEST_F(ListOpener, RelativeFoldersLieBesideTheList) {
    // Both folders are made below the list's own directory, and the entries name them relative to
    // it.
    const std::string lists = folder("lists"), plain = folder("lists/plain"),
                      deeper = folder("lists/obs/sfc");
    copy_sample(plain + "15012908.000");
    copy_sample(deeper + "15012909.000");
    ASSERT_TRUE(open(list(lists, "plain .000 0\nobs/sfc .000 0\n", 2))) << messages;
    ASSERT_EQ(gl_man.layer_count(), 2) << messages;
    EXPECT_EQ(opened(0), plain + "15012908.000");
    EXPECT_EQ(opened(1), deeper + "15012909.000");
}

TEST_F(ListOpener, AListInItsOwnDirectoryAndTooLongDirectoriesStopWithAMessage) {
    // The entry names the very folder the list is written to, next to one sample.
    const std::string here = folder("self");
    copy_sample(here + "1");
    // The newest name of the folder is the list itself: it is not opened again.
    EXPECT_FALSE(open(list(here, here + " NoSuffix 0\n", 1)));
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_NE(messages.find("found while opening a list is skipped"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("no entry of the list gave a file that opened"), std::string::npos)
        << messages;

    // The directory is cut to 255 characters, which fits the 260-byte buffer with its end mark.
    // Only the joined path is too long: "/surface/plot/" adds 14 characters and makes 269.
    std::string deep = "/" + std::string(290, 'd');
    std::snprintf(gAppPreferences.data_directory, 260, "%s", deep.substr(0, 255).c_str());
    EXPECT_FALSE(open(list(folder("long"), "Z:\\surface\\plot\\ NoSuffix 0\n", 1)));
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_NE(messages.find("longer than 259 characters"), std::string::npos) << messages;
}

// A list whose folders are missing said "opened, 0 layers": each missing folder is named, and
// the list that opened nothing is refused.
TEST_F(ListOpener, ListWhoseFoldersAreMissingIsRefused) {
    // The gone folder is named but not created, and its subfolder b/ is missing with it, so both
    // entries fail.
    const std::string gone = root + "gone/", here = folder("some");
    EXPECT_FALSE(open(list(folder("missing"), gone + " NoSuffix 0\n" + gone + "b/ .000 1\n", 2)));
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_NE(messages.find("the folder " + gone + " does not exist; entry skipped."),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("no entry of the list gave a file that opened"), std::string::npos)
        << messages;
    // One folder there and one missing: the list opens, with the missing one named.
    copy_sample(here + "1");
    // One entry that opens is enough for the list to succeed.
    EXPECT_TRUE(open(list(folder("half"), gone + " NoSuffix 0\n" + here + " NoSuffix 1\n", 2)));
    EXPECT_EQ(gl_man.layer_count(), 1);
    EXPECT_NE(messages.find("the folder " + gone + " does not exist"), std::string::npos)
        << messages;
}

}  // namespace
