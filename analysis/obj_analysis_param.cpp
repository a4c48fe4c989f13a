/*
 * Holds the default analysis settings of three layer kinds and converts a settings record to text
 * and back.
 */
#include "analysis/obj_analysis_param.h"

obj_analysis_param _surface_oa_param = {0, 160, 0, 80, 1.0, 3, 1, true};
obj_analysis_param _upperair_oa_param = {0, 160, 0, 80, 1.0, 3, 1, true};
obj_analysis_param _station_oa_param = {70, 140, 15, 55, 0.5, 5, 0, false};

std::basic_ofstream<char>& operator<<(std::basic_ofstream<char>& out, const obj_analysis_param& p) {
    // The cast selects the std::ostream overload; without it this operator would call itself
    // without end.
    static_cast<std::ostream&>(out) << p;
    return out;
}

std::basic_ifstream<char>& operator>>(std::basic_ifstream<char>& in, obj_analysis_param& p) {
    static_cast<std::istream&>(in) >> p;
    return in;
}

std::ostream& operator<<(std::ostream& out, const obj_analysis_param& p) {
    out << p.lon_start << ' ' << p.lon_end << ' ' << p.lat_start << ' ' << p.lat_end << ' '
        << p.interval << ' ' << p.algorithm << ' ' << p.background << ' ' << (p.smoothing ? 1 : 0);
    return out;
}

std::istream& operator>>(std::istream& in, obj_analysis_param& p) {
    // Reading goes into a copy, so a short or malformed record leaves p as it was and the stream
    // in its failed state.
    obj_analysis_param read = p;
    int smoothing = 0;
    if (in >> read.lon_start >> read.lon_end >> read.lat_start >> read.lat_end >> read.interval >>
        read.algorithm >> read.background >> smoothing) {
        read.smoothing = smoothing == 1;
        p = read;
    }
    return in;
}
