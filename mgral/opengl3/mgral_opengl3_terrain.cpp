/*
 * Passes tile creation, removal and image draping to m_terrain. Without a renderer, creation
 * returns 0 and the other calls do nothing.
 */
#include "mgral/opengl3/mgral_opengl3.h"
#include "mgral/opengl3/TerrainRendererGL.h"
#include "mgral/GRAPHICS_DIMENSION.h"

// The terrain entries forward to the backend's one terrain renderer.

unsigned int mgral_opengl3::createTerrainTile(const std::vector<tag_mpoint>& points,
                                              unsigned int columns, unsigned int rows) {
    return m_terrain ? m_terrain->CreateTile(points, columns, rows) : 0;
}

void mgral_opengl3::deleteTerrainTile(unsigned int tile) {
    if (m_terrain) m_terrain->RemoveTile(tile);
}

void mgral_opengl3::renderTextureOverTerrain(const std::vector<mGeoSector>& terrainSectors,
                                             const std::vector<unsigned int>& tiles,
                                             const std::vector<mGeoSector>& imageSectors,
                                             std::vector<unsigned int> textures) {
    if (!m_terrain) return;
    // The globe flag is set before every draw, because the renderer keeps no link to the dimension
    // and would otherwise use the one from an earlier call.
    m_terrain->SetGlobe(getDimension() == GRAPHICS_3D_SPHERE);
    m_terrain->Render(terrainSectors, tiles, imageSectors, textures, m_view.modelScale);
}
