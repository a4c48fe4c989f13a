// Where a chart's autosave file goes and how its name stays unique: the
// number in the name comes from a generator seeded per process, and the file
// is created exclusively at the first autosave, taking a new name while
// another chart or program holds the one chosen.

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "layers/chart/mGraphicSynopticChart.h"
#include "util/mFileHelpers.h"
#include "util/mTime.h"

namespace {

std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

unsigned int next_number() {
    static std::minstd_rand generator([] {
        std::random_device device;
        auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        return static_cast<unsigned int>(device() ^ static_cast<unsigned int>(now) ^
                                         (static_cast<unsigned int>(getpid()) << 16));
    }());
    return static_cast<unsigned int>(generator() % 1000000000u);
}

}  // namespace

std::string chart_autosave_directory() {
    char home[4096];
    if (getUserDirectory(home)) return home;
    struct passwd* account = getpwuid(getuid());
    std::string dir;
    if (account && account->pw_dir && account->pw_dir[0]) {
        dir = with_slash(account->pw_dir);
    } else {
        const char* tmp = std::getenv("TMPDIR");
        dir = with_slash(tmp && tmp[0] ? tmp : "/tmp");
    }
    static bool told = false;
    if (!told)
        std::fprintf(stderr,
                     "mGraphicSynopticChart: HOME is not set; chart autosave files go to %s\n",
                     dir.c_str());
    told = true;
    return dir;
}

std::string chart_autosave_name() {
    char time[32];
    mGetCurrentMeteorTime(time, 1);
    return std::string("m14_") + time + "_" + std::to_string(next_number()) + ".tmp";
}

bool mGraphicSynopticChart::reserve_autosave_file() {
    if (autosave_reserved) return true;
    const std::string dir = chart_autosave_directory();
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0) autosave = dir + chart_autosave_name();
        int fd = open(autosave.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            close(fd);
            autosave_reserved = true;
            return true;
        }
        if (errno != EEXIST) break;
    }
    std::fprintf(stderr, "mGraphicSynopticChart::synchronize_data(): cannot create %s\n",
                 autosave.c_str());
    return false;
}
