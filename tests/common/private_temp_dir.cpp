// Linked into every test program: gives the process a temporary directory of its
// own, so tests that run at once (ctest -j) never share the files they write
// under testing::TempDir() or in HOME. The directory is removed when the process that made it
// ends: a death test's child leaving through exit() runs this destructor too, and must leave
// its parent's directory alone.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateTempDir {
    std::string path;
    pid_t owner = getpid();
    PrivateTempDir() {
        char name[] = "/tmp/talvix_test_XXXXXX";
        if (mkdtemp(name)) {
            path = name;
            setenv("TEST_TMPDIR", name, 1);
            setenv("TMPDIR", name, 1);
            // The program keeps its settings and session files in HOME.
            setenv("HOME", name, 1);
        }
    }
    ~PrivateTempDir() {
        std::error_code ignored;
        if (!path.empty() && getpid() == owner) std::filesystem::remove_all(path, ignored);
    }
};

PrivateTempDir private_temp_dir;

}  // namespace
