/*
 * Holds the GLSL sources of the stock programs as string constants, a vertex and a fragment text
 * for each. Shared pieces are macros that the preprocessor pastes between the literals, and since
 * GLSL needs names declared before use, each macro must stand after the uniforms and inputs it
 * reads. The two stages meet by name, so an "out" of the vertex text needs an "in" of the same
 * name and type in its partner. The texts carry no version line, and their in and out variables
 * need one put in front.
 */
#include "mgral/opengl3/glStockShaders.h"

// Dashes: vLineDist is the distance along the line in model units; the
// vertex stage turns it into pixels with the local scale of the projection,
// the fragment stage drops the fragments whose pattern bit is clear.
#define DASH_VP                                                                                  \
    "in float vLineDist;\n"                                                                      \
    "uniform float viewportWidth;\n"                                                             \
    "noperspective out float vDashPixels;\n"                                                     \
    "void dashSetup(vec4 clip) {\n"                                                              \
    "  vec3 row0 = vec3(mvpMatrix[0][0], mvpMatrix[1][0], mvpMatrix[2][0]);\n"                   \
    "  vDashPixels = vLineDist * 0.5 * viewportWidth * length(row0) / max(abs(clip.w), 1e-6);\n" \
    "}\n"

// Clip distances to the planes of mgral::clipToBox, given in clip space.
#define CLIP_VP                                       \
    "uniform vec4 clipPlanes[4];\n"                   \
    "void clipSetup(vec4 p) {\n"                      \
    "  gl_ClipDistance[0] = dot(clipPlanes[0], p);\n" \
    "  gl_ClipDistance[1] = dot(clipPlanes[1], p);\n" \
    "  gl_ClipDistance[2] = dot(clipPlanes[2], p);\n" \
    "  gl_ClipDistance[3] = dot(clipPlanes[3], p);\n" \
    "}\n"

// Picks one of 16 pattern bits, lowest first, and each bit covers lineFactor pixels. With pattern
// 0x00FF and factor 2, pixel 10 reads bit 5 and is drawn, while pixel 18 reads bit 9 and is
// dropped; the pattern repeats after 32 pixels. The max keeps a factor of 0 from dividing by zero.
#define DASH_FP                                                                 \
    "uniform int linePattern;\n"                                                \
    "uniform int lineFactor;\n"                                                 \
    "noperspective in float vDashPixels;\n"                                     \
    "void dashTest() {\n"                                                       \
    "  if (linePattern != 0) {\n"                                               \
    "    int bit = int(floor(vDashPixels / float(max(lineFactor, 1)))) & 15;\n" \
    "    if (((linePattern >> bit) & 1) == 0) discard;\n"                       \
    "  }\n"                                                                     \
    "}\n"

// Needs mvMatrix and vVertex declared before it. normalMatrix scales each column to length 1, so a
// column (0, 2, 0) becomes (0, 1, 0) and model scaling does not stretch the normals. eyePosition
// divides by w to get a plain point that can be subtracted from the light position.
#define LIGHT_COMMON                                                          \
    "mat3 normalMatrix() {\n"                                                 \
    "  return mat3(normalize(mvMatrix[0].xyz), normalize(mvMatrix[1].xyz),\n" \
    "              normalize(mvMatrix[2].xyz));\n"                            \
    "}\n"                                                                     \
    "vec3 eyePosition() {\n"                                                  \
    "  vec4 p = mvMatrix * vVertex;\n"                                        \
    "  return p.xyz / p.w;\n"                                                 \
    "}\n"

// Needs the twoSideLighting uniform declared before it. For a surface turned away with a dot
// product of -0.5, two-sided lighting gives 0.5 and one-sided gives 0.
#define DIFFUSE_FACTOR                                        \
    "float diffuseFactor(vec3 n, vec3 l) {\n"                 \
    "  float d = dot(n, l);\n"                                \
    "  return twoSideLighting == 1 ? abs(d) : max(0.0, d);\n" \
    "}\n"

// Returns a white highlight to be added to a colour. The exponent makes it narrow: a cosine of
// 0.99 still gives about 0.28, but 0.95 gives only about 0.001. The early return leaves unlit
// surfaces without one, and a back face lit from behind gets none either, because s is 0 there.
#define HIGHLIGHT                                 \
    "vec3 highlight(vec3 n, vec3 l, float d) {\n" \
    "  if (d == 0.0) return vec3(0.0);\n"         \
    "  vec3 r = normalize(reflect(-l, n));\n"     \
    "  float s = max(0.0, dot(n, r));\n"          \
    "  return vec3(pow(s, 128.0));\n"             \
    "}\n"

