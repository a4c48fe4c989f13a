// libFuzzer target: every input is handed to the type-5 reader and to both
// L-band readers as a file; what they read is converted and written back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/lband_soundings.h"
#include "data/micaps_datatype5.h"

namespace {

std::string temp_path(const char* what) {
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/sounding_fuzz." + what + "." +
           std::to_string(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = temp_path("in"), out = temp_path("out");
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    tag_micaps_data5 d5;
    if (read_datatype5(path.c_str(), d5) == 0) {
        write_datatype5(out.c_str(), d5);
        tag_micaps_data5 back;
        if (read_datatype5(out.c_str(), back) != 0 || back.stations.size() != d5.stations.size())
            abort();
    }
    LBandSoundings lb;
    if (read_lbandsoundings(path.c_str(), lb) == 0) {
        tag_micaps_data5 converted;
        convert_lbandsoundings2data5(lb, converted);
        write_datatype5(out.c_str(), converted);
    }
    LBandSoundingsZUPAR z;
    if (read_lbandsoundings_zupar(path.c_str(), z) == 0) {
        tag_micaps_data5 converted;
        convert_lbandsoundings_zupar2data5(z, converted);
    }
    return 0;
}
