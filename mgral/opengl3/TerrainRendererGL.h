#ifndef MGRAL_OPENGL3_TERRAINRENDERERGL_H
#define MGRAL_OPENGL3_TERRAINRENDERERGL_H

#include <string>
#include <vector>

#include "mgral/mRenderTypes.h"
#include "util/mGeoSector.h"
#include "util/tag_mpoint.h"

class glShaderManager;
class TerrainTileGL;
struct glUniformBuffer;

// Elevation tiles draped with images. On OpenGL 4 a tile is 5 x 5 points
// of quad patches that the GPU subdivides, taking positions from a float
// texture of all its points ("TerrainTess"); below, 33 x 33 points drawn as
// one triangle strip ("Terrain"). Owns every tile; a tile id is its slot + 1.
class TerrainRendererGL {
  public:
    TerrainRendererGL(glShaderManager* shaders, glUniformBuffer* uniforms, bool hardware,
                      unsigned int tileWidth, unsigned int tileHeight);
    ~TerrainRendererGL();  // frees every tile; needs the context current
    TerrainRendererGL(const TerrainRendererGL&) = delete;
    TerrainRendererGL& operator=(const TerrainRendererGL&) = delete;

    // 0 when the sizes are not the tile size or fewer points than width * height.
    unsigned int CreateTile(const std::vector<tag_mpoint>& points, unsigned int width,
                            unsigned int height);
    void RemoveTile(unsigned int id);  // 0 and unknown ids do nothing
    // Each tile once for every image whose sector overlaps the tile's.
    void Render(const std::vector<mGeoSector>& terrainSectors, const std::vector<unsigned int>& ids,
                const std::vector<mGeoSector>& imageSectors,
                const std::vector<unsigned int>& textures, float modelviewScale);
    void renderTess(const std::vector<mGeoSector>& terrainSectors,
                    const std::vector<unsigned int>& ids,
                    const std::vector<mGeoSector>& imageSectors,
                    const std::vector<unsigned int>& textures, float modelviewScale);
    void renderSoft(const std::vector<mGeoSector>& terrainSectors,
                    const std::vector<unsigned int>& ids,
                    const std::vector<mGeoSector>& imageSectors,
                    const std::vector<unsigned int>& textures);

    // On the globe up leads away from the centre, in the box it is +z: the relief is shaded
    // against it.
    void SetGlobe(bool globe) { m_globe = globe; }

    void createResource();  // effect and shared index buffer of the current mode
    void releaseResource();
    bool SwitchHardwareTessellation();  // returns the new wish
    void recreateTiles() {}

    bool tessellating() const { return m_hardware && m_capable; }
    const std::string& effectName() const { return m_effect; }
    unsigned int gridRows() const { return m_rows; }
    unsigned int gridColumns() const { return m_columns; }
    unsigned int indexCount() const { return m_indexCount; }
    unsigned int indexBuffer() const { return m_indexBuffer; }
    const std::vector<TerrainTileGL*>& tiles() const { return m_tiles; }
    const TerrainTileGL* tile(unsigned int id) const;    // null for no live tile
    unsigned long drawCount() const { return m_draws; }  // draw calls since construction
    const mRender::mVector4<float>* frustumPlanes() const { return m_planes; }

  private:
    bool drawable(unsigned int id, const TerrainTileGL** tile) const;
    void maskMatrix(const mGeoSector& terrain, const mGeoSector& image);
    bool clip_to_walls(const char* effect);

    unsigned int m_patchSize;
    glShaderManager* m_shaders;
    glUniformBuffer* m_uniforms;
    bool m_hardware, m_capable;
    bool m_globe;
    unsigned int m_tileWidth, m_tileHeight;
    unsigned int m_rows, m_columns, m_indexCount, m_indexBuffer;
    std::string m_effect;
    mRender::mVector4<float> m_planes[6];
    float m_screen[2];
    float m_modelviewScale;
    float m_triangleWidth;
    std::vector<TerrainTileGL*> m_tiles;
    unsigned long m_draws;
};

#endif
