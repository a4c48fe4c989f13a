/*
 * Keeps a fixed pool of PROJ projections shared by handle, and converts points between degrees and
 * kilometres or image coordinates through them. GetMP and GetMPFromDefinition raise the count of
 * an equal live slot or fill a free one; ReleaseMP lowers it and destroys the projection at zero,
 * so each handle obtained needs one release. renew_projection_handles replaces the chart's pair
 * hMP and hMP3d as a unit. The pool, its counter and the PROJ context are plain globals with no
 * locking, so calls must not overlap. set_map_projection only fills proj_param and touches no
 * handle.
 */
#include "map/core/mMapProjection.h"

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "map/core/mMapCountries.h"
#include "map/core/micapsproj_param.h"

// Each of these two holds one pool reference, which renew_projection_handles gives back when it
// replaces them.
int hMP = -1;
int hMP3d = -1;

namespace {

const double DEG2RAD = 0.017453292519943295;
const double RAD2DEG = 57.29577951308232;
// Closer than this (radians) to a pole counts as the pole itself.
const double POLE_EPS = 1e-10;

// A null proj marks a free slot. The other fields record the request, so that a later equal one
// can share the slot.
struct mProjectionSlot {
    int refcount = 0;
    PJ* proj = nullptr;
    int type = 0;
    float lon = 0;
    float lat = 0;
    float scale = 0;
    int x0 = 0;
    int y0 = 0;
    // Projected km at the image origin's height: the box's cylindrical maps have their
    // origin at the centre's latitude rather than on the equator.
    double northing = 0;
    // Part of the match in acquire: a centred slot may carry a northing, so it must not be shared
    // with a plain request of equal values.
    bool centred = false;
    std::string definition;  // set for a grid's own projection (type 0)
};

mProjectionSlot pmp[MAP_PROJECTION_SLOTS];
int num_proj = 0;
PJ_CONTEXT* proj_context = nullptr;

// The pool's own context keeps PROJ's messages off the error stream: a refused
// definition is reported by the result alone.
PJ_CONTEXT* context() {
    if (!proj_context) {
        proj_context = proj_context_create();
        proj_log_level(proj_context, PJ_LOG_NONE);
    }
    return proj_context;
}

bool occupied(int handle) {
    return handle >= 0 && handle < MAP_PROJECTION_SLOTS && pmp[handle].proj;
}

// Points that PROJ maps to a finite but meaningless place: the poles in
// Mercator and the far pole of a polar stereographic projection.
bool outside_domain(int type, double phi) {
    switch (type) {
        case 2:
        // The outer fabs measures the distance to the nearer pole, so both poles are refused.
        case 8: return std::fabs(std::fabs(phi) - M_PI_2) <= POLE_EPS;
        case 3: return std::fabs(phi + M_PI_2) <= POLE_EPS;
        case 4: return std::fabs(phi - M_PI_2) <= POLE_EPS;
        default: return false;
    }
}

}  // namespace

// Each of the first seven forms takes longitude, then latitude, and a new form must keep that
// order. For types 3 and 4 the latitude is the one of true scale, not the centre. Type 8 is fixed
// text and ignores both.
const char* projection_definition(int type, float lon, float lat, char* buffer, int size) {
    static const char* const forms[] = {
        "+proj=lcc +ellps=WGS84 +lon_0=%f +lat_0=%f +lat_1=30n +lat_2=60n +units=km",
        "+proj=merc +ellps=WGS84 +lon_0=%f +lat_ts=%f  +units=km",
        "+proj=stere +ellps=WGS84 +lon_0=%f +lat_0=90n +lat_ts=%f +units=km",
        "+proj=stere +ellps=WGS84 +lon_0=%f +lat_0=90s +lat_ts=%f +units=km",
        "+proj=eqc +ellps=WGS84 +lon_0=%f +lat_ts=%f +units=km",
        "+proj=cea +ellps=WGS84 +lon_0=%f +lat_0=%f +units=km",
        "+proj=ortho +ellps=WGS84 +lon_0=%f +lat_0=%f +units=km"};
    if (size <= 0) return buffer;
    // Leaves an empty text for a type that no branch below handles.
    buffer[0] = '\0';
    if (type >= 1 && type <= 7)
        std::snprintf(buffer, size, forms[type - 1], double(lon), double(lat));
    else if (type == 8)
        std::snprintf(buffer, size, "%s",
                      "+proj=merc +a=6378137 +b=6378137 +lat_ts=0.0 +lon_0=0.0 +x_0=0.0 +y_0=0.0 "
                      "+k=1.0 +units=km +nadgrids=@null +wktext +no_defs");
    return buffer;
}

