// libFuzzer target: every input is a settings file ("tvconfig16.ini"), read as at start-up:
// first its projection part, then the whole file.
#include <cstdint>
#include <string>

#include "app/settingsFile.h"
#include "fuzz_app_setup.h"
#include "fuzz_corpus_seed.h"

// An empty corpus starts from the settings the program writes by default.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_app_setup();
    const std::string corpus = empty_corpus_folder(*argc, *argv);
    if (!corpus.empty()) save_app_data((corpus + "/defaults.ini").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_app_setup();
    static const std::string path = fuzz_temp_path("settings_fuzz") + ".ini";
    if (!fuzz_write_input(path, data, size)) return 0;
    load_app_data(path.c_str(), true);
    load_app_data(path.c_str(), false);
    return 0;
}
