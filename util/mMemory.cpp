// Memory figures from sysconf, statvfs and /proc.
#include "util/mSystem.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Value of one "Key: value kB" line of /proc/meminfo in bytes; false when absent.
bool meminfoValue(const char* key, uint64_t& bytes) {
    FILE* f = fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    bool found = false;
    size_t keyLength = strlen(key);
    while (fgets(line, sizeof line, f)) {
        // The colon test keeps a key from matching a longer one that begins with it.
        if (strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            unsigned long long kb = 0;
            if (sscanf(line + keyLength + 1, "%llu", &kb) == 1) {
                bytes = kb * 1024ULL;
                found = true;
            }
            break;
        }
    }
    fclose(f);
    return found;
}

}  // namespace

// sysconf answers first; /proc/meminfo is read only when it gives no positive page count or size,
// and 0 means both ways failed.
uint64_t mGetTotalPhysicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) return uint64_t(pages) * uint64_t(pageSize);
    uint64_t bytes = 0;
    return meminfoValue("MemTotal", bytes) ? bytes : 0;
}

// The figure is the free space of the root file system in bytes, with the blocks reserved for root
// counted in f_bfree; swap is not consulted.
uint64_t mGetTotalVirtualMemory() {
    struct statvfs st;
    if (statvfs("/", &st) != 0) return 0;
    return uint64_t(st.f_bfree) * uint64_t(st.f_frsize);
}

uint64_t mGetUsedVirtualMemoryByAll() {
    uint64_t total = 0, free = 0;
    if (!meminfoValue("SwapTotal", total) || !meminfoValue("SwapFree", free)) {
        fprintf(stderr, "unable to get swap usage from /proc/meminfo\n");
        return 0;
    }
    // Both values are unsigned, so a plain difference would wrap to a huge number if free exceeded
    // total.
    return total > free ? total - free : 0;
}

uint64_t mGetUsedVirtualMemoryByCurrentProcess() {
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    // The first field of statm is the total program size in pages, hence the multiplication by the
    // page size.
    int n = fscanf(f, "%llu", &pages);
    fclose(f);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (n != 1 || pageSize <= 0) return 0;
    return pages * uint64_t(pageSize);
}
