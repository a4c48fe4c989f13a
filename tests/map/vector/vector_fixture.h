#ifndef TESTS_MAP_VECTOR_VECTOR_FIXTURE_H
#define TESTS_MAP_VECTOR_VECTOR_FIXTURE_H

#include <shapefil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Shapefiles, KML and KMZ documents written by the tests into a folder of their own.
namespace vector_fixture {

struct Part {
    std::vector<double> x, y;
};

inline std::string folder() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/talvix_vector_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    return dir;
}

inline std::string path(const std::string& name) { return folder() + "/" + name; }

// One shape of `type` per entry: its parts in order (an empty list writes a null shape).
inline std::string write_shp(const std::string& name, int fileType,
                             const std::vector<std::pair<int, std::vector<Part>>>& shapes) {
    std::string p = path(name);
    SHPHandle h = SHPCreate(p.c_str(), fileType);
    for (const auto& s : shapes) {
        std::vector<int> starts;
        std::vector<double> x, y;
        for (const Part& part : s.second) {
            starts.push_back(int(x.size()));
            x.insert(x.end(), part.x.begin(), part.x.end());
            y.insert(y.end(), part.y.begin(), part.y.end());
        }
        SHPObject* o =
            s.first == SHPT_NULL
                ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                : SHPCreateObject(s.first, -1, int(starts.size()), starts.data(), nullptr,
                                  int(x.size()), x.data(), y.data(), nullptr, nullptr);
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
    }
    SHPClose(h);
    return p + ".shp";
}

// A zig-zag of n points from (100, 30), 0.1 degree steps.
inline Part zigzag(int n) {
    Part p;
    for (int i = 0; i < n; ++i) {
        p.x.push_back(100 + 0.1 * i);
        p.y.push_back(30 + ((i * 7) % 5) * 0.05);
    }
    return p;
}

// A ring of the box, clockwise (outer) or counter-clockwise (hole), closed when asked.
inline Part ring(double w, double s, double e, double n, bool clockwise, bool closed = true) {
    Part p;
    if (clockwise) p.x = {w, w, e, e}, p.y = {s, n, n, s};
    else p.x = {w, e, e, w}, p.y = {s, s, n, n};
    if (closed) p.x.push_back(w), p.y.push_back(s);
    return p;
}

inline void write_text(const std::string& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Output of a shell command.
inline std::string run(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

// KML_Samples.kml of python3-fastkml, unpacked once; empty when the package is missing.
inline std::string kml_samples() {
    static std::string p;
    if (p.empty()) {
        const char* gz = "/usr/share/doc/python3-fastkml/examples/KML_Samples.kml.gz";
        if (access(gz, R_OK) != 0) return p;
        p = path("KML_Samples.kml");
        run(std::string("gzip -dc ") + gz + " > " + p);
    }
    return p;
}

const char* const kStates = "/usr/share/ncarg/data/shp/states.shp";
const char* const kMrb = "/usr/share/ncarg/data/shp/mrb.shp";

}  // namespace vector_fixture

#endif
