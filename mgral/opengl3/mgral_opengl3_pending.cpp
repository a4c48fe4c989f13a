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
void mgral_opengl3::volumeRendering(enumDVRType, RegularGrid*, float*, bool, bool, float*, int,
                                    int) {}
void mgral_opengl3::isosurfaceRendering(enumDVRType, RegularGrid*, float*, float, float*, bool,
                                        float*, int, int) {}
void mgral_opengl3::flowRendering(unsigned int, int, bool, bool, float*, float) {}
void mgral_opengl3::particleSystemUpdate(float, float) {}
void mgral_opengl3::particleSystemRender(PARTICLE_SYSTEM_TYPE, unsigned long) {}
void mgral_opengl3::particleSystemAdd(PARTICLE_SYSTEM_TYPE, unsigned long, const void*) {}
void mgral_opengl3::particleSystemRemove(PARTICLE_SYSTEM_TYPE, unsigned long) {}