namespace {

// The cylindrical projections put their origin on the equator whatever the centre.
bool origin_on_equator(int type) { return type == 2 || type == 5 || type == 6; }

int acquire(int type, int x0, int y0, float lon, float lat, float scale, bool centred) {
    // Sharing is tried before a free slot is looked for, so a full pool still serves an equal
    // request.
    for (int i = 0; i < MAP_PROJECTION_SLOTS; ++i) {
        mProjectionSlot& s = pmp[i];
        // The floats must match exactly. The empty definition keeps out slots made by
        // GetMPFromDefinition.
        if (s.proj && s.definition.empty() && s.type == type && s.lon == lon && s.lat == lat &&
            s.scale == scale && s.x0 == x0 && s.y0 == y0 && s.centred == centred) {
            ++s.refcount;
            return i;
        }
    }
    int slot = -1;
    for (int i = 0; i < MAP_PROJECTION_SLOTS && slot < 0; ++i)
        if (!pmp[i].proj) slot = i;
    if (slot < 0) return -1;
    if (type < 1 || type > 8) {
        std::fprintf(stderr, "Invalid projection type.\n");
        return -1;
    }
    char definition[256];
    projection_definition(type, lon, lat, definition, sizeof definition);
    PJ* proj = proj_create(context(), definition);
    // The slot is filled only after PROJ accepts the definition, so a refusal leaves it free.
    if (!proj) return -1;
    mProjectionSlot& s = pmp[slot];
    s.refcount = 1;
    s.proj = proj;
    s.type = type;
    s.lon = lon;
    s.lat = lat;
    s.scale = scale;
    s.x0 = x0;
    s.y0 = y0;
    s.centred = centred;
    if (centred && origin_on_equator(type)) {
        // With a centre at 30 degrees north, this is the projected height of that parallel in km.
        // Taking it off later puts the centre, not the equator, at the image origin.
        PJ_COORD c = proj_trans(proj, PJ_FWD, proj_coord(lon * DEG2RAD, lat * DEG2RAD, 0, 0));
        // PROJ reports failure as HUGE_VAL; the northing then stays 0.
        if (std::isfinite(c.xy.y) && c.xy.y < HUGE_VAL) s.northing = c.xy.y;
        proj_errno_reset(proj);
    }
    ++num_proj;
    return slot;
}

}  // namespace

int GetMP(int type, int x0, int y0, float lon, float lat, float scale) {
    return acquire(type, x0, y0, lon, lat, scale, false);
}

int GetMPFromDefinition(const char* definition) {
    if (!definition || !*definition) return -1;
    // The text is compared character by character, so the same projection spelled differently
    // takes a second slot. Slots of types 1 to 8 have an empty definition and cannot match, as an
    // empty request was refused above.
    for (int i = 0; i < MAP_PROJECTION_SLOTS; ++i)
        if (pmp[i].proj && pmp[i].definition == definition) {
            ++pmp[i].refcount;
            return i;
        }
    int slot = -1;
    for (int i = 0; i < MAP_PROJECTION_SLOTS && slot < 0; ++i)
        if (!pmp[i].proj) slot = i;
    if (slot < 0) return -1;
    PJ* proj = proj_create(context(), definition);
    if (!proj) return -1;
    mProjectionSlot& s = pmp[slot];
    s.refcount = 1;
    s.proj = proj;
    s.type = 0;
    s.scale = 1;
    s.definition = definition;
    ++num_proj;
    return slot;
}

