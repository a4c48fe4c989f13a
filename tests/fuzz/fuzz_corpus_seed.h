// For fuzz targets whose seeds the program writes itself: the corpus folder named on the
// command line, when it is still empty.
#ifndef TALVIX_TESTS_FUZZ_CORPUS_SEED_H
#define TALVIX_TESTS_FUZZ_CORPUS_SEED_H

#include <dirent.h>

#include <string>

// The first argument that is an empty folder, or "".
inline std::string empty_corpus_folder(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        DIR* d = opendir(argv[i]);
        if (!d) continue;
        int entries = 0;
        while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
        closedir(d);
        if (entries == 0) return argv[i];
    }
    return std::string();
}

#endif
