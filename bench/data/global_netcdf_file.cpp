/*
 * Builds one NetCDF file in a single call: dimensions, variables and attributes are declared
 * first, then the coordinates are filled, then T goes in one level at a time from the caller's
 * function. Only one horizontal field is held in memory, however many levels are asked for.
 */
#include "global_netcdf_file.h"

#include <netcdf.h>

#include <vector>

bool write_global_netcdf(const std::string& path, int levels, float level_step,
                         GlobalFieldValue value) {
    int nc, dims[4], lat, lon, lev, time, t;
    // An existing file is overwritten; 64-bit offsets let the file grow past the 2 GiB limit of
    // plain classic offsets.
    if (nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &nc) != NC_NOERR) return false;
    nc_def_dim(nc, "time", NC_UNLIMITED, &dims[0]);
    nc_def_dim(nc, "lev", size_t(levels), &dims[1]);
    nc_def_dim(nc, "lat", kGlobalNy, &dims[2]);
    nc_def_dim(nc, "lon", kGlobalNx, &dims[3]);
    nc_def_var(nc, "time", NC_DOUBLE, 1, &dims[0], &time);
    nc_put_att_text(nc, time, "units", 30, "hours since 2024-06-01 00:00:00");
    nc_def_var(nc, "lev", NC_FLOAT, 1, &dims[1], &lev);
    nc_put_att_text(nc, lev, "units", 3, "hPa");
    nc_def_var(nc, "lat", NC_FLOAT, 1, &dims[2], &lat);
    nc_def_var(nc, "lon", NC_FLOAT, 1, &dims[3], &lon);
    nc_def_var(nc, "T", NC_FLOAT, 4, dims, &t);
    nc_put_att_text(nc, t, "units", 1, "K");
    const float fill = 1e20f;
    nc_put_att_float(nc, t, "_FillValue", NC_FLOAT, 1, &fill);
    // Define mode must end before data can be written, so the declarations stay above this call.
    nc_enddef(nc);
    std::vector<float> lats(kGlobalNy), lons(kGlobalNx), levs(static_cast<size_t>(levels));
    // South to north: index 0 is -90, index 720 is -90 + 180 = 90.
    for (int i = 0; i < kGlobalNy; ++i) lats[size_t(i)] = -90 + 0.25f * i;
    for (int i = 0; i < kGlobalNx; ++i) lons[size_t(i)] = 0.25f * i;
    for (int i = 0; i < levels; ++i) levs[size_t(i)] = 1000 - level_step * i;
    nc_put_var_float(nc, lat, lats.data());
    nc_put_var_float(nc, lon, lons.data());
    nc_put_var_float(nc, lev, levs.data());
    size_t start[4] = {0, 0, 0, 0}, count[4] = {1, 1, size_t(kGlobalNy), size_t(kGlobalNx)};
    size_t one = 1;
    const double zero = 0;
    // time is unlimited, so its length comes from what is written: this makes record 0.
    nc_put_vara_double(nc, time, start, &one, &zero);
    std::vector<float> field(size_t(kGlobalNx) * kGlobalNy);
    for (int l = 0; l < levels; ++l) {
        for (int y = 0; y < kGlobalNy; ++y)
            for (int x = 0; x < kGlobalNx; ++x)
                field[size_t(y) * kGlobalNx + size_t(x)] = value(l, y, x);
        start[1] = size_t(l);
        nc_put_vara_float(nc, t, start, count, field.data());
    }
    return nc_close(nc) == NC_NOERR;
}
