#ifndef MAP_CORE_MICAPS_SATELLITE_IMAGE_H
#define MAP_CORE_MICAPS_SATELLITE_IMAGE_H

// An image tile: RGB rows from north to south; pixel (r, c) covers longitude
// west + c * cellsize and latitude north - r * cellsize.
struct micaps_satellite_image {
    int width = 0;
    int height = 0;
    float west = 0;                   // degrees
    float north = 0;                  // degrees
    float cellsize = 0;               // degrees per pixel
    unsigned char key = 0;            // pixels whose three channels equal it are transparent
    unsigned char* pixels = nullptr;  // width * height * 3 bytes, malloc'ed and owned

    micaps_satellite_image() = default;
    micaps_satellite_image(const micaps_satellite_image& other);
    micaps_satellite_image& operator=(const micaps_satellite_image& other);
    ~micaps_satellite_image();
    void release();
};

// 0 or -1.
int read_satellite_image_bin(const char* path, micaps_satellite_image& image);
int write_satellite_image_bin(const char* path, const micaps_satellite_image& image, int compress);

#endif
