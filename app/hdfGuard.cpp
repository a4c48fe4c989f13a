/*
 * Tries an HDF file in a forked child and judges it by how that child ends. The leading bytes give
 * the kind, which selects the HDF4 or HDF5 reader. The child sets its limits, runs the hook,
 * reads, and exits with 0 or 1, while the parent polls it against a deadline and turns a failure
 * into a reason text. What the child reads is lost with it, so the caller must read the file
 * again.
 */
#include "app/hdfGuard.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "data/hdf4_data.h"
#include "data/hdf5_data.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
const bool kLimitMemory = false;  // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kLimitMemory = false;
#else
const bool kLimitMemory = true;
#endif
#else
const bool kLimitMemory = true;
#endif

// The first number in statm is the process's total size in pages: 50,000 pages of 4096 bytes give
// 204,800,000. The result is 0 if the file cannot be read.
unsigned long long address_space_in_use() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (f) {
        if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void read_in_child(const char* path, HdfKind kind, unsigned seconds,
                                unsigned long long extra_bytes) {
    if (kLimitMemory) {
        rlimit memory;
        // RLIMIT_AS covers the whole address space, including what the child inherits from the
        // parent, so the allowance is added to the present size.
        memory.rlim_cur = memory.rlim_max = address_space_in_use() + extra_bytes;
        setrlimit(RLIMIT_AS, &memory);
    }
    rlimit cpu;
    cpu.rlim_cur = cpu.rlim_max = seconds;
    setrlimit(RLIMIT_CPU, &cpu);
    if (hdf_probe_child_hook()) hdf_probe_child_hook()();
    // The reader's own messages still reach the standard error stream.
    int result;
    if (kind == HDF_KIND_4) {
        HDF4_DATA hdf;
        result = read_hdf4(path, hdf);
    } else {
        HDF5_DATA hdf;
        result = read_hdf5(path, hdf);
    }
    // _exit skips the exit handlers and stream flushing inherited from the parent, which must not
    // run a second time in the child.
    _exit(result == 0 ? 0 : 1);
}

}  // namespace

std::function<void()>& hdf_probe_child_hook() {
    static std::function<void()> hook;
    return hook;
}

HdfKind hdf_file_kind(const char* path) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return HDF_KIND_NONE;
    unsigned char head[8] = {0};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char hdf4[4] = {0x0e, 0x03, 0x13, 0x01};
    static const unsigned char hdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    // The count of bytes read guards the comparison, so a file too short for a signature cannot
    // match it.
    if (n >= 4 && std::memcmp(head, hdf4, 4) == 0) return HDF_KIND_4;
    if (n >= 8 && std::memcmp(head, hdf5, 8) == 0) return HDF_KIND_5;
    return HDF_KIND_NONE;
}

bool hdf_file_reads_safely(const char* path, HdfKind kind, char* reason, unsigned size,
                           unsigned seconds, unsigned long long extra_bytes) {
    auto say = [&](const char* text) {
        if (reason && size) std::snprintf(reason, size, "%s", text);
    };
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        say("the HDF reader could not be started");
        return false;
    }
    // read_in_child does not return, so everything below runs in the parent only.
    if (child == 0) read_in_child(path, kind, seconds, extra_bytes);

    // Wall-clock limit too: a reader blocked on I/O uses no CPU time.
    const time_t deadline = std::time(nullptr) + seconds + 5;
    int status = 0;
    for (;;) {
        // WNOHANG yields 0 while the child is still running; the loop then checks the deadline and
        // sleeps 2 ms. An interrupted call is simply repeated.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) {
            say("the HDF reader was lost");
            return false;
        }
        if (std::time(nullptr) > deadline) {
            kill(child, SIGKILL);
            // The blocking wait collects the killed child, which would otherwise remain as a
            // zombie.
            waitpid(child, &status, 0);
            say("reading the HDF file took too long");
            return false;
        }
        usleep(2000);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        say("reading the HDF file took too long");
    else if (WIFSIGNALED(status))
        say("the HDF library crashed on the file (damaged file?) or ran out of memory");
    else say("the HDF file could not be read (damaged or not a satellite file)");
    return false;
}
