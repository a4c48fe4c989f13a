/*
 * Checks file listing, sorting, filtering, neighbour lookup, path splitting, copying and standard
 * directories against real entries on disk. Tests that need files use a fixture that makes a
 * temporary directory, builds paths below it and compares the process's working directory before
 * and after. The wildcard, path-splitting and environment tests run without it. Text results
 * arrive in a caller's buffer, as heap memory the test has to free, or as a std::string, so the
 * way a result is consumed depends on the call. Console messages that belong to the expected
 * behaviour are captured around the call and compared.
 */
#include "util/mFileHelpers.h"
#include "util/mFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The temporary directory lives as long as the fixture object, which gtest creates anew for each
// test, so names can repeat between tests without clashing. Anything that changes permissions
// below it has to undo that before the test ends, or the directory may not be removable.
class FileSystemTest : public testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs with an empty root and
    // writes to paths such as "/a".
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path().toStdString();
        ASSERT_NE(getcwd(startCwd, sizeof startCwd), nullptr);
    }
    void TearDown() override {
        // Nothing may have moved the process.
        char now[PATH_MAX];
        // A test that calls chdir has to return to startCwd itself. This check reports a stray
        // move but does not repair it for the tests that follow.
        ASSERT_NE(getcwd(now, sizeof now), nullptr);
        EXPECT_STREQ(now, startCwd);
    }
    // Joins text without looking at the disk, so it also serves for entries that are meant to be
    // missing.
    std::string path(const std::string& rel) const { return root + "/" + rel; }
    // The parent directory has to exist already, because an ofstream does not create it. The
    // unnamed stream is destroyed at the end of its statement, which closes the file before utime
    // runs; a later flush would replace the chosen time. An mtime of 0 leaves the current time in
    // place.
    void write(const std::string& rel, const std::string& content = "x", time_t mtime = 0) {
        std::ofstream(path(rel), std::ios::binary) << content;
        if (mtime) {
            struct utimbuf t = {mtime, mtime};
            utime(path(rel).c_str(), &t);
        }
    }
    // Creates missing parents too, as "level/850" needs. Within the fixture this name hides the
    // POSIX mkdir. A failed assertion leaves this helper, not the calling test.
    void mkdir(const std::string& rel) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path(rel))));
    }

    QTemporaryDir tmp;
    std::string root;
    char startCwd[PATH_MAX];
};

// Takes ownership of a malloc'd result, copying the text before freeing it. Null becomes "<null>",
// so a failed lookup shows up as a readable mismatch instead of building a string from a null
// pointer. Results written to a caller's buffer must not come here, since free would get a stack
// address.
std::string take(char* p) {
    std::string s = p ? p : "<null>";
    free(p);
    return s;
}

}  // namespace

