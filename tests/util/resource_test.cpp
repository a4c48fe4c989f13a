/*
 * Checks how a resource name becomes a full path: which directories are searched, in what order,
 * and which names are refused. Each test builds temporary directories, points the environment
 * variable at them through a scoped guard and compares the returned path with the canonical one. A
 * failed lookup returns null, writes a message to stderr and leaves the bare name in the caller's
 * buffer. The last test removes the variable to reach the default directory beside the program.
 */
#include "util/mResource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// A failed assertion here leaves only this helper, and the calling test goes on. The file is
// closed when f is destroyed, so it exists in full once the call returns.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Points the resource search at a directory for one test.
class ScopedResources {
  public:
    explicit ScopedResources(const QString& dirs) {
        const char* old = getenv("TALVIX_RESOURCES");
        // An unset variable and an empty one are different states, so the flag records which to
        // restore. The value is copied because setenv may invalidate the pointer from getenv.
        hadOld = old != nullptr;
        if (old) saved = old;
        setenv("TALVIX_RESOURCES", dirs.toLocal8Bit().constData(), 1);
    }
    ~ScopedResources() {
        if (hadOld) setenv("TALVIX_RESOURCES", saved.c_str(), 1);
        else unsetenv("TALVIX_RESOURCES");
    }

  private:
    bool hadOld = false;
    std::string saved;
};

std::string programDirectory() {
    char buf[PATH_MAX];
    // readlink does not terminate its result, hence the byte kept free for the zero. On failure n
    // is -1 and the function returns an empty string.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    buf[n > 0 ? n : 0] = '\0';
    std::string s = buf;
    return s.substr(0, s.rfind('/'));
}

}  // namespace

TEST(Resource, FindsFilesFoldersAndSubdirectories) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("share/tables");
    touch(dir.filePath("default.tf"));
    touch(dir.filePath("share/tables/a.def"));
    ScopedResources env(dir.path());
    // The lookup returns paths with symbolic links resolved, so the expected root is made
    // canonical too; otherwise a linked temporary directory would fail the comparison.
    std::string root = QDir(dir.path()).canonicalPath().toStdString();

    char path[260];
    EXPECT_STREQ(absoluteBundleResourcePath("default.tf", nullptr, path),
                 (root + "/default.tf").c_str());
    EXPECT_STREQ(absoluteBundleResourcePath("share", nullptr, path), (root + "/share").c_str());
    EXPECT_STREQ(absoluteBundleResourcePath("a.def", "share/tables", path),
                 (root + "/share/tables/a.def").c_str());
    EXPECT_TRUE(initializeBundleLoading());
}

TEST(Resource, EarlierDirectoriesWin) {
    QTemporaryDir first, second;
    touch(second.filePath("only-second.txt"));
    touch(first.filePath("both.txt"));
    touch(second.filePath("both.txt"));
    // A colon separates the directories, searched from left to right.
    ScopedResources env(first.path() + ":" + second.path());
    char path[260];
    ASSERT_NE(absoluteBundleResourcePath("both.txt", nullptr, path), nullptr);
    EXPECT_EQ(std::string(path), QDir(first.path()).canonicalPath().toStdString() + "/both.txt");
    ASSERT_NE(absoluteBundleResourcePath("only-second.txt", nullptr, path), nullptr);
    EXPECT_EQ(std::string(path),
              QDir(second.path()).canonicalPath().toStdString() + "/only-second.txt");
}

TEST(Resource, MissIsReportedAndNeverFallsBackToTheCurrentDirectory) {
    QTemporaryDir resources, cwd;
    ScopedResources env(resources.path());
    // The file lies in the directory that becomes current, not in the resource directory, so a
    // lookup that tried the bare name would find it.
    touch(cwd.filePath("stray.rgb"));
    char oldCwd[PATH_MAX];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(cwd.path().toLocal8Bit().constData()), 0);

    char path[260] = "garbage";
    testing::internal::CaptureStderr();
    const char* result = absoluteBundleResourcePath("stray.rgb", nullptr, path);
    std::string err = testing::internal::GetCapturedStderr();
    // The old directory is restored before the checks and before cwd is deleted, so the tests that
    // follow do not start in a directory that is gone.
    ASSERT_EQ(chdir(oldCwd), 0);

    EXPECT_EQ(result, nullptr);
    EXPECT_STREQ(path, "stray.rgb");
    EXPECT_EQ(err, "Failed to locate a file (stray.rgb) in the loaded bundle\n");
}

TEST(Resource, NamesCannotLeaveTheResourceDirectory) {
    QTemporaryDir outer;
    QDir(outer.path()).mkpath("res");
    touch(outer.filePath("secret.txt"));
    ScopedResources env(outer.filePath("res"));
    char path[260];
    testing::internal::CaptureStderr();
    // The file exists one level above the resource directory, so a null result cannot come from
    // its being absent.
    EXPECT_EQ(absoluteBundleResourcePath("../secret.txt", nullptr, path), nullptr);
    EXPECT_EQ(absoluteBundleResourcePath("secret.txt", "..", path), nullptr);
    EXPECT_EQ(absoluteBundleResourcePath(outer.filePath("secret.txt").toLocal8Bit().constData(),
                                         nullptr, path),
              nullptr);
    EXPECT_EQ(absoluteBundleResourcePath("", nullptr, path), nullptr);
    EXPECT_EQ(absoluteBundleResourcePath(nullptr, nullptr, path), nullptr);
    testing::internal::GetCapturedStderr();
    // After the empty and the null name the buffer holds an empty string, not leftovers from the
    // calls before.
    EXPECT_STREQ(path, "");
}

TEST(Resource, PathLongerThanTheBufferIsRefused) {
    QTemporaryDir dir;
    // 240 characters are a legal file name, but with the directory in front the path exceeds the
    // 260 characters of the buffer. The file is there, so the refusal is due to length alone.
    std::string name(240, 'n');
    touch(dir.filePath(QString::fromStdString(name)));
    ScopedResources env(dir.path());
    char path[260];
    testing::internal::CaptureStderr();
    EXPECT_EQ(absoluteBundleResourcePath(name.c_str(), nullptr, path), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Failed to turn a bundle resource URL into a filesystem path representation");
    EXPECT_EQ(std::string(path), name);
}

TEST(Resource, WithoutTheVariableTheProgramsShareDirectoryIsUsed) {
    ScopedResources env("");
    // The guard has already saved the former value, so removing the variable here is undone when
    // env is destroyed.
    unsetenv("TALVIX_RESOURCES");
    // Test programs sit in bin/ beside share/talvix like the installed program.
    std::string expected = programDirectory() + "/../share/talvix/README.md";
    char real[PATH_MAX];
    // realpath resolves the ".." in the expected path, as the lookup does in its result.
    ASSERT_NE(realpath(expected.c_str(), real), nullptr) << "build tree has no share/talvix";
    char path[260];
    EXPECT_STREQ(absoluteBundleResourcePath("README.md", nullptr, path), real);
    EXPECT_TRUE(initializeBundleLoading());
}
