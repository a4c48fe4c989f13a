#ifndef MGRAL_OPENGL3_DVRTABLES_H
#define MGRAL_OPENGL3_DVRTABLES_H

#include <functional>
#include <string>

// The GL-free tables of the slicing renderers: opacity correction, the
// pre-integration table, the brick texture formats and the size probe.
namespace dvr {

// An opacity meant for two samples per voxel, for samplingRate samples per voxel.
float correctedOpacity(float alpha, float samplingRate);

// 256 x 256 RGBA texels: column f of row b holds the slab from front entry f
// to back entry b of the 256-entry RGBA table, opacity mapped through 1 - e^-x.
void buildPreIntegrationTable(const float* clut, bool fixOpacity, float samplingRate, float* table);

// Texture formats of a brick; -1 for bits other than 8 or 16, components
// outside 1 to 4, or more than 4 channels with the missing and height ones.
int texImageParams(int bits, int components, bool missing, bool height, unsigned& internalFormat,
                   unsigned& format, unsigned& type, unsigned long& texelComponents);

// Largest edge of a cube texture: the GL maximum when it is 64 or less, else
// the largest power of two from 128 up whose proxy fits (half the first that
// does not), up to the GL maximum.
int probeTextureSize(int glMaximum, const std::function<bool(int edge)>& proxyFits);

// "LIGHTING", "PREINTEGRATED", both joined by ';', or empty; "SPHERE_GRID" joined
// for bricks on the globe (the effects branch on it at compile time).
std::string effectDefines(bool lighting, bool preintegration, bool sphereGrid = false);

}  // namespace dvr

#endif
