/*
 * Holds the process-wide settings and gives them their start values in a single call.
 * init_global_settings first needs the resource bundle and changes nothing without it; it then
 * fills the analysis and isoline parameters through two small helpers, reads the palette and
 * transfer functions, and registers the layer makers. Running it again discards changes made to
 * the values it sets.
 */
#include "app/appGlobals.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "util/mPaletteLoader.h"
#include "layers/chart/mDrawingLayerMakers.h"
#include "volume/volumeLayerMakers.h"
#include "util/mResource.h"
#include "util/mTransferFunctionFile.h"

tagAppPreferences gAppPreferences;
int render_toolkit = 1;
int gViewDimension = 2;
int gDrawIsolinePreview = 0;

int _surface_show_flag = 97, _upperair_show_flag = 15, _station_show_flag = 13;
isoline_analysis_param _surface_ia_param, _upperair_ia_param, _station_ia_param;
char editFilename[260] = {0};
char szAppWorkingDir[260] = {0};
char textViewer[260] = "TextEdit";
char webBrowser[260] = "Safari";
bool gBatchMode = false;

namespace {

// Writes just these eight fields; anything else in the parameter set keeps its value, unlike
// set_ia, which starts from a default object.
void set_oa(obj_analysis_param& p, double lon0, double lon1, double lat0, double lat1,
            double interval, int algorithm, int background, bool smoothing) {
    p.lon_start = lon0;
    p.lon_end = lon1;
    p.lat_start = lat0;
    p.lat_end = lat1;
    p.interval = interval;
    p.algorithm = algorithm;
    p.background = background;
    p.smoothing = smoothing;
}

// Levels by range with the given interval, no shading; the last two flags on.
void set_ia(isoline_analysis_param& p, double interval) {
    p = isoline_analysis_param();
    p.by_range = true;
    p.level_step = interval;
    p.shade = 0;
    p.spline_isolines = true;
    p.spline_shading = true;
}

}  // namespace

bool init_global_settings() {
    if (!initializeBundleLoading()) return false;
    _surface_show_flag = 97;
    _upperair_show_flag = 15;
    _station_show_flag = 13;
    set_oa(_surface_oa_param, 0, 160, 0, 80, 1.0, 3, 1, true);
    set_oa(_upperair_oa_param, 0, 160, 0, 80, 1.0, 3, 1, true);
    // Half the interval over a smaller area: 70 / 0.5 gives 140 steps in longitude, against 160
    // for the two sets above.
    set_oa(_station_oa_param, 70, 140, 15, 55, 0.5, 5, 0, false);
    set_ia(_surface_ia_param, 5.0);
    set_ia(_upperair_ia_param, 4.0);
    set_ia(_station_ia_param, 10.0);
    editFilename[0] = '\0';
    // getcwd fails when the path does not fit the buffer, whose content is then undefined, so it
    // is made an empty string.
    if (!getcwd(szAppWorkingDir, sizeof szAppWorkingDir)) szAppWorkingDir[0] = '\0';
    snprintf(textViewer, sizeof textViewer, "TextEdit");
    snprintf(webBrowser, sizeof webBrowser, "Safari");
    gAppPreferences = tagAppPreferences();
    mcolor_read_palette();
    load_transfer_functions();
    register_volume_layer_makers();
    register_drawing_layer_makers();
    return true;
}
