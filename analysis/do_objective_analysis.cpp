/*
 * Turns scattered station values into a regular grid and passes that grid on to contouring. The
 * area and interval fix the grid size, the usable stations are packed into a table, and the chosen
 * scheme fits the grid, starting from a model forecast when one can be read. The range of the
 * station values, collected while filtering, later serves to choose contour levels if the settings
 * bring none. The isoline settings are both input and output: their area is made to match the new
 * grid before do_isoline_analysis reads them.
 */
#include "analysis/do_objective_analysis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/daBarnes.h"
#include "analysis/daCressman.h"
#include "analysis/daCressmanNMC.h"
#include "analysis/daSurfaceFit.h"
#include "analysis/do_isoline_analysis.h"
#include "analysis/find_model_filename.h"
#include "analysis/oaFirstGuess.h"
#include "data/micapsGridFiles.h"
#include "util/mTime.h"

namespace {

const long long kMaxGridPoints = 50000000;
// Limit on the levels a given step may produce in chooseLevels; beyond it the step is replaced by
// a round one.
const int kMaxLevels = 10000;

// Points of an axis from a to b by step: the quotient is rounded up by a hair so that
// (135 - 73) / 0.1 = 619.99999... still counts 621 points.
int axisPoints(double a, double b, double step) {
    return static_cast<int>(std::floor((b - a) / step + 1e-6)) + 1;
}

// A round step giving about ten levels over the range: 1, 2 or 5 times a power of ten.
double niceStep(double range) {
    // A flat field has no range to divide, so it gets a step of 1.
    if (!(range > 0.0) || !std::isfinite(range)) return 1.0;
    // A range of 37 gives raw = 3.7, p = 1 and f = 3.7, hence a step of 5; a range of 0.24 gives
    // raw = 0.024, p = 0.01 and f = 2.4, hence 0.02.
    const double raw = range / 10.0, p = std::pow(10.0, std::floor(std::log10(raw))), f = raw / p;
    return (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0) * p;
}

// The caller owns the returned object. Numbers other than 1, 2 and 5 select daCressmanNMC, so an
// unknown setting still gives an analysis.
daBase* makeScheme(int algorithm) {
    switch (algorithm) {
        case 5: return new daSurfaceFit;
        case 2: {
            daBarnes* b = new daBarnes;
            b->init();
            return b;
        }
        case 1: {
            daCressman* c = new daCressman;
            c->scans = 5;
            c->init();
            return c;
        }
        default: {
            daCressmanNMC* c = new daCressmanNMC;
            c->scans = 5;
            c->init();
            return c;
        }
    }
}

// Model forecast at the analysis points, or empty.
std::vector<double> modelFirstGuess(const char* file, int background, int kind, int nx, int ny,
                                    double lon0, double lat0, double step) {
    std::vector<double> guess;
    // Background 0 asks for no model, and kinds above 2 have no model folder in
    // find_model_filename.
    if (background == 0 || kind < 0 || kind > 2) return guess;
    char* path = find_model_filename(file, background, kind);
    if (!path) return guess;
    micaps_data4 model;
    if (read_datatype4(path, model) == 0) {
        guess.resize(static_cast<size_t>(nx) * ny);
        if (!interpolate_first_guess(model, nx, ny, lon0, lat0, step, guess.data())) {
            printf("The model grid %s does not cover the analysis: no first guess.\n", path);
            // Emptied so that the caller passes a null first guess and not a partly filled one.
            guess.clear();
        }
    }
    free(path);
    return guess;
}

// Isoline levels from the station record's levels, or a step-spaced range over the values.
void chooseLevels(const micaps_data3& stations, double minimum, double maximum,
                  isoline_analysis_param& ia) {
    // A range whose two ends are equal counts as not set, just like an empty list.
    const bool given = ia.by_range ? ia.level_begin != ia.level_end : !ia.levels.empty();
    if (given) return;
    ia.levels.clear();
    if (stations.contour_count > 0) {
        // The count comes with the station data, so it is held to the size of the fixed array
        // before that is read.
        const int count =
            std::min(stations.contour_count, static_cast<int>(micaps_data3::kMaxContourLevels));
        ia.by_range = false;
        ia.level_begin = stations.contour_levels[0];
        ia.level_end = stations.contour_levels[count - 1];
        ia.levels.assign(stations.contour_levels, stations.contour_levels + count);
        return;
    }
    double s = ia.level_step;
    // Keeps the caller's step unless it is not positive, not finite, or so small that the range
    // would need more than kMaxLevels levels.
    if (!(s > 0.0) || !std::isfinite(s) || (maximum - minimum) / s > kMaxLevels) {
        s = niceStep(maximum - minimum);
        ia.level_step = s;
    }
    // The first level is the multiple of the step at or below the minimum, the last the one at or
    // below the maximum. Values from 1003 to 1021.4 with a step of 2.5 give 401 * 2.5 = 1002.5 and
    // 408 * 2.5 = 1020, eight levels.
    double b = s * std::floor(minimum / s);
    // The product can round to just above the minimum; one more step down keeps the lowest value
    // covered.
    if (b > minimum) b -= s;
    const double e = s * std::floor(maximum / s + 1e-9);
    ia.level_begin = b;
    ia.level_end = e;
    // From here make_levels works from begin, end and step; the list filled below holds the same
    // range for other readers of the settings.
    ia.by_range = true;
    // The tolerance keeps the last level although the repeated additions may carry v slightly past
    // e.
    for (double v = b; v <= e + 1e-9 * s; v += s) ia.levels.push_back(v);
}

}  // namespace

