// Shared by the libFuzzer targets whose readers take a file name: each input is written to a
// per-process temporary file that the readers then open.
#ifndef TALVIX_TESTS_FUZZ_INPUT_FILE_H
#define TALVIX_TESTS_FUZZ_INPUT_FILE_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string fuzz_temp_path(const char* name) {
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name + "." + std::to_string(getpid());
}

// Writes the input to path; false when the file cannot be written.
inline bool fuzz_write_input(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

#endif