// These rows fix rules that differ from shell globbing. A star followed by more pattern needs at
// least one character, so ".ctl" fails "*.ctl", while a trailing star accepts none, so "abc"
// passes "abc*". The character after a star is compared literally: "a?" passes "*?" and "ab" does
// not. Case matters.
TEST(Wildcard, Patterns) {
    const struct {
        const char *name, *pattern;
        bool match;
    } cases[] = {
        {"a.ctl", "*.ctl", true},
        {".ctl", "*.ctl", false},
        {"x.ctl", "x*.ctl", false},
        {"xy.ctl", "x*.ctl", true},
        {"abc", "abc*", true},
        {"abcd", "abc*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"ABC", "abc", false},
        {"a.b.ctl", "*.ctl", true},
        {"a.ctlx", "*.ctl", false},
        {"24010108.000", "*.000", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"ab", "*?", false},
        {"a?", "*?", true},
        {"ctl", "*ctl*", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardmatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// The directory part keeps its final slash, so directory plus file name gives back the input:
// "a/b/" and "c.txt". Without a slash there is no directory part and the result is null, not an
// empty string.
TEST(FileSystemPaths, SplitPaths) {
    mFileSystem fs;
    char out[260];
    EXPECT_STREQ(fs.getFilePath(out, "a/b/c.txt"), "a/b/");
    EXPECT_STREQ(fs.getFilePath(out, "/x"), "/");
    EXPECT_EQ(fs.getFilePath(out, "bare.txt"), nullptr);
    EXPECT_STREQ(fs.getFileName(out, "a/b/c.txt"), "c.txt");
    EXPECT_STREQ(fs.getFileName(out, "dir/"), "");
    EXPECT_STREQ(fs.getFileName(out, "bare.txt"), "bare.txt");
    // A null buffer makes the call allocate its result and print a reminder on stdout. Capturing
    // starts before the call so that the text can be compared.
    testing::internal::CaptureStdout();
    std::string allocated = take(fs.getFilePath(nullptr, "a/b/c.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Free memory for first argument to avoid memory leak.\n");
    EXPECT_EQ(allocated, "a/b/");
    // Both settings are moved off their defaults first; otherwise the checks after init() would
    // pass even if it reset nothing.
    fs.setWorkingDir("/data/micaps");
    fs.setFileFilter("*.000");
    EXPECT_STREQ(fs.getWorkingDir(), "/data/micaps");
    fs.init();
    EXPECT_STREQ(fs.getWorkingDir(), ".");
    EXPECT_STREQ(fs.getFileFilter(), "*");
}

// Names, sizes and times disagree on purpose: a, b and c hold 3, 2 and 1 bytes, with times 1000,
// 3000 and 2000. Each sort key therefore gives its own order, and a mixed-up key cannot pass.
TEST_F(FileSystemTest, ListingSortsAndCountsDirectories) {
    write("b", "bb", 3000);
    write("a", "aaa", 1000);
    write("c", "c", 2000);
    mkdir("d");
    mFileSystem fs;
    fs.setWorkingDir(root.c_str());
    const struct {
        int sort;
        std::vector<std::string> files;  // order of the three files
    } cases[] = {{SORT_BY_NAME, {"a", "b", "c"}},
                 {SORT_BY_SIZE, {"c", "b", "a"}},
                 {SORT_BY_TIME, {"a", "c", "b"}}};
    for (const auto& c : cases) {
        // The existing element shows that results are appended. The return value counts the 4 new
        // entries, while the vector ends with 5.
        std::vector<std::string> names = {"kept"};
        EXPECT_EQ(fs.getFileList(names, c.sort, 0, false), 4);
        ASSERT_EQ(names.size(), 5u);
        EXPECT_EQ(names[0], "kept");
        std::vector<std::string> files;
        // Starts after "kept" and leaves out "d", whose size and time come from the file system,
        // so its place is predictable only when sorting by name.
        for (size_t i = 1; i < names.size(); i++) {
            if (names[i] != "d") files.push_back(names[i]);
        }
        EXPECT_EQ(files, c.files) << "sort " << c.sort;
    }
    std::vector<std::string> names;
    fs.getFileList(names, SORT_BY_NAME, 0, false);
    // The extra parentheses keep the macro from splitting the initializer at its commas.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));

    // Brackets are not a character set here: "[ab]" matches neither a nor b, and the count is 0.
    fs.setFileFilter("[ab]");
    names.clear();
    EXPECT_EQ(fs.getFileList(names, SORT_BY_NAME, 0, false), 0);
    // With the last argument true the listing is also printed: a directory shows <DIR> where a
    // file shows its size, 3 for "a".
    fs.setFileFilter("?");
    testing::internal::CaptureStdout();
    fs.getFileList(names, SORT_BY_NAME, 0, true);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("\t<DIR>\t\td\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\t\t3\ta\n"), std::string::npos) << shown;
}

// The 1 asks for subdirectories. "sub" is entered although its own name does not match "*.txt",
// and the nested file is reported relative to the working directory, which sorts it before
// "top.txt".
TEST_F(FileSystemTest, ListingDescendsWhenAskedAndFailsCleanly) {
    write("top.txt");
    mkdir("sub");
    write("sub/inner.txt");
    mFileSystem fs;
    fs.setWorkingDir(root.c_str());
    fs.setFileFilter("*.txt");
    std::vector<std::string> names;
    EXPECT_EQ(fs.getFileList(names, SORT_BY_NAME, 1, false), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"sub/inner.txt", "top.txt"}));

    fs.setWorkingDir(path("missing").c_str());
    names.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(fs.getFileList(names, SORT_BY_NAME, 0, false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mFileSystem: Fail to open directory : " + path("missing") + ".\n");
    EXPECT_EQ(fs.getLastFile(nullptr, SORT_BY_NAME, true), nullptr);
}

TEST_F(FileSystemTest, UnreadableDirectoryGivesAnError) {
    // Permission bits do not stop root, so the open would succeed and the expected error would
    // never appear.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    mkdir("locked");
    write("locked/f");
    // The mode is cleared after the file is written, since creating an entry needs write and
    // search permission on the directory.
    chmod(path("locked").c_str(), 0);
    mFileSystem fs;
    fs.setWorkingDir(path("locked").c_str());
    std::vector<std::string> names;
    testing::internal::CaptureStderr();
    EXPECT_EQ(fs.getFileList(names, SORT_BY_NAME, 0, false), 0);
    EXPECT_EQ(fs.neighborFile(path("locked/f"), 1, SORT_BY_NAME), "");
    std::string err = testing::internal::GetCapturedStderr();
    // Access comes back before the final check so that the temporary directory can be removed. The
    // checks above are EXPECTs, which do not leave the test on failure, so this line is still
    // reached.
    chmod(path("locked").c_str(), 0755);
    EXPECT_NE(err.find("Fail to open directory"), std::string::npos);
}

TEST_F(FileSystemTest, FirstAndLastFileSkipDirectories) {
    // Times relative to now make the files two hours and one hour old, so the directory created
    // next is newer than both.
    const time_t now = time(nullptr);
    write("24010108.000", "x", now - 7200);
    write("24010120.000", "x", now - 3600);
    mkdir("zz_newest_dir");  // newest entry, last by name: never the answer
    mFileSystem fs;
    // The working directory is given with a trailing slash here and without one further down; both
    // must yield full paths with a single slash before the name.
    fs.setWorkingDir((root + "/").c_str());
    char out[260];
    EXPECT_STREQ(fs.getFirstFile(out, SORT_BY_NAME, false), "24010108.000");
    EXPECT_STREQ(fs.getLastFile(out, SORT_BY_NAME, false), "24010120.000");
    EXPECT_EQ(std::string(fs.getLastFile(out, SORT_BY_TIME, true)), root + "/24010120.000");
    fs.setWorkingDir(root.c_str());
    // The null buffer triggers the allocation reminder on stdout; it is captured and dropped
    // because SplitPaths already checks its text.
    testing::internal::CaptureStdout();
    std::string full = take(fs.getFirstFile(nullptr, SORT_BY_TIME, true));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(full, root + "/24010108.000");

    fs.setFileFilter("*.999");
    EXPECT_EQ(fs.getFirstFile(out, SORT_BY_NAME, false), nullptr);
}

// No working directory is set: the one to search comes from the path passed in. The filter hides
// b.dat, so one step forward from a.ctl lands on c.ctl.
TEST_F(FileSystemTest, NeighbourFiles) {
    for (const char* n : {"a.ctl", "b.dat", "c.ctl", "d.ctl"}) write(n);
    mkdir("e.ctl");
    mFileSystem fs;
    fs.setFileFilter("*.ctl");
    EXPECT_EQ(take(fs.getNeighborFile(path("a.ctl").c_str(), 1, SORT_BY_NAME)), path("c.ctl"));
    EXPECT_EQ(take(fs.getNeighborFile(path("d.ctl").c_str(), -1, SORT_BY_NAME)), path("c.ctl"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(fs.getNeighborFile(path("d.ctl").c_str(), 1, SORT_BY_NAME),
              nullptr);  // directory e.ctl is skipped
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The neighbor next to the given file does not exist, null string returned.\n");
    testing::internal::CaptureStderr();
    // A starting file that is not in the directory has no neighbour in either direction, even
    // though other files match. The message names the direction asked for.
    EXPECT_EQ(fs.getNeighborFile(path("gone.ctl").c_str(), -1, SORT_BY_NAME), nullptr);
    EXPECT_EQ(fs.getNeighborFile(path("gone.ctl").c_str(), 1, SORT_BY_NAME), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The neighbor previous to the given file does not exist, null string returned.\n"
              "The neighbor next to the given file does not exist, null string returned.\n");

    // A bare name is looked up in the current directory and stays bare.
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::string bare = fs.neighborFile("a.ctl", 1, SORT_BY_NAME);
    // The result was fetched while the current directory was root. Returning before the comparison
    // keeps TearDown's check valid whatever the result is.
    ASSERT_EQ(chdir(startCwd), 0);
    EXPECT_EQ(bare, "c.ctl");
}

TEST_F(FileSystemTest, NeighbourFilesOfLongPaths) {
    // Deeper than any fixed 260-byte buffer.
    std::string deep;
    // Twelve names of 30 letters plus a slash make 12 * 31 = 372 characters. The length comes from
    // depth, because a single name is usually limited to 255 bytes.
    for (int i = 0; i < 12; i++) deep += std::string(30, char('a' + i)) + "/";
    mkdir(deep);
    write(deep + "1.txt");
    write(deep + "2.txt");
    mFileSystem fs;
    std::string next = fs.neighborFile(path(deep + "1.txt"), 1, SORT_BY_NAME);
    EXPECT_EQ(next, path(deep + "2.txt"));
    EXPECT_GT(next.size(), 300u);
    EXPECT_EQ(take(fs.getNeighborFile(path(deep + "2.txt").c_str(), -1, SORT_BY_NAME)),
              path(deep + "1.txt"));
}

// The step replaces the directory that holds the file and keeps the file name; f.txt itself is
// never created. Levels are ordered by number, so the sequence is surface, 500, 700, 850, 1000,
// where plain text order would put 1000 first. The stray file has no digits either and must not
// appear as a level.
TEST_F(FileSystemTest, NeighbourLevelDirectories) {
    for (const char* level : {"1000", "500", "700", "850", "surface"})
        mkdir(std::string("level/") + level);
    write("level/stray_file");
    mFileSystem fs;
    testing::internal::CaptureStdout();
    EXPECT_EQ(take(fs.getNeighborDir(path("level/850/f.txt").c_str(), 1, SORT_BY_NAME)),
              path("level/1000/f.txt"));
    EXPECT_EQ(take(fs.getNeighborDir(path("level/850/f.txt").c_str(), -1, SORT_BY_NAME)),
              path("level/700/f.txt"));
    EXPECT_EQ(take(fs.getNeighborDir(path("level/500/f.txt").c_str(), -1, SORT_BY_NAME)),
              path("level/surface/f.txt"));  // 0 for a name without digits
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Free memory for return value to avoid memory leak.\n"), std::string::npos);

    testing::internal::CaptureStderr();
    EXPECT_EQ(fs.getNeighborDir(path("level/1000/f.txt").c_str(), 1, SORT_BY_NAME), nullptr);
    // 925 is not among the directories, so it has no neighbour, although 1000 would be the next
    // higher number.
    EXPECT_EQ(fs.getNeighborDir(path("level/925/f.txt").c_str(), 1, SORT_BY_NAME), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The neighbor next to the given file does not exist"), std::string::npos);
    // Neither path names a parent directory in which to look for sibling levels, and the expected
    // result is an empty string.
    EXPECT_EQ(fs.neighborDir("f.txt", 1, SORT_BY_NAME), "");
    EXPECT_EQ(fs.neighborDir("850/f.txt", 1, SORT_BY_NAME), "");
}

TEST_F(FileSystemTest, AttributeFilter) {
    struct tm t;
    memset(&t, 0, sizeof t);
    // struct tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024. The
    // search filter below takes the plain values 2024 and 3.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 10;
    t.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving time applies, so noon stays
    // noon in the local zone.
    t.tm_isdst = -1;
    time_t march10noon = mktime(&t);
    write("small", "12", march10noon);
    write("large", std::string(1000, 'x'), march10noon);
    mkdir("folder");
    mFileSystem fs;
    // Pairs a name with its real stat data, so MatchFile can be tried on one entry without a
    // listing.
    auto entry = [&](const std::string& name) {
        mDirectoryEntry e;
        e.name = name;
        stat(path(name).c_str(), &e.status);
        return e;
    };
    // Every filter carries the same bounds and text, so the flags alone decide the outcome. The
    // sizes are 2 and 1000 bytes against bounds of 10 and 1000, so "large" sits exactly on the
    // upper bound and still passes "between". "At most" uses the first bound, since 1000 fails it.
    // "arg" occurs in "large" but not in "small".
    auto filter = [](uint32_t flags) {
        mSearchFilter f;
        memset(&f, 0, sizeof f);
        f.flags = flags;
        f.year1 = 2024, f.month1 = 3, f.day1 = 10;
        f.year2 = 2024, f.month2 = 3, f.day2 = 11;
        f.size1 = 10, f.size2 = 1000;
        strcpy(f.text, "arg");
        return f;
    };
    const struct {
        uint32_t flags;
        const char* name;
        bool pass;
    } cases[] = {
        {0, "small", true},
        {MSF_NO_DIRECTORIES, "folder", false},
        {MSF_NO_DIRECTORIES, "small", true},
        {MSF_MODIFY_TIME | MSF_AFTER_DATE, "small", true},
        {MSF_MODIFY_TIME | MSF_BEFORE_DATE, "small", false},
        {MSF_MODIFY_TIME | MSF_BETWEEN_DATES, "small", true},
        {MSF_BEFORE_DATE, "small", false},  // no time chosen
        {MSF_SIZE_AT_MOST, "small", true},
        {MSF_SIZE_AT_MOST, "large", false},
        {MSF_SIZE_AT_LEAST, "large", true},
        {MSF_SIZE_BETWEEN, "large", true},
        {MSF_SIZE_BETWEEN, "small", false},
        {MSF_NAME_CONTAINS, "large", true},
        {MSF_NAME_CONTAINS, "small", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs.MatchFile(filter(c.flags), entry(c.name)), c.pass)
            << std::hex << c.flags << " " << c.name;

    // In a listing directories pass the attribute filter.
    fs.setWorkingDir(root.c_str());
    std::vector<std::string> names;
    // "small" has 2 bytes, below the bound of 10, and is the one entry dropped.
    EXPECT_EQ(fs.getFileList(names, filter(MSF_SIZE_AT_LEAST), SORT_BY_NAME, 0, false), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "large"}));
}

// The type codes are 1 for a file, 2 for a directory and 0 when nothing is there. The steps build
// on each other: "copy" has to exist before the delete checks, and "src" also serves as a file
// that blocks directory creation.
TEST_F(FileSystemTest, FileHelpers) {
    write("src", std::string(10000, 'q'));
    mkdir("adir");
    EXPECT_EQ(mGetFileType(path("src").c_str()), 1);
    EXPECT_EQ(mGetFileType(path("adir").c_str()), 2);
    EXPECT_EQ(mGetFileType(path("none").c_str()), 0);

    EXPECT_EQ(mCopyFile(path("src").c_str(), path("copy").c_str()), 0);
    std::ifstream in(path("copy"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              std::string(10000, 'q'));

    write("existing", "keep me");
    // An existing target is refused, not overwritten, and the old content is read back to prove
    // it.
    EXPECT_EQ(mCopyFile(path("src").c_str(), path("existing").c_str()), -1);
    std::ifstream kept(path("existing"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              "keep me");
    EXPECT_EQ(mCopyFile(path("none").c_str(), path("copy2").c_str()), -1);
    EXPECT_EQ(mGetFileType(path("copy2").c_str()), 0);
    // Reading a directory fails after the target exists: no partial target stays.
    EXPECT_EQ(mCopyFile(path("adir").c_str(), path("copy3").c_str()), -1);
    EXPECT_EQ(mGetFileType(path("copy3").c_str()), 0);

    EXPECT_TRUE(mDeleteFile(path("copy").c_str()));
    // The first call removed the file, so the second has nothing to delete and reports failure.
    EXPECT_FALSE(mDeleteFile(path("copy").c_str()));

    // The last path component counts as a file name: x/y/z is created, file.txt is not.
    EXPECT_EQ(makeDirectoriesForFile(path("x/y/z/file.txt").c_str()), 0);
    EXPECT_EQ(mGetFileType(path("x/y/z").c_str()), 2);
    EXPECT_EQ(mGetFileType(path("x/y/z/file.txt").c_str()), 0);
    EXPECT_EQ(makeDirectoriesForFile(path("src/under_a_file/f").c_str()), -1);
}

TEST(StandardDirectories, HomeTempAndCurrent) {
    const char* old = getenv("HOME");
    // Copies the value because the pointer from getenv may become invalid once setenv or unsetenv
    // changes the variable.
    std::string saved = old ? old : "";
    char out[260] = "untouched";
    // HOME with and without a trailing slash must both give exactly one at the end.
    for (const char* home : {"/home/forecaster", "/home/forecaster/"}) {
        setenv("HOME", home, 1);
        EXPECT_STREQ(getUserDirectory(out), "/home/forecaster/");
        EXPECT_STREQ(getAppDataDirectory(out), "/home/forecaster/");
    }
    unsetenv("HOME");
    // The loop has filled the buffer, so the marker is written again to show that a failed call
    // leaves it alone.
    strcpy(out, "untouched");
    EXPECT_EQ(getUserDirectory(out), nullptr);
    EXPECT_STREQ(out, "untouched");
    setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(getUserDirectory(nullptr), nullptr);

    EXPECT_STREQ(getTempDirectory(out), "/var/tmp/");
    EXPECT_EQ(getTempDirectory(nullptr), nullptr);

    // Changing directory affects the whole process, and no fixture checks it here, so the starting
    // directory is saved first and restored before the failing call.
    char cwd[PATH_MAX];
    ASSERT_NE(getCurrentDirectory(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(setCurrentDirectory("/"), 0);
    char now[PATH_MAX];
    EXPECT_STREQ(getCurrentDirectory(now, sizeof now), "/");
    EXPECT_EQ(setCurrentDirectory(cwd), 0);
    EXPECT_EQ(setCurrentDirectory("/no/such/dir"), -1);
}
