// Builds the shipped map boundary files from Debian's GSHHG and DCW packages:
// map1.bin (world shorelines, rivers, borders), map1i.bin (the shorelines at
// the intermediate resolution), worldborder.bin (national outlines keyed by
// ISO code) and worldborderi.bin (the same at a chosen country's detail),
// map2_NNN.bin (one country's outline) and map3_NNN.bin (a country with its
// provinces and rivers).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dcwCountries.h"
#include "gshhgBinned.h"
#include "map/core/mMapCountries.h"
#include "map/core/mMapProvinces.h"
#include "map/core/micaps_map.h"
#include "netcdfFile.h"
#include "polylineTools.h"

namespace {

// Both tolerances reach polygons_to_lines, which lowers them for small rings. The world pair is
// used for worldborder.bin and the map2 files, the detail pair for worldborderi.bin and the map3
// files, provinces included.
const double WORLD_TOLERANCE = 0.05;   // degrees, world borders and country outlines
const double WORLD_MIN_AREA = 0.01;    // square degrees
const double DETAIL_TOLERANCE = 0.01;  // the chosen country's outline and provinces
const double DETAIL_MIN_AREA = 0.0005;
const int WORLD_RIVER_LEVEL = 2;    // permanent major rivers
const int COUNTRY_RIVER_LEVEL = 4;  // and the additional rivers

struct Options {
    std::string gshhg = "/usr/share/gmt-gshhg";
    std::string dcw = "/usr/share/gmt-dcw/dcw-gmt.nc";
    std::string iso = "/usr/share/iso-codes/json/iso_3166-1.json";
    std::string out = ".";
    bool world = true;
    bool borders = true;
    // The entry -1 stands for "none": when it is present main skips the whole country step, even
    // if other codes were given as well.
    std::set<int> countries;  // empty: all
};

void usage() {
    std::fprintf(stderr,
                 "usage: talvix_mapconvert [--gshhg DIR] [--dcw FILE] [--iso FILE] --out DIR\n"
                 "                         [--countries all|none|CODE,CODE...] [--no-world] "
                 "[--no-borders]\n");
}

// Returns false on an unknown option or a missing value, and main then prints the usage and exits
// with 2. Options not given keep the defaults of Options.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Taking a value moves i forward, so the loop goes on after it; at the end of the
        // arguments i stays put and the result is null.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--no-world") {
            o.world = false;
            continue;
        }
        if (a == "--no-borders") {
            o.borders = false;
            continue;
        }
        // The two switches without a value have been dealt with above, so from here on an option
        // must be followed by one. The value is fetched before the name is checked.
        if (!(v = value())) return false;
        if (a == "--gshhg") o.gshhg = v;
        else if (a == "--dcw") o.dcw = v;
        else if (a == "--iso") o.iso = v;
        else if (a == "--out") o.out = v;
        else if (a == "--countries") {
            if (std::strcmp(v, "all") == 0) continue;
            if (std::strcmp(v, "none") == 0) {
                o.countries.insert(-1);
                continue;
            }
            // "156,392" gives the set {156, 392}. Codes are read as decimal, so leading zeros do
            // no harm, and a repeated code counts once.
            std::stringstream list(v);
            std::string code;
            while (std::getline(list, code, ',')) o.countries.insert(std::atoi(code.c_str()));
        } else return false;
    }
    return true;
}

// ISO numeric code -> alpha-2 code, from the iso-codes JSON list.
std::map<int, std::string> read_iso_codes(const std::string& path) {
    // The file is searched as plain text rather than parsed as JSON. This relies on each country
    // being a flat object without inner braces and on its values being quoted strings.
    std::map<int, std::string> codes;
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Finds the quoted key, then the colon after it, then the text between the next two quotes:
    // "numeric": "156" yields 156. A key that is absent yields an empty string.
    auto field = [](const std::string& object, const char* name) {
        std::string key = std::string("\"") + name + "\"";
        size_t k = object.find(key);
        if (k == std::string::npos) return std::string();
        size_t q1 = object.find('"', object.find(':', k) + 1), q2 = object.find('"', q1 + 1);
        return q1 == std::string::npos || q2 == std::string::npos
                   ? std::string()
                   : object.substr(q1 + 1, q2 - q1 - 1);
    };
    // The search starts at 1 so that a brace opening the whole file is not taken for a country.
    for (size_t open = text.find('{', 1); open != std::string::npos;
         open = text.find('{', open + 1)) {
        size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        std::string object = text.substr(open, close - open);
        std::string a2 = field(object, "alpha_2"), num = field(object, "numeric");
        // Objects lacking either field are passed over. The number loses its leading zeros, so
        // "004" is stored under 4, the form in which the country tables are looked up.
        if (a2.size() == 2 && !num.empty()) codes[std::atoi(num.c_str())] = a2;
    }
    codes[999] = "XK";  // Kosovo has a user-assigned code
    return codes;
}

