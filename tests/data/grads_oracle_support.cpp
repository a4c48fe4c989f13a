/*
 * Runs grads as a child process on a script written anew for each call, and picks the lines marked
 * VAL out of its output as numbers. A failed start or a display without a number gives fewer
 * values than displays, so callers check the count.
 */
#include "grads_oracle_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool grads_available() { return system("command -v grads >/dev/null 2>&1") == 0; }

std::vector<double> grads_values(const std::string& ctl, const std::vector<std::string>& commands) {
    static int serial = 0;
    const std::string dir = testing::TempDir();
    const std::string script =
        dir + "/oracle" + std::to_string(getpid()) + "_" + std::to_string(serial++) + ".gs";
    {
        // The inner block closes the stream, so the script is complete on disk before grads opens
        // it.
        std::ofstream out(script);
        out << "function main(args)\n'open " << ctl << "'\n";
        for (const std::string& c : commands) {
            out << "'" << c << "'\n";
            // For a single point GrADS answers "Result value = 5004", whose fourth word is the
            // number.
            if (c.compare(0, 2, "d ") == 0) out << "say 'VAL 'subwrd(result,4)\n";
        }
        out << "'quit'\n";
    }
    const std::string command =
        "cd '" + dir + "' && timeout 30 grads -blc 'run " + script + "' 2>&1";
    std::vector<double> values;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return values;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s = line;
        if (s.compare(0, 4, "VAL ") != 0) continue;
        std::istringstream in(s.substr(4));
        in.imbue(std::locale::classic());
        double v;
        if (in >> v) values.push_back(v);
    }
    pclose(p);
    return values;
}
