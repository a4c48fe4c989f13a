#ifndef TESTS_MGRAL_CAPTURE_BRICK_SUPPORT_H
#define TESTS_MGRAL_CAPTURE_BRICK_SUPPORT_H

#include <vector>

#include "mgral/TextureBrick.h"

// A brick without GL: every startProxyGeometry ... endProxyGeometry pair
// becomes one captured batch with its vertices and indices, and the GL
// operations are counted.
class CaptureBrick : public TextureBrick {
  public:
    struct Batch {
        unsigned id;
        unsigned mode;
        std::vector<tag_mpoint> positions, texCoords;
        std::vector<unsigned> indices;
    };

    CaptureBrick(int bits, int components, bool missingChannel, bool heightChannel, bool spherical,
                 unsigned long nChannels)
        : TextureBrick(bits, components, missingChannel, heightChannel, spherical, nChannels) {}

    unsigned startProxyGeometry(unsigned mode) override;
    void endProxyGeometry() override;
    void drawSlices() override { ++slicesDrawn; }
    void RemoveSlices() override;
    void drawVolumeFaces() override { ++volumeFacesDrawn; }
    void drawSphericalShellFaces() override { ++shellFacesDrawn; }
    void bindTexture() const override { ++bound; }
    void loadTexture() override { ++loads; }

    std::vector<Batch> batches;
    bool refuseLists = false;  // startProxyGeometry gives no id, as a full builder would
    int slicesDrawn = 0, volumeFacesDrawn = 0, shellFacesDrawn = 0, loads = 0;
    mutable int bound = 0;

  private:
    unsigned m_nextId = 1;
    unsigned m_openId = 0;
};

#endif
