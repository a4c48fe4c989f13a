#pragma once
// Objective-analysis settings of one contour entry, with their text form in the session file.
#include <fstream>

// A default record is a plain Cressman analysis over China at one degree.
struct obj_analysis_param {
    double lon_start = 70, lon_end = 140;  // degrees, western and eastern edge of the analysis grid
    double lat_start = 15, lat_end = 55;   // degrees, southern and northern edge
    double interval = 1.0;                 // degrees, spacing of both axes
    int algorithm = 1;   // 1 Cressman, 2 Barnes, 5 surface fitting, others the customised Cressman
    int background = 0;  // 0 none; 1..5 first guess from t639, newecmwf, japan, NCEP_GFS, wrf
    bool smoothing = false;  // smooth the analysed field (customised Cressman only)
};

// Defaults of the surface, upper-air and station-value layers.
extern obj_analysis_param _surface_oa_param;
extern obj_analysis_param _upperair_oa_param;
extern obj_analysis_param _station_oa_param;

// Five doubles each followed by a blank, then algorithm, background and smoothing (0/1)
// separated by blanks; no line end.
std::basic_ofstream<char>& operator<<(std::basic_ofstream<char>& out, const obj_analysis_param& p);
std::basic_ifstream<char>& operator>>(std::basic_ifstream<char>& in, obj_analysis_param& p);
// The same text form on any stream (session blocks written through the layer list).
std::ostream& operator<<(std::ostream& out, const obj_analysis_param& p);
std::istream& operator>>(std::istream& in, obj_analysis_param& p);
