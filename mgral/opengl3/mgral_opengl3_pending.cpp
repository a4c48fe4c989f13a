#include "mgral/opengl3/mgral_opengl3.h"

// Operations whose drawing code comes with the fonts, textures, symbols,
// terrain, particle, flow and volume renderers: until then they draw nothing
// and return their neutral values.

unsigned int mgral_opengl3::createTerrainTile(const std::vector<tag_mpoint>&, unsigned int,
                                              unsigned int) {
    return 0;
}
void mgral_opengl3::deleteTerrainTile(unsigned int) {}
void mgral_opengl3::renderTextureOverTerrain(const std::vector<mGeoSector>&,
                                             const std::vector<unsigned int>&,
                                             const std::vector<mGeoSector>&,
                                             std::vector<unsigned int>) {}
