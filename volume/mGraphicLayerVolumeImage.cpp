// The volume layer's flat composite of its levels.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "volume/mGraphicLayerVolume.h"
#include "volume/volumeFlatComposite.h"

// Each early return comes before set_picture, so a failed or empty composite does not replace the
// layer's picture.
void mGraphicLayerVolume::create_tex_image() {
    if (dimension != GRAPHICS_2D_PLANE) return;
    FlatComposite c;
    if (!composite_levels(modelData, param.lonStart, param.lonEnd, param.latStart, param.latEnd,
                          colorTable, &c))
        return;
    int width = c.width, height = c.height;
    // DoGouraudShading takes the addresses of the buffer and of both sizes, so the pixels are
    // moved out of c.rgba into a malloc block, and width and height are read again only after it.
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(c.rgba.size()));
    if (!pixels) {
        std::fprintf(stderr, "mGraphicLayerVolume::create_tex_image(): memory allocation error.\n");
        return;
    }
    std::memcpy(pixels, c.rgba.data(), c.rgba.size());
    // The factor follows the region's step, not the grid's: 0.5 degree gives 4.
    const int factor = composite_refinement(param.lonStep);
    if (factor > 1 && !DoGouraudShading(&pixels, &width, &height, 4, factor)) {
        std::fprintf(stderr, "mGraphicLayerVolume::create_tex_image(): memory allocation error.\n");
        std::free(pixels);
        return;
    }
    set_picture(
        new mGraphicImage2D(1, width, height, pixels, c.west, c.east, c.south, c.north, false));
    std::free(pixels);
}
