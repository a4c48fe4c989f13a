#ifndef VOLUME_MGRAPHICLAYERISOSURFACE_H
#define VOLUME_MGRAPHICLAYERISOSURFACE_H

#include <iosfwd>

#include "volume/mGraphicLayerVolume.h"

// The surface on which one three-dimensional field takes a chosen value,
// ray-cast in one colour in the 3D views; nothing on the flat map.
class mGraphicLayerIsosurface : public mGraphicLayerVolume {
  public:
    explicit mGraphicLayerIsosurface(const char* name);
    ~mGraphicLayerIsosurface() override;

    void Draw() override;
    unsigned int color() const override;  // the surface colour, 0xAARRGGBB
    void create_tex_image() override;     // never a flat picture
    void createVolumeGrid() override;     // always ray casting in the box's form
    bool read_settings_block(std::istream& in) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 121

    tagGraphicIsosurfaceParam isoParam;

  protected:
    const char* dataless_name() const override;
};

std::ostream& operator<<(std::ostream& out, const mGraphicLayerIsosurface& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerIsosurface& layer);

#endif
