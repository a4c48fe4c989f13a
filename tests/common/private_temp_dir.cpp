// Linked into every test program: gives the process a temporary directory of its
// own, so tests that run at once (ctest -j) never share the files they write
// under testing::TempDir() or in HOME. The directory is removed when the process ends.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateTempDir {
    std::string path;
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
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

PrivateTempDir private_temp_dir;

}  // namespace
