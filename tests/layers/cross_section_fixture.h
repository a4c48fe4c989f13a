#ifndef TESTS_LAYERS_CROSS_SECTION_FIXTURE_H
#define TESTS_LAYERS_CROSS_SECTION_FIXTURE_H

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/read_grads.h"
#include "data/read_netcdf.h"
#include "graphics/mGraphicLinesegment.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "model_layer_fixture.h"

// The analytic fields of the ncgen dataset, at longitude, latitude and level (hPa).
inline double analytic_t(double lon, double lat, double lev) {
    return 0.5 * lon - 2 * lat + 0.01 * lev;
}
inline double analytic_u(double lon, double, double lev) { return lon - 100 + lev / 100; }
inline double analytic_v(double, double lat, double) { return lat - 20; }

// Writes with ncgen a dataset of T, U and V on 100..130 E, 20..40 N (one-degree
// steps) at 1000, 850, 500 and 300 hPa (the file's order) for one time; the path.
inline std::string write_analytic_dataset(const std::string& dir) {
    const std::string cdl = dir + "section.cdl", nc = dir + "section.nc";
    const int levels[] = {1000, 850, 500, 300};
    std::ostringstream t, u, v;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j <= 20; ++j)
            for (int i = 0; i <= 30; ++i) {
                const char* sep = (k || j || i) ? ", " : "";
                t << sep << analytic_t(100 + i, 20 + j, levels[k]);
                u << sep << analytic_u(100 + i, 20 + j, levels[k]);
                v << sep << analytic_v(100 + i, 20 + j, levels[k]);
            }
    std::ostringstream lon, lat;
    for (int i = 0; i <= 30; ++i) lon << (i ? ", " : "") << 100 + i;
    for (int j = 0; j <= 20; ++j) lat << (j ? ", " : "") << 20 + j;
    std::ofstream(cdl)
        << "netcdf section {\n"
           "dimensions: time = UNLIMITED ; lev = 4 ; lat = 21 ; lon = 31 ;\n"
           "variables:\n"
           " double time(time) ; time:units = \"hours since 2024-03-01 00:00:00\" ;\n"
           " float lev(lev) ; lev:units = \"millibar\" ;\n"
           " float lat(lat) ; lat:units = \"degrees_north\" ;\n"
           " float lon(lon) ; lon:units = \"degrees_east\" ;\n"
           " double T(time, lev, lat, lon) ; T:units = \"C\" ; T:long_name = \"Temperature\" ;\n"
           " double U(time, lev, lat, lon) ; U:units = \"m/s\" ;\n"
           " double V(time, lev, lat, lon) ; V:units = \"m/s\" ;\n"
           "data:\n time = 0 ;\n lev = 1000, 850, 500, 300 ;\n lat = "
        << lat.str() << " ;\n lon = " << lon.str() << " ;\n T = " << t.str()
        << " ;\n U = " << u.str() << " ;\n V = " << v.str() << " ;\n}\n";
    if (std::system(("ncgen -o " + nc + " " + cdl).c_str()) != 0) return "";
    return nc;
}

// A dataset read as an index and completed as the section restore does.
inline bool read_section_dataset(const std::string& path, int source, UniversalModel& model) {
    int result = source == 109 ? read_grads(path.c_str(), model, true)
                               : read_netcdf(path.c_str(), model, true);
    if (result != 0) return false;
    pair_named_wind_components(model);
    model.RemoveSurfaceElements();
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
    return true;
}

// The common index of an element at level type 100, time 0 and a level value; -1 when none.
inline int field_index(UniversalModel& model, int element, int level_value = -1) {
    const tagUniversalModelElement* e = model.FindModelElement(element, 100);
    if (!e || e->times.empty()) return -1;
    const tagUniversalModelTemporalData& t = e->times[0];
    for (size_t k = 0; k < t.levels.size(); ++k)
        if (level_value < 0 || t.levels[k] == level_value)
            return model.MakeCommonIndex(element, 100, 0, int(k));
    return -1;
}

// The id of the T element of a dataset (the reader numbers unknown names).
inline int element_named(const UniversalModel& model, const char* name) {
    for (const tagUniversalModelElement& e : model.elements)
        if (std::string(e.name) == name) return e.id;
    return -1;
}

#endif
