/*
 * Holds the chart's projection setting and passes it through streams as four lines of a label and
 * a value.
 */
#include "map/core/micapsproj_param.h"

#include <istream>
#include <locale>
#include <ostream>
#include <string>

micapsproj_param proj_param;

void micapsproj_param::init() {
    ProjectionType = 0;
    ProjectionCenterLon = 110.0f;
    ProjectionCenterLat = 30.0f;
    // At 120 pixels for ten degrees, one degree of latitude takes 12 pixels.
    ScaleRuler = 120;
}

bool micapsproj_param::operator==(const micapsproj_param& other) const {
    return ProjectionType == other.ProjectionType &&
           ProjectionCenterLon == other.ProjectionCenterLon &&
           ProjectionCenterLat == other.ProjectionCenterLat && ScaleRuler == other.ScaleRuler;
}

// The settings file is read and written with the classic locale whatever the
// stream was imbued with, so decimal points stay points.
std::ostream& operator<<(std::ostream& out, const micapsproj_param& param) {
    std::locale previous = out.imbue(std::locale::classic());
    out << "ProjectionType " << param.ProjectionType << "\n";
    out << "ProjectionCenterLon " << param.ProjectionCenterLon << "\n";
    out << "ProjectionCenterLat " << param.ProjectionCenterLat << "\n";
    out << "ScaleRuler " << param.ScaleRuler << "\n";
    out.imbue(previous);
    return out;
}

// Labels are read into word and dropped unchecked, so the values are told apart by position alone
// and must follow the order operator<< writes. A failed extraction makes the later ones do
// nothing, so the caller has to test the stream.
std::istream& operator>>(std::istream& in, micapsproj_param& param) {
    std::locale previous = in.imbue(std::locale::classic());
    std::string word;
    in >> word >> param.ProjectionType;
    in >> word >> param.ProjectionCenterLon;
    in >> word >> param.ProjectionCenterLat;
    in >> word >> param.ScaleRuler;
    in.imbue(previous);
    return in;
}
