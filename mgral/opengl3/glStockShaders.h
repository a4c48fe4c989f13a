#ifndef MGRAL_OPENGL3_GLSTOCKSHADERS_H
#define MGRAL_OPENGL3_GLSTOCKSHADERS_H

// GLSL texts of the stock programs (without the version line). The line
// shaders (flat, shaded, point-light diffuse) read the dash attribute and
// uniforms of glShaderManager::SetLineDash.
extern const char* const szIdentityShaderVP;
extern const char* const szIdentityShaderFP;
extern const char* const szFlatShaderVP;
extern const char* const szFlatShaderFP;
extern const char* const szShadedShaderVP;
extern const char* const szShadedShaderFP;
extern const char* const szPointLightDiffVP;
extern const char* const szPointLightDiffFP;
extern const char* const szPointLightADSPhongVP;
extern const char* const szPointLightADSPhongFP;
extern const char* const szTextureReplaceFlatVP;
extern const char* const szTextureReplaceFlatFP;
extern const char* const szTextureModulateFlatVP;
extern const char* const szTextureModulateFlatFP;
extern const char* const szTexturePointLightDiffVP;
extern const char* const szTexturePointLightDiffFP;
extern const char* const szTexturePointLightADSVP;
extern const char* const szTexturePointLightADSFP;
extern const char* const szShadedShaderPointLightDiffVP;
extern const char* const szShadedShaderPointLightDiffFP;
extern const char* const szShadedShaderPointLightADSVP;
extern const char* const szShadedShaderPointLightADSFP;

#endif
