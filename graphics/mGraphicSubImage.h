#ifndef GRAPHICS_MGRAPHICSUBIMAGE_H
#define GRAPHICS_MGRAPHICSUBIMAGE_H

#include <memory>
#include <vector>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "util/mGeoSector.h"

// Row arrays of a textured mesh: vertex rows (columns x 6 floats) or
// texture-coordinate rows (columns x 4 floats), with the pointer table the
// toolkit takes.
struct mSubImageRows {
    std::vector<std::vector<float>> rows;
    std::vector<float*> table;
    void resize(int count, int floats_per_row);
};

// One textured part of a picture: a texture and the mesh it is stretched
// over. Copies share the vertex, coordinate and texture blocks; the last
// holder of the texture deletes it through the toolkit.
class mGraphicSubImage {
  public:
    mGraphicSubImage();
    void Reset();  // forgets the three blocks
    void Draw(GRAPHICS_DIMENSION dimension) const;
    int size() const;  // approximate bytes
    bool drawable() const;
    unsigned int texture_id() const { return texture ? *texture : 0; }

    mGeoSector sector;
    int columns;               // vertex pairs per mesh row
    int rows;                  // mesh rows (triangle strips)
    float lon_step, lat_step;  // degrees per mesh cell
    std::shared_ptr<mSubImageRows> vertices;
    std::shared_ptr<mSubImageRows> texcoords;
    std::shared_ptr<unsigned int> texture;

    // A texture block that deletes the texture with its last holder.
    static std::shared_ptr<unsigned int> make_texture_block(unsigned int id);
};

#endif
