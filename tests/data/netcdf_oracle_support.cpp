/*
 * Builds netCDF files and reads them back by running ncgen and ncdump through the shell. The first
 * function reports ncgen's exit status; the second turns printed values into strings and returns
 * an empty list when the dump or the variable is absent.
 */
#include "netcdf_oracle_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

bool ncgen_file(const std::string& cdl, const std::string& path, const char* kind) {
    const std::string cdl_path = path + ".cdl";
    // The temporary stream closes at the end of this statement, so ncgen finds the whole text on
    // disk.
    std::ofstream(cdl_path) << cdl;
    const std::string command =
        std::string("ncgen -k ") + kind + " -o '" + path + "' '" + cdl_path + "' 2>&1";
    return system(command.c_str()) == 0;
}

std::vector<std::string> ncdump_values(const std::string& path, const std::string& variable) {
    // 9 and 17 significant digits are enough for float and double values to survive the trip
    // through text.
    const std::string command = "ncdump -p 9,17 -v '" + variable + "' '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    std::vector<std::string> values;
    size_t data = out.find("\ndata:");
    if (data == std::string::npos) return values;
    // Starting after "data:" skips the declarations; the leading blank stops a match on the tail
    // of a longer name.
    size_t at = out.find(" " + variable + " =", data);
    if (at == std::string::npos) return values;
    at = out.find('=', at) + 1;
    std::string token;
    bool quoted = false;
    for (; at < out.size(); ++at) {
        char c = out[at];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            token += c;
            continue;
        }
        // Separators end a token only outside quotes.
        if (c == ',' || c == ';' || c == ' ' || c == '\n' || c == '\t' || c == '{' || c == '}') {
            if (!token.empty()) values.push_back(token);
            token.clear();
            if (c == ';') break;
            continue;
        }
        token += c;
    }
    return values;
}
