/*
 * Finds where the map is cut open and cuts lines there, and finds how near to the poles a
 * projection can place points.
 */
#include "layers/contour/mContourSeam.h"

#include <cstdio>

#include "map/core/mMapProjection.h"
#include "map/core/mclip.h"
#include "map/core/micapsproj_param.h"

float contour_seam_longitude() {
    float L = proj_param.ProjectionCenterLon;
    // A centre of 110 gives -70, and a centre of 0 gives 180, so the result stays within -180..180
    // for centres in that range.
    return L > 0 ? L - 180.0f : L + 180.0f;
}

void contour_latitude_limits(int handle, float* south, float* north) {
    int type = 0, x0 = 0, y0 = 0;
    float lon = 0, lat = 0, scale = 0, x = 0, y = 0;
    *south = -90.0f;
    *north = 90.0f;
    if (!GetMPParameters(handle, type, x0, y0, lon, lat, scale)) return;
    // Each pole is tried at the centre longitude and pulled in by 0.01 degrees only if it cannot
    // be placed.
    if (project_world2image(handle, x, y, 0, lon, -90.0f) != 0) *south = -89.99f;
    if (project_world2image(handle, x, y, 0, lon, 90.0f) != 0) *north = 89.99f;
}

int cut_at_seam(float seam, const std::vector<tag_mpoint>& line, bool closed,
                std::vector<tag_mpoint> pieces[2]) {
    mclip clipper;
    clipper.setClipLon(seam);
    pieces[0].clear();
    pieces[1].clear();
    int n = clipper.clip(line, pieces, closed);
    // Only two pieces can be held, so any other count is refused before the loop.
    if (n != 1 && n != 2) {
        std::fprintf(stderr, "Error in clipping contour line.\n");
        return 0;
    }
    for (int k = 0; k < n; ++k) clipper.moveOffSeam(pieces[k]);
    return n;
}