// Lower-case ASCII letters of a UTF-8 name, accents dropped ("São Paulo" -> "saopaulo").
std::string fold(const std::string& name) {
    // Indexed by the low five bits of the second UTF-8 byte, so a capital and its small letter
    // share an entry: C3 83 and C3 A3 both give index 3, an 'a'.
    static const char latin1[] = "aaaaaaaceeeeiiiidnooooo ouuuuyts";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = (unsigned char)name[i];
        if (c == 0xC3 && i + 1 < name.size()) {
            // The second byte is consumed here, otherwise the next pass would look at it as a
            // character of its own.
            unsigned char d = (unsigned char)name[++i];
            int index = (d & 0x1F);
            if (d >= 0x80 && d <= 0xBF) out += latin1[index];
            continue;
        }
        // Whatever is not a letter is dropped, such as spaces, hyphens and digits, so spellings
        // that differ just in these compare equal.
        if (c >= 'A' && c <= 'Z') out += char(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z') out += char(c);
    }
    return out;
}

// Characters from 128 up become spaces, which the other overload drops. An accented letter is
// therefore lost here instead of being turned into its base letter, unlike in a UTF-8 name.
std::string fold(const wchar_t* name) {
    std::string ascii;
    for (; *name; ++name) ascii += *name < 128 ? char(*name) : ' ';
    return fold(ascii);
}

// DCW state code -> province number of the country's table.
std::map<std::string, int> province_numbers(int iso, const std::string& alpha2,
                                            const std::string& states_path) {
    std::map<std::string, int> numbers;
    int count = 0;
    // A country without a table gives an empty result, and main then writes its map3 file without
    // provinces. Row 0 of a table is skipped below.
    const tagMapProvince* table = get_province_table(iso, &count);
    if (!table) return numbers;
    if (iso == 156) {
        // Two rows read "Shanxin": Shanxi (6, Taiyuan) and Shaanxi (9, Xi'an).
        static const char* const codes[] = {"",   "BJ", "HL", "JL", "LN", "NM", "SX", "TJ", "HE",
                                            "SN", "HA", "SD", "HB", "SC", "GZ", "YN", "XZ", "QH",
                                            "XJ", "GS", "NX", "JX", "AH", "HN", "FJ", "ZJ", "JS",
                                            "SH", "HI", "GX", "GD", "TW", "CQ"};
        // The codes are matched by position: the list has 33 entries, for rows 0 to 32, and must
        // stay in the order of the table. A row added to or moved in the table needs the same
        // change in the list.
        for (int row = 1; row < count; ++row) numbers[codes[row]] = table[row].province;
        // Hong Kong and Macao have no row: they get region numbers after the table.
        numbers["HK"] = 33;
        numbers["MO"] = 34;
        return numbers;
    }
    // A table name whose "é" was dropped by the wide overload reads "qubec", while the UTF-8 name
    // from the DCW list folds to "quebec"; the alias brings the two together.
    std::map<std::string, std::string> alias = {{"qubec", "quebec"}};
    // States are matched to rows by folded name. One that matches no row is left out of the
    // result, so main draws no outline for it.
    for (const auto& state : read_dcw_states(states_path, alpha2)) {
        std::string folded = fold(state.second);
        for (int row = 1; row < count; ++row) {
            std::string name = fold(table[row].name);
            if (alias.count(name)) name = alias[name];
            if (name == folded) numbers[state.first] = table[row].province;
        }
    }
    return numbers;
}