// Applies no matrix, so the vertices must already be in clip space: with w = 1 the visible range
// is -1 to 1 on each axis.
const char* const szIdentityShaderVP =
    "in vec4 vVertex;\n"
    "void main() { gl_Position = vVertex; }\n";
// One uniform colour for the whole draw call, alpha included.
const char* const szIdentityShaderFP =
    "uniform vec4 vColor;\n"
    "out vec4 vFragColor;\n"
    "void main() { vFragColor = vColor; }\n";

// gl_Position must be set first, as both setup calls take it. A plane (1, 0, 0, 1) gives a vertex
// at x = -2, w = 1 the distance -1, which is clipped, and one at x = 0 the distance 1, which is
// kept. For the dashes, a line distance of 5 with a viewport 800 wide, a row length of 0.01 and w
// = 1 becomes 5 * 0.5 * 800 * 0.01 = 20 pixels.
const char* const szFlatShaderVP =
    "in vec4 vVertex;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP DASH_VP
    "void main() {\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "  dashSetup(gl_Position);\n"
    "}\n";
// The dash test comes first and drops gap fragments altogether, so they write neither colour nor
// depth.
const char* const szFlatShaderFP =
    "uniform vec4 vColor;\n"
    "out vec4 vFragColor;\n" DASH_FP
    "void main() {\n"
    "  dashTest();\n"
    "  vFragColor = vColor;\n"
    "}\n";

// Here vColor is an attribute of each vertex, while the flat program has a uniform of the same
// name. The colour goes through a varying so that it blends between the vertices.
const char* const szShadedShaderVP =
    "in vec4 vVertex;\n"
    "in vec4 vColor;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP "out vec4 vVaryingColor;\n" DASH_VP
    "void main() {\n"
    "  vVaryingColor = vColor;\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "  dashSetup(gl_Position);\n"
    "}\n";
// Takes the blended colour as it is; only the dash test can drop a fragment.
const char* const szShadedShaderFP =
    "in vec4 vVaryingColor;\n"
    "out vec4 vFragColor;\n" DASH_FP
    "void main() {\n"
    "  dashTest();\n"
    "  vFragColor = vVaryingColor;\n"
    "}\n";

// Lights each vertex and lets the colour blend across the triangle, so large triangles show coarse
// shading. Only rgb is scaled by the light; alpha passes through unchanged. The light position is
// compared with eyePosition, so it must be given in eye space.
const char* const szPointLightDiffVP =
    "in vec4 vVertex;\n"
    "in vec3 vNormal;\n"
    "uniform mat4 mvMatrix;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP
    "uniform vec4 vDiffColor;\n"
    "uniform vec3 vLightPos;\n"
    "uniform int twoSideLighting;\n"
    "out vec4 vVaryingColor;\n" LIGHT_COMMON DIFFUSE_FACTOR DASH_VP
    "void main() {\n"
    "  vec3 n = normalize(normalMatrix() * vNormal);\n"
    "  vec3 l = normalize(vLightPos - eyePosition());\n"
    "  float d = diffuseFactor(n, l);\n"
    "  vVaryingColor = vec4(vDiffColor.rgb * d, vDiffColor.a);\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "  dashSetup(gl_Position);\n"
    "}\n";
// The light is already in the colour, so no lighting uniforms are needed here.
const char* const szPointLightDiffFP =
    "in vec4 vVaryingColor;\n"
    "out vec4 vFragColor;\n" DASH_FP
    "void main() {\n"
    "  dashTest();\n"
    "  vFragColor = vVaryingColor;\n"
    "}\n";

// Hands on the normal and the light direction instead of a colour, so that the fragment stage can
// light each pixel. Neither is brought to length 1 here, because blending would change the length
// again.
const char* const szPointLightADSPhongVP =
    "in vec4 vVertex;\n"
    "in vec3 vNormal;\n"
    "uniform mat4 mvMatrix;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP
    "uniform vec3 vLightPos;\n"
    "out vec3 vVaryingNormal;\n"
    "out vec3 vVaryingLightDir;\n" LIGHT_COMMON
    "void main() {\n"
    "  vVaryingNormal = normalMatrix() * vNormal;\n"
    "  vVaryingLightDir = vLightPos - eyePosition();\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "}\n";
