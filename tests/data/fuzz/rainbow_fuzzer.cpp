// libFuzzer target of the rainbow readers: every input is read as a type-1 file (and, when it
// reads, converted into a model and back) and as a type-7 track file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/rainbow_convert.h"
#include "data/rainbow_files.h"

namespace {

std::string input_path() {
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/rainbow_fuzz." + std::to_string(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = input_path();
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    rainbow_data1 grids;
    if (read_rainbow1(path.c_str(), grids) == 0) {
        UniversalModel model;
        if (convert_rainbow1_universalmodel(grids, model) == 0) {
            rainbow_data1 back;
            convert_universalmodel_rainbow1(model, back);
        }
    }
    rainbow_data7 tracks;
    read_rainbow7(path.c_str(), tracks);
    return 0;
}
