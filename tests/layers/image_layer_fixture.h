#ifndef TESTS_LAYERS_IMAGE_LAYER_FIXTURE_H
#define TESTS_LAYERS_IMAGE_LAYER_FIXTURE_H

#include <vector>

#include "graphics/mGraphicImage2D.h"
#include "layer_fixture.h"
#include "util/mPalette.h"

// Palettes whose entries tell their index: entry i of palette 0 of every
// family has red = i and green = 10 x (family + 1); the valued palette has
// the thresholds 100, 102, ..., 296 and colour i has blue = i.
class ImageLayerFixture : public LayerFixture {
  protected:
    void SetUp() override {
        LayerFixture::SetUp();
        unsigned int(*families[4])[kPaletteSize] = {palette_infrored, palette_radar,
                                                    palette_visibility, palette_watervapour};
        for (int f = 0; f < 4; ++f)
            for (int i = 0; i < kPaletteSize; ++i)
                families[f][0][i] =
                    0xff000000u | (unsigned(i) << 16) | (unsigned(10 * (f + 1)) << 8);
        for (int i = 0; i < kValuedPaletteEntries; ++i) {
            valued_palette_BD2E[i] = 100 + 2 * i;
            valued_palette_BD2E[kValuedPaletteEntries + i] =
                static_cast<int>(0xff000000u | unsigned(i));
        }
    }
    // The four bytes of pixel (column, row) of a picture.
    static std::vector<int> pixel(const mGraphicImage2D* image, int column, int row) {
        const std::vector<unsigned char>& p = *image->pixel_data();
        size_t at = (static_cast<size_t>(row) * image->width + column) * 4;
        return {p[at], p[at + 1], p[at + 2], p[at + 3]};
    }
    static int red(const mGraphicImage2D* image, int column, int row) {
        return pixel(image, column, row)[0];
    }
    static int alpha(const mGraphicImage2D* image, int column, int row) {
        return pixel(image, column, row)[3];
    }
};

#endif