// Both vectors are normalized again, since blended ones come out shorter than 1. With d = 0.5, a
// diffuse value of 0.8 and an ambient value of 0.1 the channel is 0.5 before the highlight; with d
// = 0 only the ambient colour remains. The highlight goes to rgb alone and leaves alpha as it was.
const char* const szPointLightADSPhongFP =
    "uniform vec4 ambientColor;\n"
    "uniform vec4 diffuseColor;\n"
    "uniform vec4 specularColor;\n"
    "uniform int twoSideLighting;\n"
    "in vec3 vVaryingNormal;\n"
    "in vec3 vVaryingLightDir;\n"
    "out vec4 vFragColor;\n" DIFFUSE_FACTOR HIGHLIGHT
    "void main() {\n"
    "  vec3 n = normalize(vVaryingNormal);\n"
    "  vec3 l = normalize(vVaryingLightDir);\n"
    "  float d = diffuseFactor(n, l);\n"
    "  vFragColor = d * diffuseColor + ambientColor;\n"
    "  vFragColor.rgb += highlight(n, l, d);\n"
    "}\n";

// The texture coordinate arrives with three components, of which only the first two are passed on.
const char* const szTextureReplaceFlatVP =
    "in vec4 vVertex;\n"
    "in vec3 vTexCoord0;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP
    "out vec2 vTex;\n"
    "void main() {\n"
    "  vTex = vTexCoord0.st;\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "}\n";
// The texel replaces the colour entirely, alpha included.
const char* const szTextureReplaceFlatFP =
    "uniform sampler2D textureMap;\n"
    "in vec2 vTex;\n"
    "out vec4 vFragColor;\n"
    "void main() { vFragColor = texture(textureMap, vTex); }\n";

// Shares one text with the replace program, so a change there changes both. It has to stay below
// szTextureReplaceFlatVP, which must be initialized before its value is copied.
const char* const szTextureModulateFlatVP = szTextureReplaceFlatVP;
// Reads the texture as a mask: red becomes the alpha and the colour comes from vColor.rgb. A texel
// with red 0.25 gives an alpha of 0.25, which shows only with blending on; vColor.a plays no part.
const char* const szTextureModulateFlatFP =
    "uniform sampler2D textureMap;\n"
    "uniform vec4 vColor;\n"
    "in vec2 vTex;\n"
    "out vec4 vFragColor;\n"
    "void main() { vFragColor = vec4(vColor.rgb, texture(textureMap, vTex).r); }\n";

// The vertex lighting of the plain diffuse program with a texture coordinate added and without
// dashes.
const char* const szTexturePointLightDiffVP =
    "in vec4 vVertex;\n"
    "in vec3 vNormal;\n"
    "in vec3 vTexCoord0;\n"
    "uniform mat4 mvMatrix;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP
    "uniform vec4 vDiffColor;\n"
    "uniform vec3 vLightPos;\n"
    "uniform int twoSideLighting;\n"
    "out vec4 vVaryingColor;\n"
    "out vec2 vTex;\n" LIGHT_COMMON DIFFUSE_FACTOR
    "void main() {\n"
    "  vec3 n = normalize(normalMatrix() * vNormal);\n"
    "  vec3 l = normalize(vLightPos - eyePosition());\n"
    "  float d = diffuseFactor(n, l);\n"
    "  vVaryingColor = vec4(vDiffColor.rgb * d, vDiffColor.a);\n"
    "  vTex = vTexCoord0.st;\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "}\n";
// Multiplies all four channels, so the alpha is the product of the diffuse alpha and the texture
// alpha.
const char* const szTexturePointLightDiffFP =
    "uniform sampler2D textureMap;\n"
    "in vec4 vVaryingColor;\n"
    "in vec2 vTex;\n"
    "out vec4 vFragColor;\n"
    "void main() { vFragColor = vVaryingColor * texture(textureMap, vTex); }\n";

// Unlike the untextured version, this brings the light direction to length 1 at each vertex before
// it is blended; the fragment stage still normalizes the result.
const char* const szTexturePointLightADSVP =
    "in vec4 vVertex;\n"
    "in vec3 vNormal;\n"
    "in vec3 vTexCoord0;\n"
    "uniform mat4 mvMatrix;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP
    "uniform vec3 vLightPos;\n"
    "out vec3 vVaryingNormal;\n"
    "out vec3 vVaryingLightDir;\n"
    "out vec2 vTex;\n" LIGHT_COMMON
    "void main() {\n"
    "  vVaryingNormal = normalMatrix() * vNormal;\n"
    "  vVaryingLightDir = normalize(vLightPos - eyePosition());\n"
    "  vTex = vTexCoord0.st;\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "}\n";