void ReleaseMP(int handle) {
    if (handle == -1) return;
    if (!occupied(handle)) {
        std::fprintf(stderr, "ReleaseMP(): invalid projection handle %d\n", handle);
        return;
    }
    mProjectionSlot& s = pmp[handle];
    if (--s.refcount > 0) return;
    proj_destroy(s.proj);
    // Clears the pointer, which frees the slot, and restores the defaults that GetMPFromDefinition
    // relies on for the origin, northing and centred flag it does not set.
    s = mProjectionSlot();
    --num_proj;
}

int GetMPCount() { return num_proj; }

bool GetMPParameters(int handle, int& type, int& x0, int& y0, float& lon, float& lat,
                     float& scale) {
    if (!occupied(handle)) return false;
    const mProjectionSlot& s = pmp[handle];
    type = s.type;
    x0 = s.x0;
    y0 = s.y0;
    lon = s.lon;
    lat = s.lat;
    scale = s.scale;
    return true;
}

namespace {

// Both handles of a request, or neither.
bool acquire_pair(int type, int x0, int y0, float lon, float lat, float scale, int& flat,
                  int& box) {
    flat = GetMP(type, x0, y0, lon, lat, scale);
    box = flat < 0 ? -1 : acquire(type, 0, 0, lon, lat, scale * 0.001f, true);
    if (box >= 0) return true;
    // Gives the flat handle back when only the box failed; when the flat one failed it is -1 and
    // nothing happens.
    ReleaseMP(flat);
    flat = box = -1;
    return false;
}

}  // namespace

int renew_projection_handles(int type, int viewport_width, int viewport_height, float lon,
                             float lat, float scale) {
    float reference = type == 3 ? 70.0f : type == 4 ? -70.0f : lat;
    int flat, box;
    // Noted before the attempt to tell the causes of failure apart: with two slots free, lack of
    // space was not the reason, and giving up the old pair would not help.
    bool room = MAP_PROJECTION_SLOTS - num_proj >= 2;
    // The new pair is taken before the old one is given back, so that a refused
    // projection leaves the chart as it was.
    if (acquire_pair(type, viewport_width / 2, viewport_height / 2, lon, reference, scale, flat,
                     box)) {
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = flat;
        hMP3d = box;
        return 0;
    }
    if (room) {
        std::fprintf(stderr, "Fail to get projection handle.\n");
        return -1;
    }
    // A full pool may still hold the pair once the old one is given back.
    int old_type = 0, old_x0 = 0, old_y0 = 0;
    float old_lon = 0, old_lat = 0, old_scale = 0;
    // The old values are copied out first, because releasing the last reference wipes the slot.
    bool had_old = GetMPParameters(hMP, old_type, old_x0, old_y0, old_lon, old_lat, old_scale);
    ReleaseMP(hMP);
    ReleaseMP(hMP3d);
    // Keeps the globals from naming freed slots if both attempts below fail.
    hMP = hMP3d = -1;
    if (acquire_pair(type, viewport_width / 2, viewport_height / 2, lon, reference, scale, flat,
                     box)) {
        hMP = flat;
        hMP3d = box;
        return 0;
    }
    std::fprintf(stderr, "Fail to get projection handle.\n");
    // The stored latitude is already the reference one (70 or -70 for the polar types), so it goes
    // back in unchanged. The restored pair may get other slot numbers than before.
    if (had_old && acquire_pair(old_type, old_x0, old_y0, old_lon, old_lat, old_scale, flat, box)) {
        hMP = flat;
        hMP3d = box;
    }
    return -1;
}

int GetMPReferenceCount(int handle) { return occupied(handle) ? pmp[handle].refcount : 0; }