bool do_objective_analysis(const char* file, const micaps_data3& stations, int level, int kind,
                           const obj_analysis_param& oa, isoline_analysis_param& ia,
                           micaps_data4& grid, tag_isoline_layer& isolines) {
    const double step = oa.interval;
    // The negated comparisons refuse NaN together with reversed or empty areas.
    if (!(step > 0.0) || !std::isfinite(step) || !(oa.lon_end > oa.lon_start) ||
        !(oa.lat_end > oa.lat_start) || !std::isfinite(oa.lon_end - oa.lon_start) ||
        !std::isfinite(oa.lat_end - oa.lat_start)) {
        fprintf(stderr, "do_objective_analysis(): invalid analysis area or interval.\n");
        return false;
    }
    const int nx = axisPoints(oa.lon_start, oa.lon_end, step),
              ny = axisPoints(oa.lat_start, oa.lat_end, step);
    // The product is formed in long long, since two valid int sizes can overflow int.
    if (nx < 2 || ny < 2 || static_cast<long long>(nx) * ny > kMaxGridPoints) {
        fprintf(stderr,
                "do_objective_analysis(): an analysis grid of %d x %d points is not possible.\n",
                nx, ny);
        return false;
    }
    // The grid's last points: the area's edges, or the last whole step before them.
    const double lon0 = oa.lon_start, lat0 = oa.lat_start;
    const double lon1 = lon0 + (nx - 1) * step, lat1 = lat0 + (ny - 1) * step;

    // Pointers into the caller's station list, which must stay unchanged until the table has been
    // filled.
    std::vector<const micapsData3Record*> valid;
    double minimum = 0.0, maximum = 0.0;
    for (const micapsData3Record& s : stations.stations) {
        if (s.value == micaps_data3::undef || !std::isfinite(s.value) || !std::isfinite(s.lon) ||
            !std::isfinite(s.lat))
            continue;
        // The first usable station sets both limits, so the initial zeros never enter the range.
        if (valid.empty()) minimum = maximum = s.value;
        minimum = std::min(minimum, s.value);
        maximum = std::max(maximum, s.value);
        valid.push_back(&s);
    }
    const int n = static_cast<int>(valid.size());
    if (n == 0) {
        fprintf(stderr, "do_objective_analysis(): no station has a valid value.\n");
        return false;
    }

    std::vector<double> firstGuess =
        modelFirstGuess(file, oa.background, kind, nx, ny, lon0, lat0, step);

    // Station table: six rows of n values; the wind rows only for pressure and height.
    const bool wind = kind == 0 || kind == 1;
    // Row r of station k is at r * n + k: with three stations, station 1 has its longitude at 4
    // and its value at 10. Without wind the last two rows stay zero.
    std::vector<double> table(6 * static_cast<size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
        const micapsData3Record& s = *valid[k];
        table[k] = s.station_id;
        table[n + k] = s.lon;
        table[2 * n + k] = s.lat;
        table[3 * n + k] = s.value;
        if (wind) {
            // An altitude number of 120270 unpacks to speed 12 and direction 270. The speed goes
            // to the last row, the direction to the one before it.
            const double speed = std::trunc(s.altitude / 10000.0);
            table[5 * n + k] = speed;
            table[4 * n + k] = s.altitude - 10000.0 * speed;
        }
    }
    // The codes tell the scheme what each table row holds; a 0 stands for the wind rows that were
    // not filled.
    int columnCodes[6] = {1, 2, 3, 4, wind ? 5 : 0, wind ? 6 : 0};
    int gridCodes[2] = {11, 0};
    tagDAPARAM param = {kind, level, oa.smoothing ? 1 : 0};

    std::unique_ptr<daBase> scheme(makeScheme(oa.algorithm));
    mTime stopwatch;
    stopwatch.start();
    // The result is released with free() below or handed to the grid, so a scheme has to return
    // malloc'ed memory that outlives the scheme itself.
    double* analysed = scheme->assimilate(nx, ny, lon0, lon1, lat0, lat1, n, micaps_data3::undef,
                                          columnCodes, table.data(), gridCodes,
                                          firstGuess.empty() ? nullptr : firstGuess.data(), &param);
    printf("It takes %lld milliseconds.\n", static_cast<long long>(stopwatch.elapsed()));
    fflush(stdout);
    scheme.reset();
    if (!analysed) return false;

    // Levels are chosen only on the first use of these settings. Later calls keep them even if the
    // station values have moved, unless the caller clears initialised.
    if (!ia.initialised) {
        ia.initialised = true;
        ia.lon_start = lon0;
        ia.lon_end = lon1;
        ia.lat_start = lat0;
        ia.lat_end = lat1;
        ia.lon_step = ia.lat_step = step;
        chooseLevels(stations, minimum, maximum, ia);
    }
    // Settings reused from an earlier area follow the new grid. Otherwise select_grid would cut a
    // sub-grid or refuse the area as lying outside.
    if (ia.lon_start != lon0 || ia.lon_end != lon1 || ia.lat_start != lat0 || ia.lat_end != lat1 ||
        ia.lon_step != step || ia.lat_step != step) {
        ia.lon_start = lon0;
        ia.lon_end = lon1;
        ia.lat_start = lat0;
        ia.lat_end = lat1;
        ia.lon_step = ia.lat_step = step;
    }

    // On success the grid takes over the array. If its pointer is not the new array, ownership
    // stayed here and the array is freed.
    if (grid.set_gridPtr(analysed)->values != analysed) {
        free(analysed);
        return false;
    }
    grid.description[0] = '\0';
    grid.lon_start = lon0;
    grid.lon_end = lon1;
    grid.lat_start = lat0;
    grid.lat_end = lat1;
    grid.nx = nx;
    grid.ny = ny;
    grid.lon_step = grid.lat_step = step;
    grid.contour_interval = ia.level_step;
    grid.contour_first = ia.level_begin;
    grid.contour_last = ia.level_end;
    return do_isoline_analysis(grid, isolines, ia);
}
