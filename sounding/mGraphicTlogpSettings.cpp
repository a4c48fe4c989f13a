// The diagram's settings block of the session file: 22 element lines, then
// 21 lines of a key and its value. The reader checks the whole block before
// it changes anything, so a damaged block costs only itself; a plot layout that
// does not fit the stored canvas size is laid out again for it.
#include <cmath>
#include <sstream>
#include <string>

#include "sounding/mGraphicTlogp.h"

namespace {

const char* const kKeys[21] = {"colorFigure",  "colorBackground", "skewAbscissa", "foldOrdinate",
                               "t_min",        "t_max",           "t_min_skew",   "p_min_upper",
                               "p_max_upper",  "p_min_lower",     "p_max_lower",  "current_station",
                               "show_flag",    "gridspace_x",     "gridspace_y",  "x_origin",
                               "y_origin",     "width",           "height",       "widget_width",
                               "widget_height"};

// Every field of the block, read into a temporary first.
struct SettingsBlock {
    tagGraphicTlogpParam param;
    unsigned int colorFigure, colorBackground;
    bool skew, fold;
    float t_min, t_max, t_min_skew, p_min_upper, p_max_upper, p_min_lower, p_max_lower;
    int current_station, show_flag;
    float gridspace_x, gridspace_y;
    int x_origin, y_origin, width, height, widget_width, widget_height;
};

// One whole line holding exactly the values asked for.
template <class... T>
bool parseLine(const std::string& line, T&... values) {
    std::istringstream s(line);
    s.imbue(std::locale::classic());
    bool ok = true;
    ((ok = ok && static_cast<bool>(s >> values)), ...);
    std::string rest;
    return ok && !(s >> rest);
}

template <class T>
bool parseKeyed(const std::string& line, const char* key, T& value) {
    std::string word;
    return parseLine(line, word, value) && word == key;
}

bool positive(float x) { return std::isfinite(x) && x > 0; }

bool sound(const SettingsBlock& b) {
    const bool skewed = b.skew && (b.show_flag & TLOGP_SHOW_DIAGRAM);
    const float left = skewed ? b.t_min_skew : b.t_min;
    if (!std::isfinite(b.t_min) || !std::isfinite(b.t_max) || !std::isfinite(b.t_min_skew))
        return false;
    if (!(b.t_max > b.t_min) || !(b.t_max > left)) return false;
    if (!positive(b.p_min_lower) || !(b.p_max_lower > b.p_min_lower) ||
        !std::isfinite(b.p_max_lower))
        return false;
    if (!positive(b.p_min_upper) || !(b.p_max_upper > b.p_min_upper) ||
        !std::isfinite(b.p_max_upper))
        return false;
    if (!positive(b.gridspace_x) || !positive(b.gridspace_y)) return false;
    const int kLargest = 1 << 15;  // pixels
    if (b.widget_width <= 0 || b.widget_height <= 0 || b.widget_width > kLargest ||
        b.widget_height > kLargest)
        return false;
    return true;
}

// The canvas size is shared by every diagram and the plot is laid out for the diagram shown:
// the block of another one may hold the layout of a canvas size it no longer has.
bool layout_fits(const SettingsBlock& b) {
    return b.width > 0 && b.height > 0 && b.x_origin >= 0 && b.y_origin >= 0 &&
           b.x_origin + b.width <= b.widget_width && b.y_origin + b.height <= b.widget_height;
}

bool parseBlock(std::istream& in, SettingsBlock& b) {
    std::string line;
    bool ok = true;
    for (auto& e : b.param.element) {
        int visible = 0;
        ok = std::getline(in, line) && ok &&
             parseLine(line, visible, e.color, e.lineWidth, e.lineStyle);
        e.visible = visible == 1;
    }
    int skew = 0, fold = 0;
    auto keyed = [&](int k, auto& value) {
        ok = std::getline(in, line) && ok && parseKeyed(line, kKeys[k], value);
    };
    keyed(0, b.colorFigure);
    keyed(1, b.colorBackground);
    keyed(2, skew);
    keyed(3, fold);
    keyed(4, b.t_min);
    keyed(5, b.t_max);
    keyed(6, b.t_min_skew);
    keyed(7, b.p_min_upper);
    keyed(8, b.p_max_upper);
    keyed(9, b.p_min_lower);
    keyed(10, b.p_max_lower);
    keyed(11, b.current_station);
    keyed(12, b.show_flag);
    keyed(13, b.gridspace_x);
    keyed(14, b.gridspace_y);
    keyed(15, b.x_origin);
    keyed(16, b.y_origin);
    keyed(17, b.width);
    keyed(18, b.height);
    keyed(19, b.widget_width);
    keyed(20, b.widget_height);
    b.skew = skew == 1;
    b.fold = fold == 1;
    return ok && sound(b);
}

}  // namespace

void mGraphicTlogp::writeSettings(std::ostream& out) const {
    out << param;
    out << kKeys[0] << ' ' << colorFigure << std::endl;
    out << kKeys[1] << ' ' << colorBackground << std::endl;
    out << kKeys[2] << ' ' << (skewAbscissa ? 1 : 0) << std::endl;
    out << kKeys[3] << ' ' << (foldOrdinate ? 1 : 0) << std::endl;
    const float floats[7] = {t_min,       t_max,       t_min_skew, p_min_upper,
                             p_max_upper, p_min_lower, p_max_lower};
    for (int k = 0; k < 7; ++k) out << kKeys[4 + k] << ' ' << floats[k] << std::endl;
    out << kKeys[11] << ' ' << current_station << std::endl;
    out << kKeys[12] << ' ' << show_flag << std::endl;
    out << kKeys[13] << ' ' << gridspace_x << std::endl;
    out << kKeys[14] << ' ' << gridspace_y << std::endl;
    const int ints[6] = {x_origin, y_origin, width, height, widget_width, widget_height};
    for (int k = 0; k < 6; ++k) out << kKeys[15 + k] << ' ' << ints[k] << std::endl;
}

bool mGraphicTlogp::readSettings(std::istream& in) {
    SettingsBlock b;
    if (!parseBlock(in, b)) return false;
    param = b.param;
    colorFigure = b.colorFigure;
    colorBackground = b.colorBackground;
    skewAbscissa = b.skew;
    foldOrdinate = b.fold;
    t_min = b.t_min;
    t_max = b.t_max;
    t_min_skew = b.t_min_skew;
    p_min_upper = b.p_min_upper;
    p_max_upper = b.p_max_upper;
    p_min_lower = b.p_min_lower;
    p_max_lower = b.p_max_lower;
    show_flag = b.show_flag;
    gridspace_x = b.gridspace_x;
    gridspace_y = b.gridspace_y;
    x_origin = b.x_origin;
    y_origin = b.y_origin;
    width = b.width;
    height = b.height;
    widget_width = b.widget_width;
    widget_height = b.widget_height;
    if (!layout_fits(b)) setSize(widget_width, widget_height);  // laid out again, not refused
    // A station the record does not hold falls back to the first one.
    current_station = b.current_station;
    bool known = false;
    for (int id : getStationIDs()) known = known || id == current_station;
    if (!known)
        current_station =
            data.stations.empty() || data.station_count <= 0 ? -1 : data.stations[0].id;
    computeTlogpPhysics();
    return true;
}

std::ostream& operator<<(std::ostream& out, const mGraphicTlogp& diagram) {
    diagram.writeSettings(out);
    return out;
}

std::istream& operator>>(std::istream& in, mGraphicTlogp& diagram) {
    if (!diagram.readSettings(in)) in.setstate(std::ios::failbit);
    return in;
}
