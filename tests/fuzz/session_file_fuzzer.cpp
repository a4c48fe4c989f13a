// libFuzzer target: every input is a session file ("tvperf.log") restored into the layer list
// as a restart after a crash does; the layers are removed after each input.
#include <cstdint>
#include <string>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/fileDispatch.h"
#include "app/performanceManager.h"
#include "fuzz_app_setup.h"
#include "fuzz_corpus_seed.h"
#include "graphics/graphicsLayerManager.h"

namespace {

bool own_session_file() {
    static bool owned = [] {
        fuzz_app_setup();
        perf_man.reset_path();
        perf_man.set_layers(&gl_man);
        return perf_man.claim();
    }();
    return owned;
}

}  // namespace

// An empty corpus starts from the session of the files TALVIX_FUZZ_SESSION_FILES names
// (separated by ':'), written by the session logger.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* files = getenv("TALVIX_FUZZ_SESSION_FILES");
    const std::string corpus = empty_corpus_folder(*argc, *argv);
    if (!own_session_file() || !files || corpus.empty()) return 0;
    std::stringstream list(files);
    for (std::string file; std::getline(list, file, ':');)
        if (!file.empty()) process_micaps_file(file.c_str(), true);
    if (perf_man.LogSession()) {
        std::ifstream in(perf_man.path(), std::ios::binary);
        std::ofstream(corpus + "/session", std::ios::binary) << in.rdbuf();
    }
    gl_man.remove_all_layers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!own_session_file() || !fuzz_write_input(perf_man.path(), data, size)) return 0;
    perf_man.RestoreSession();
    gl_man.remove_all_layers();
    return 0;
}