int project_world2image(int handle, float& x, float& y, int image, float lon, float lat) {
    if (!occupied(handle)) {
        // -1 is "no projection": the caller has reported that already.
        if (handle != -1)
            std::fprintf(stderr, "project_world2image(): invalid projection handle %d\n", handle);
        return 1;
    }
    const mProjectionSlot& s = pmp[handle];
    double lam = double(lon) * DEG2RAD, phi = double(lat) * DEG2RAD;
    if (!std::isfinite(lam) || !std::isfinite(phi) || outside_domain(s.type, phi)) return 1;
    // PROJ keeps an error number until it is reset, so an earlier failure would otherwise be taken
    // for this point's.
    proj_errno_reset(s.proj);
    PJ_COORD out = proj_trans(s.proj, PJ_FWD, proj_coord(lam, phi, 0, 0));
    if (proj_errno(s.proj) != 0) {
        proj_errno_reset(s.proj);
        return 1;
    }
    double X = out.xy.x, Y = out.xy.y;
    if (!std::isfinite(X) || !std::isfinite(Y) || X >= HUGE_VAL || Y >= HUGE_VAL) return 1;
    if (image) {
        // With origin 400, 300 and scale 0.1, a point at X = 1000, Y = 1000 km and no northing
        // lands at 500, 200: north is toward smaller y.
        x = float(s.x0 + X * s.scale);
        y = float(s.y0 - (Y - s.northing) * s.scale);
    } else {
        // Plain kilometres ignore the scale, the origin and the northing.
        x = float(X);
        y = float(Y);
    }
    return 0;
}

int project_image2world(int handle, float& lon, float& lat, int image, float x, float y) {
    if (!occupied(handle)) {
        if (handle != -1)
            std::fprintf(stderr, "project_image2world(): invalid projection handle %d\n", handle);
        return 1;
    }
    const mProjectionSlot& s = pmp[handle];
    float X = x, Y = y;
    if (image) {
        // Undoes the scaling of project_world2image: 500 with origin 400 and scale 0.1 gives 1000
        // km. A zero scale gives infinity or NaN, which the check below turns into a failure.
        X = (x - float(s.x0)) / s.scale;
        Y = float((float(s.y0) - y) / s.scale + s.northing);
    }
    if (!std::isfinite(X) || !std::isfinite(Y)) return 1;
    proj_errno_reset(s.proj);
    PJ_COORD out = proj_trans(s.proj, PJ_INV, proj_coord(X, Y, 0, 0));
    if (proj_errno(s.proj) != 0) {
        proj_errno_reset(s.proj);
        return 1;
    }
    double lam = out.lp.lam, phi = out.lp.phi;
    if (!std::isfinite(lam) || !std::isfinite(phi) || lam >= HUGE_VAL || phi >= HUGE_VAL) return 1;
    lon = float(lam * RAD2DEG);
    lat = float(phi * RAD2DEG);
    return 0;
}

int get_projection_type(int file_code, int layer_type) {
    // Indexed by the file's code: an AWX code of 4 becomes type 5, and a GPF code of 1 also
    // becomes 5. Code 0 stays 0, a type that GetMP refuses.
    static const int awx[6] = {0, 1, 2, 3, 5, 6};
    static const int gpf[6] = {0, 5, 2, 1, 3, 6};
    if (layer_type == 101) {
        if (file_code >= 0 && file_code <= 5) return awx[file_code];
        std::fprintf(stderr, "Invalid AWX projection type.\n");
        // An unknown code comes back unchanged after the message, so the result may lie outside
        // 1..8.
        return file_code;
    }
    if (layer_type == 102) {
        if (file_code >= 0 && file_code <= 5) return gpf[file_code];
        std::fprintf(stderr, "Invalid GPF projection type.\n");
        return file_code;
    }
    std::fprintf(stderr, "Invalid data type.\n");
    return file_code;
}

void set_map_projection(int iso_code) {
    int row = find_map_country(iso_code);
    // An unknown country falls back to row 0, the World.
    const tagMapCountry& c = mMapCountries[row < 0 ? 0 : row];
    // The chart keeps its present projection until renew_projection_handles is called with the new
    // values.
    proj_param.ProjectionType = c.projection_type;
    proj_param.ProjectionCenterLon = c.center_lon;
    proj_param.ProjectionCenterLat = c.center_lat;
    proj_param.ScaleRuler = c.scale_ruler;
}
