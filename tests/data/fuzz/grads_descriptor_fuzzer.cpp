// libFuzzer target of the GrADS reader: the input is a descriptor, optionally followed by a
// line "#DATA" and the bytes of the data file "data.bin" beside it. Every parsed data set is
// read whole and indexed, and its first indexed grid is loaded on its own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/read_grads.h"

namespace {

std::string work_dir() {
    const char* dir = getenv("TMPDIR");
    std::string d = std::string(dir ? dir : "/tmp") + "/grads_fuzz." + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
}

void write(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = work_dir();
    const std::string ctl = dir + "/in.ctl", bin = dir + "/data.bin";
    const char* marker = "\n#DATA\n";
    const uint8_t* split = static_cast<const uint8_t*>(memmem(data, size, marker, 7));
    const size_t text = split ? size_t(split - data) : size;
    write(ctl, data, text);
    if (split) write(bin, split + 7, size - text - 7);
    else unlink(bin.c_str());

    UniversalModel whole;
    read_grads(ctl.c_str(), whole, false);
    UniversalModel index;
    if (read_grads(ctl.c_str(), index, true) == 0 && !index.elements.empty() &&
        !index.elements[0].times.empty() && !index.elements[0].times[0].grids.empty()) {
        micaps_data4& g = index.elements[0].times[0].grids[0];
        read_grads_direct(ctl.c_str(), long(g.contour_first), (long long)g.contour_interval,
                          int(g.contour_last), &g);
    }
    return 0;
}