// Sets the name of the map before writing it, hence the non-const reference. Returns 0 or -1; main
// counts the failures and goes on with the next file.
int write(const Options& o, const char* name, micaps_map& map) {
    std::string path = o.out + "/" + name;
    map.name = "WorldMap";
    if (write_map_bin(path.c_str(), map) != 0) return -1;
    size_t points = 0;
    for (const tag_mapline& l : map.raw_lines) points += l.points.size();
    std::printf("talvix_mapconvert: %s: %zu lines, %zu points\n", name, map.raw_lines.size(),
                points);
    return 0;
}

}  // namespace

// The ISO list and the DCW file are checked before any output is written. Missing shorelines end
// the run at once with 1, whereas a failed write is counted and the remaining files are still
// attempted.
int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    std::map<int, std::string> iso = read_iso_codes(o.iso);
    // An empty map cannot serve as the test, because read_iso_codes adds the entry 999 even when
    // the file could not be read.
    if (iso.size() < 200) {
        std::fprintf(stderr, "talvix_mapconvert: cannot read the ISO country codes in %s\n",
                     o.iso.c_str());
        return 1;
    }
    netcdfFile dcw(o.dcw);
    // The netcdfFile constructor has already printed the reason. The file is required even when
    // the options ask for no borders and no countries.
    if (!dcw.ok()) return 1;
    // The state list is expected beside the DCW file. Without a slash in the path find_last_of
    // returns npos, npos + 1 is 0, and the list is looked for in the current directory.
    std::string states_path = o.dcw.substr(0, o.dcw.find_last_of('/') + 1) + "dcw-states.txt";
    int failures = 0;

    if (o.world) {
        micaps_map world;
        // Shorelines come first in the file, then rivers, then borders. Just the shorelines are
        // checked for being empty; rivers or borders that yield nothing add no lines.
        world.raw_lines = read_gshhg_shorelines(o.gshhg + "/binned_GSHHS_l.nc");
        if (world.raw_lines.empty()) return 1;
        for (tag_mapline& l :
             read_gshhg_lines(o.gshhg + "/binned_river_l.nc", MAPLINE_RIVER, WORLD_RIVER_LEVEL))
            world.raw_lines.push_back(std::move(l));
        for (tag_mapline& l : read_gshhg_lines(o.gshhg + "/binned_border_l.nc", MAPLINE_NATION, 1))
            world.raw_lines.push_back(std::move(l));
        failures += write(o, "map1.bin", world) != 0;
        // The shorelines and lakes at GSHHG's intermediate resolution, drawn at large map scales.
        micaps_map fine;
        fine.raw_lines = read_gshhg_shorelines(o.gshhg + "/binned_GSHHS_i.nc");
        if (fine.raw_lines.empty()) return 1;
        failures += write(o, "map1i.bin", fine) != 0;
    }

    // Both switches must be on, so --no-world leaves out the two border files too.
    if (o.world && o.borders) {
        micaps_map borders;
        std::vector<int> missing;
        // The ISO map is asked with count() before iso[code] is used, since the index operator
        // would insert an empty entry for an unknown code.
        for (int code : country_codecs) {
            // Hong Kong and Macao are Chinese regions in the chart.
            std::string key = code == 344       ? "CNHK"
                              : code == 446     ? "CNMO"
                              : iso.count(code) ? iso[code]
                                                : "";
            std::vector<dcwPolygon> polygons = read_dcw_polygons(dcw, key);
            // Missing outlines are noted in this pass alone; the detailed pass below runs over the
            // same codes and would list them twice.
            if (polygons.empty()) missing.push_back(code);
            for (tag_mapline& l : polygons_to_lines(polygons, MAPLINE_NATION, code, 0,
                                                    WORLD_TOLERANCE, WORLD_MIN_AREA))
                borders.raw_lines.push_back(std::move(l));
        }
        failures += write(o, "worldborder.bin", borders) != 0;
        // The same outlines at the detail of a chosen country, drawn at large map scales.
        micaps_map fine_borders;
        for (int code : country_codecs) {
            // The keys must be chosen as in the loop above, so that both files hold the same
            // countries under the same codes.
            std::string key = code == 344       ? "CNHK"
                              : code == 446     ? "CNMO"
                              : iso.count(code) ? iso[code]
                                                : "";
            for (tag_mapline& l : polygons_to_lines(read_dcw_polygons(dcw, key), MAPLINE_NATION,
                                                    code, 0, DETAIL_TOLERANCE, DETAIL_MIN_AREA))
                fine_borders.raw_lines.push_back(std::move(l));
        }
        failures += write(o, "worldborderi.bin", fine_borders) != 0;
        // This is a notice and does not count as a failure.
        if (!missing.empty()) {
            std::printf("talvix_mapconvert: no outline for the country codes");
            for (int code : missing) std::printf(" %d", code);
            std::printf("\n");
        }
    }

    if (!o.countries.count(-1)) {
        // Read once and clipped anew for each country below. The level is higher than for the
        // world map, so smaller rivers are included.
        std::vector<tag_mapline> rivers =
            read_gshhg_lines(o.gshhg + "/binned_river_l.nc", MAPLINE_RIVER, COUNTRY_RIVER_LEVEL);
        for (int row = 1; row < MAP_COUNTRY_COUNT; ++row) {
            const tagMapCountry& c = mMapCountries[row];
            // An empty set lets every row through.
            if (!o.countries.empty() && !o.countries.count(c.code)) continue;
            std::vector<dcwPolygon> outline = read_dcw_polygons(dcw, c.alpha2);
            // A country without an outline gets neither of its files, and the exit status is not
            // affected.
            if (outline.empty()) {
                std::printf("talvix_mapconvert: no outline for %s (%d)\n", c.name, c.code);
                continue;
            }
            // Holds a name such as map2_156.bin, 12 characters and the terminating zero; it is
            // used for both files of the country.
            char name[16];
            // Code 10 gets no map2 file, just the map3 file below.
            if (c.code != 10) {
                micaps_map map2;
                map2.raw_lines = polygons_to_lines(outline, MAPLINE_NATION, c.code, 0,
                                                   WORLD_TOLERANCE, WORLD_MIN_AREA);
                failures += write(o, map_file_name(2, c.code, name), map2) != 0;
            }
            micaps_map map3;
            // Built again from the full outline, since the lines of map2 have already been
            // simplified more coarsely.
            map3.raw_lines = polygons_to_lines(outline, MAPLINE_NATION, c.code, 0, DETAIL_TOLERANCE,
                                               DETAIL_MIN_AREA);
            // The extra rings go into map3 alone. The variable outline stays as it was, so map2
            // and the clipping of the rivers use the polygons of c.alpha2.
            if (c.code == 156) {
                // The outline of the whole country holds every region of its table (Taiwan is
                // row 31) and Hong Kong and Macao, so the mask of region 0 covers them all.
                for (const char* key : {"CNTW", "CNHK", "CNMO"})
                    for (tag_mapline& l :
                         polygons_to_lines(read_dcw_polygons(dcw, key), MAPLINE_NATION, c.code, 0,
                                           DETAIL_TOLERANCE, DETAIL_MIN_AREA))
                        map3.raw_lines.push_back(std::move(l));
            }
            // The key is the alpha-2 code followed by the state code, "CN" and "BJ" giving "CNBJ".
            // For code 156 "CNHK" is read a second time here, now as a province ring of region 33
            // rather than a national ring of region 0.
            for (const auto& state : province_numbers(c.code, c.alpha2, states_path)) {
                std::vector<dcwPolygon> province =
                    read_dcw_polygons(dcw, std::string(c.alpha2) + state.first);
                for (tag_mapline& l :
                     polygons_to_lines(province, MAPLINE_PROVINCE, c.code, state.second,
                                       DETAIL_TOLERANCE, DETAIL_MIN_AREA))
                    map3.raw_lines.push_back(std::move(l));
            }
            // The clipping sets the kind, the points and their count, so the country code has to
            // be filled in here.
            for (tag_mapline& l : clip_lines_to_polygons(rivers, outline)) {
                l.area = c.code;
                map3.raw_lines.push_back(std::move(l));
            }
            failures += write(o, map_file_name(3, c.code, name), map3) != 0;
        }
    }
    // The count is reduced to 0 or 1 because an exit status keeps only its low eight bits on
    // Linux, where 256 failures would look like success.
    return failures ? 1 : 0;
}