// The texture scales the diffuse and ambient parts, but the highlight is added afterwards, so it
// stays white even on a dark texel.
const char* const szTexturePointLightADSFP =
    "uniform vec4 ambientColor;\n"
    "uniform vec4 diffuseColor;\n"
    "uniform vec4 specularColor;\n"
    "uniform int twoSideLighting;\n"
    "uniform sampler2D textureMap;\n"
    "in vec3 vVaryingNormal;\n"
    "in vec3 vVaryingLightDir;\n"
    "in vec2 vTex;\n"
    "out vec4 vFragColor;\n" DIFFUSE_FACTOR HIGHLIGHT
    "void main() {\n"
    "  vec3 n = normalize(vVaryingNormal);\n"
    "  vec3 l = normalize(vVaryingLightDir);\n"
    "  float d = diffuseFactor(n, l);\n"
    "  vFragColor = (d * diffuseColor + ambientColor) * texture(textureMap, vTex);\n"
    "  vFragColor.rgb += highlight(n, l, d);\n"
    "}\n";

// The vertex colour takes the place of the uniform diffuse colour. The light scales its rgb and
// the alpha is kept.
const char* const szShadedShaderPointLightDiffVP =
    "in vec4 vVertex;\n"
    "in vec3 vNormal;\n"
    "in vec4 vColor;\n"
    "uniform mat4 mvMatrix;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP
    "uniform vec3 vLightPos;\n"
    "uniform int twoSideLighting;\n"
    "out vec4 vVaryingColor;\n" LIGHT_COMMON DIFFUSE_FACTOR
    "void main() {\n"
    "  vec3 n = normalize(normalMatrix() * vNormal);\n"
    "  vec3 l = normalize(vLightPos - eyePosition());\n"
    "  float d = diffuseFactor(n, l);\n"
    "  vVaryingColor = vec4(vColor.rgb * d, vColor.a);\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "}\n";
// Has no dash test, in keeping with its vertex text, which writes no vDashPixels.
const char* const szShadedShaderPointLightDiffFP =
    "in vec4 vVaryingColor;\n"
    "out vec4 vFragColor;\n"
    "void main() { vFragColor = vVaryingColor; }\n";

// Passes the vertex colour on unlit; the light is applied in the fragment stage to the blended
// colour, normal and direction.
const char* const szShadedShaderPointLightADSVP =
    "in vec4 vVertex;\n"
    "in vec3 vNormal;\n"
    "in vec4 vColor;\n"
    "uniform mat4 mvMatrix;\n"
    "uniform mat4 mvpMatrix;\n" CLIP_VP
    "uniform vec3 vLightPos;\n"
    "out vec3 vVaryingNormal;\n"
    "out vec3 vVaryingLightDir;\n"
    "out vec4 vVaryingColor;\n" LIGHT_COMMON
    "void main() {\n"
    "  vVaryingNormal = normalMatrix() * vNormal;\n"
    "  vVaryingLightDir = vLightPos - eyePosition();\n"
    "  vVaryingColor = vColor;\n"
    "  gl_Position = mvpMatrix * vVertex;\n"
    "  clipSetup(gl_Position);\n"
    "}\n";
// Per-pixel lighting with the blended vertex colour where the uniform version reads diffuseColor,
// so that uniform does not exist here.
const char* const szShadedShaderPointLightADSFP =
    "uniform vec4 ambientColor;\n"
    "uniform vec4 specularColor;\n"
    "uniform int twoSideLighting;\n"
    "in vec3 vVaryingNormal;\n"
    "in vec3 vVaryingLightDir;\n"
    "in vec4 vVaryingColor;\n"
    "out vec4 vFragColor;\n" DIFFUSE_FACTOR HIGHLIGHT
    "void main() {\n"
    "  vec3 n = normalize(vVaryingNormal);\n"
    "  vec3 l = normalize(vVaryingLightDir);\n"
    "  float d = diffuseFactor(n, l);\n"
    "  vFragColor = d * vVaryingColor + ambientColor;\n"
    "  vFragColor.rgb += highlight(n, l, d);\n"
    "}\n";
