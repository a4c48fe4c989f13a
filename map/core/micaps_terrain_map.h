#ifndef MAP_CORE_MICAPS_TERRAIN_MAP_H
#define MAP_CORE_MICAPS_TERRAIN_MAP_H

// A terrain height grid; row i, column j is data[j + i * ncols] at longitude
// xllcorner + j * cellsize and latitude yllcorner + i * cellsize (rows south to north).
struct micaps_terrain_map {
    int ncols = 0;
    int nrows = 0;
    float xllcorner = 0;  // degrees, west edge
    float yllcorner = 0;  // degrees, south edge
    float cellsize = 0;   // degrees
    float NODATA_value = 0;
    float* data = nullptr;  // ncols * nrows values, malloc'ed and owned

    micaps_terrain_map() = default;
    micaps_terrain_map(const micaps_terrain_map& other);
    micaps_terrain_map& operator=(const micaps_terrain_map& other);
    ~micaps_terrain_map();
    void release();
};

// Text form (ncols/nrows/... key lines, then the values). 0 or -1.
int read_terrain(const char* path, micaps_terrain_map& map);
int write_terrain(const char* path, const micaps_terrain_map& map);
// Binary form, optionally zlib-compressed (negative ncols in the file). 0 or -1.
int read_terrain_bin(const char* path, micaps_terrain_map& map);
int write_terrain_bin(const char* path, const micaps_terrain_map& map, int compress);

#endif
