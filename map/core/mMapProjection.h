#ifndef MAP_CORE_MMAPPROJECTION_H
#define MAP_CORE_MMAPPROJECTION_H

// A pool of at most eight reference-counted map projections. A handle is the
// slot number 0..7; -1 means none. Projected coordinates are kilometres; image
// coordinates are kilometres times the handle's scale plus its origin, y down.

const int MAP_PROJECTION_SLOTS = 8;

// Handle of the flat chart and of the 3D box; renewed by the canvas.
extern int hMP;
extern int hMP3d;

// A handle for projection `type` centred at lon/lat (degrees) with image origin
// x0/y0 and `scale` image units per km, shared with an equal live one; -1 on failure.
int GetMP(int type, int x0, int y0, float lon, float lat, float scale);
// A handle for a grid's own projection from its PROJ definition (kilometres, image
// scale 1 and origin 0, type 0), shared with a live handle of the same definition;
// -1 when the pool is full or PROJ refuses the definition.
int GetMPFromDefinition(const char* definition);
// Gives back one reference; -1 is ignored.
void ReleaseMP(int handle);
// The arguments a live handle was made with; false for a free or bad handle.
bool GetMPParameters(int handle, int& type, int& x0, int& y0, float& lon, float& lat, float& scale);
// Renews hMP (origin at the viewport centre, `scale`) and hMP3d (origin 0, scale
// * 0.001) for projection `type` centred at lon/lat, the polar types taking 70 and
// -70 as reference latitude. The box's origin is the centre: for the cylindrical
// types (2, 5, 6) it lies at the centre's latitude, not on the equator. When a new pair cannot be
// had the previous pair is kept and -1 is returned, with one message line; 0 on success.
int renew_projection_handles(int type, int viewport_width, int viewport_height, float lon,
                             float lat, float scale);
// Number of occupied slots.
int GetMPCount();
// Reference count of a slot (0 when free or out of range).
int GetMPReferenceCount(int handle);

// lon/lat (degrees) to image coordinates (image flag set) or km; 0 on success,
// 1 when the point cannot be projected (outputs untouched).
int project_world2image(int handle, float& x, float& y, int image, float lon, float lat);
// The inverse; 0 on success, 1 on failure (outputs untouched).
int project_image2world(int handle, float& lon, float& lat, int image, float x, float y);

// The definition text of projection `type` centred at lon/lat; empty for a bad type.
const char* projection_definition(int type, float lon, float lat, char* buffer, int size);

// Projection type code for the code stored in an AWX (101) or GPF (102) file.
int get_projection_type(int file_code, int layer_type);
// Loads proj_param with the default projection of a country (ISO numeric code).
void set_map_projection(int iso_code);

#endif
