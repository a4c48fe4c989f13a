#pragma once
// Settings of one isoline analysis (one contour entry), with its session-file text form.
#include <iosfwd>
#include <vector>

// Pre-smoothing of the grid before tracing; any other value smooths nothing.
enum ENUM_SMOOTH_METHOD {
    SMOOTH_NONE = 0,
    SMOOTH_5_POINTS = 1,
    SMOOTH_9_POINTS = 2,
    SMOOTH_GAUSSIAN = 3,
};

struct isoline_analysis_param {
    bool initialised = false;           // false until filled from a grid or by a user
    double lon_start = 0, lon_end = 0;  // degrees (plane units for a projected grid)
    double lat_start = 0, lat_end = 0;  // degrees
    double lon_step = 0, lat_step = 0;  // spacing of the grid to contour
    bool by_range = false;              // levels from the range, else from the list
    double level_begin = 0, level_step = 0, level_end = 0;
    std::vector<double> levels;       // explicit levels in the order given
    int shade = 0;                    // 1: shade the bands between levels
    bool vector_shade = false;        // shade by traced polygons (else raster, by the layer)
    bool reserved_flag = false;       // carried and stored, read by no analysis step
    bool spline_isolines = false;     // smooth traced isolines
    bool spline_shading = false;      // smooth the shaded polygon edges
    int smooth_method = SMOOTH_NONE;  // an ENUM_SMOOTH_METHOD

    // Same isolines: initialised is not compared, and only the level form by_range selects.
    bool operator==(const isoline_analysis_param& other) const;
    bool operator!=(const isoline_analysis_param& other) const { return !(*this == other); }
};

// Text form: items separated by one blank, no line end; numbers locale-independent, six
// significant digits. A negative or non-numeric level count fails the stream.
std::ostream& operator<<(std::ostream& out, const isoline_analysis_param& param);
std::istream& operator>>(std::istream& in, isoline_analysis_param& param);
