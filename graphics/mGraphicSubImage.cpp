/*
 * Holds a mesh as rows of floats plus a table of row pointers, and hands both to the toolkit with
 * the texture. Draw asks drawable first, so a part that was never filled, or was Reset, is skipped
 * silently.
 */
#include "graphics/mGraphicSubImage.h"

#include "mgral/mgral.h"

void mSubImageRows::resize(int count, int floats_per_row) {
    rows.assign(static_cast<size_t>(count),
                std::vector<float>(static_cast<size_t>(floats_per_row)));
    table.resize(rows.size());
    // The table points into the row buffers, so resizing or replacing a row elsewhere would leave
    // its pointer dangling.
    for (size_t i = 0; i < rows.size(); ++i) table[i] = rows[i].data();
}

mGraphicSubImage::mGraphicSubImage() : columns(1), rows(1), lon_step(1.0f), lat_step(1.0f) {}

void mGraphicSubImage::Reset() {
    vertices.reset();
    texcoords.reset();
    texture.reset();
}

std::shared_ptr<unsigned int> mGraphicSubImage::make_texture_block(unsigned int id) {
    return std::shared_ptr<unsigned int>(new unsigned int(id), [](unsigned int* p) {
        // Id 0 stands for no texture, so only the block itself is freed.
        if (*p) mgral::deleteTextures(1, p);
        delete p;
    });
}

bool mGraphicSubImage::drawable() const {
    return texture && vertices && texcoords && rows > 0 && columns > 0 &&
           static_cast<int>(vertices->table.size()) >= rows &&
           static_cast<int>(texcoords->table.size()) >= rows;
}

void mGraphicSubImage::Draw(GRAPHICS_DIMENSION dimension) const {
    if (!drawable()) return;
    if (dimension == GRAPHICS_2D_PLANE)
        mgral::drawTexture(*texture, vertices->table.data(), texcoords->table.data(), rows,
                           columns);
    else
        mgral::drawTexture3(*texture, vertices->table.data(), texcoords->table.data(), rows,
                            columns);
}

int mGraphicSubImage::size() const {
    int n = 4 + 32;
    // Vertices take six 4-byte floats per column, hence 24; texture coordinates take four, hence
    // 16.
    if (vertices) n += (24 * columns + 8) * rows;
    if (texcoords) n += (16 * columns + 8) * rows;
    return n;
}
