/*
 * Computes the position of each pixel by laying an even mesh over the image's rectangle in the
 * projection plane and inverting the projection at each mesh point. The header gives the
 * projection and two corners; these go forward through PROJ, and the mesh between them comes back
 * as degrees. A single point that cannot be inverted makes the whole result fail.
 */
#include "layers/images/mAwxGeolocation.h"

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <new>

namespace {

// PROJ definition of the header's projection, from its centre and standard
// latitudes (hundredths of a degree); false for codes without one.
bool definition(const AWX_IMAGE_HEADER& h, char* out, size_t size) {
    const double lat0 = h.nav2[0] * 0.01, lon0 = h.nav2[1] * 0.01;
    const double std1 = h.nav2[2] * 0.01, std2 = h.nav2[3] * 0.01;
    const char* sphere = "+R=6371000 +units=km +no_defs";
    switch (h.projection) {
        case 1:
            // With both standard parallels at the equator the cone flattens into a cylinder, so
            // values that close to it, zeros among them, are refused.
            if (std::fabs(std1) < 1 && std::fabs(std2) < 1) return false;
            std::snprintf(out, size, "+proj=lcc +lat_1=%g +lat_2=%g +lat_0=%g +lon_0=%g %s", std1,
                          std2, lat0, lon0, sphere);
            return true;
        case 2:
            std::snprintf(out, size, "+proj=merc +lat_ts=%g +lon_0=%g %s", std1, lon0, sphere);
            return true;
        case 3:
            // The sign of the first standard latitude picks the pole; 0 gives the north pole with
            // true scale at 60.
            std::snprintf(out, size, "+proj=stere +lat_0=%d +lat_ts=%g +lon_0=%g %s",
                          std1 < 0 ? -90 : 90, std1 == 0 ? 60.0 : std1, lon0, sphere);
            return true;
        default: return false;
    }
}

}  // namespace

bool awx_pixel_geolocation(const AWX_IMAGE_HEADER& h, std::vector<float>& lons,
                           std::vector<float>& lats) {
    const int width = h.width, height = h.height;
    // One row or column would divide by zero below. This return and the next leave the vectors
    // untouched.
    if (width <= 1 || height <= 1) return false;
    char text[256];
    if (!definition(h, text, sizeof text)) return false;
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, text);
    bool ok = false;
    if (pj) {
        PJ_COORD sw = proj_coord(proj_torad(h.west * 0.01), proj_torad(h.south * 0.01), 0, 0);
        PJ_COORD ne = proj_coord(proj_torad(h.east * 0.01), proj_torad(h.north * 0.01), 0, 0);
        sw = proj_trans(pj, PJ_FWD, sw);
        ne = proj_trans(pj, PJ_FWD, ne);
        const double x0 = sw.xy.x, y0 = sw.xy.y, x1 = ne.xy.x, y1 = ne.xy.y;
        if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
            x1 != x0 && y1 != y0) {
            try {
                const size_t n = static_cast<size_t>(width) * height;
                lons.resize(n);
                lats.resize(n);
                ok = true;
                for (int r = 0; r < height && ok; ++r) {
                    // Dividing by height - 1 puts the outer rows on the corners: 5 rows lie at 0,
                    // 1/4, 1/2, 3/4 and 1 of the span.
                    const double y = y0 + (y1 - y0) * r / (height - 1);
                    for (int k = 0; k < width; ++k) {
                        PJ_COORD c = proj_coord(x0 + (x1 - x0) * k / (width - 1), y, 0, 0);
                        c = proj_trans(pj, PJ_INV, c);
                        if (!std::isfinite(c.lp.lam) || !std::isfinite(c.lp.phi)) {
                            ok = false;
                            break;
                        }
                        const size_t at = static_cast<size_t>(r) * width + k;
                        lons[at] = static_cast<float>(proj_todeg(c.lp.lam));
                        lats[at] = static_cast<float>(proj_todeg(c.lp.phi));
                    }
                }
            } catch (const std::bad_alloc&) {
                // Caught here so that the PROJ objects below are still destroyed.
                ok = false;
            }
        }
        proj_destroy(pj);
    }
    proj_context_destroy(ctx);
    if (!ok) {
        lons.clear();
        lats.clear();
    }
    return ok;
}
