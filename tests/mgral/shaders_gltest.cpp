// Stock programs: they build under the context's version line, report
// failures, and compute what their table says.
#include <cstring>
#include <string>

#include "backend_fixture.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glStockShaders.h"

namespace {

// Needs a current GL context. The shader object is deleted before the return, so only the compile
// status outlives the call. The null length array makes GL read the text up to its terminator.
bool compiles(GLenum stage, const std::string& text) {
    GLuint s = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    glDeleteShader(s);
    return ok == GL_TRUE;
}

// Each row is a vertex text followed by its fragment text, without a version line; the test puts
// one in front.
const char* const kTexts[][2] = {
    {szIdentityShaderVP, szIdentityShaderFP},
    {szFlatShaderVP, szFlatShaderFP},
    {szShadedShaderVP, szShadedShaderFP},
    {szPointLightDiffVP, szPointLightDiffFP},
    {szPointLightADSPhongVP, szPointLightADSPhongFP},
    {szTextureReplaceFlatVP, szTextureReplaceFlatFP},
    {szTextureModulateFlatVP, szTextureModulateFlatFP},
    {szTexturePointLightDiffVP, szTexturePointLightDiffFP},
    {szTexturePointLightADSVP, szTexturePointLightADSFP},
    {szShadedShaderPointLightDiffVP, szShadedShaderPointLightDiffFP},
    {szShadedShaderPointLightADSVP, szShadedShaderPointLightADSFP},
};

}  // namespace

TEST_F(BackendTest, AllElevenStockProgramsBuild) {
    char version[32];
    tk->shaderManager()->GetVersionDirectiveString(version);
    if (gl->majorVersion() == 3 && gl->minorVersion() == 2) {
        EXPECT_STREQ(version, "#version 150 core\n");
    }
    for (int i = 0; i < 11; ++i)
        EXPECT_NE(tk->shaderManager()->stockShader(i), 0u) << "stock program " << i;
    // The texts are also valid GLSL 1.30 and 1.40, the lines of GL 3.0 and 3.1.
    for (const char* line : {"#version 130\n", "#version 140\n", "#version 150 core\n"})
        for (const auto& t : kTexts) {
            // Each text is compiled on its own and nothing is linked here, so a mismatch between
            // the outputs and inputs of a pair would not show in this loop.
            EXPECT_TRUE(compiles(GL_VERTEX_SHADER, std::string(line) + t[0])) << line << t[0];
            EXPECT_TRUE(compiles(GL_FRAGMENT_SHADER, std::string(line) + t[1])) << line << t[1];
        }
    // Valid indices run from 0 to 10, so 11 is the first one past the end and must give program 0.
    EXPECT_EQ(tk->shaderManager()->UseStockShader(11), 0u);
}

TEST_F(BackendTest, FailedProgramPrintsItsLog) {
    testing::internal::CaptureStderr();
    // The missing semicolon after vVertex breaks the vertex stage, while the fragment text is a
    // valid stock one. The message must therefore name the vertex stage.
    unsigned int p = tk->shaderManager()->LoadShaderPairSrcWithAttributes(
        "in vec4 vVertex; void main() { gl_Position = vVertex }\n", szFlatShaderFP, 1, 0,
        "vVertex");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p, 0u);
    EXPECT_NE(err.find("vertex stage of program"), std::string::npos) << err;
    // The phrase searched for above is 23 characters long, so more than 60 needs further text
    // around it.
    EXPECT_GT(err.size(), 60u) << "the compiler's log is missing: " << err;
}

TEST_F(BackendTest, TextureModulateTakesAlphaFromTheRedChannel) {
    // One texel of red 0.25; drawn with colour (1, 0, 0, 0.5) and no blending.
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The channels differ so that a wrong source shows: alpha from green would read 200, from the
    // texel's alpha 255, and red times the colour's 0.5 about 32. Only red passed straight through
    // gives 64.
    unsigned char texel[4] = {64, 200, 10, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With blending on, the alpha read back could be a mix with the background.
    glDisable(GL_BLEND);
    glBatchListBuilder* b = tk->batchListBuilder();
    unsigned int id = b->glGenLists(1);
    b->glNewList(id, 0);
    b->glNewListItem(4, 10, 10, 50, 50, 0, 0, 1, 1);
    b->glEndList();
    tk->shaderManager()->setCurrentStockShader(6);
    mgral::foregroundColor4f(1, 0, 0, 0.5f);
    mgral::executeBatchList(id);
    QImage img = frame();
    QRgb c = img.pixel(30, 30);
    EXPECT_EQ(qRed(c), 255);
    EXPECT_EQ(qGreen(c), 0);
    EXPECT_NEAR(qAlpha(c), 64, 1);
    glDeleteTextures(1, &tex);
}

TEST_F(BackendTest, TwoSideLightingLightsBackFacesToo) {
    // A triangle facing the viewer, with its normal pointing away from the light.
    mVertexData v[3] = {};
    float xy[3][2] = {{10, 10}, {100, 10}, {10, 100}};
    for (int i = 0; i < 3; ++i) {
        v[i].position[0] = xy[i][0];
        v[i].position[1] = xy[i][1];
        v[i].normal[2] = -1;
    }
    // The light is far away compared with the 90-pixel triangle, so its direction is nearly +z at
    // every vertex, opposite to the normals.
    tk->uniforms().lightPosition[2] = 1000;
    mgral::setLighting(true);
    mgral::drawGeometricObject(4, MVERTEX_POSITION | MVERTEX_NORMAL, v, 3, nullptr, 0);
    QRgb lit = frame().pixel(20, 20);
    EXPECT_GT(qRed(lit), 150);  // about 0.8 of full

    // A white background reads 255, so a dark pixel at (20, 20) can only come from the second
    // draw.
    clear(1, 1, 1);
    tk->uniforms().twoSideLighting = 0;
    mgral::drawGeometricObject(4, MVERTEX_POSITION | MVERTEX_NORMAL, v, 3, nullptr, 0);
    QRgb dark = frame().pixel(20, 20);
    EXPECT_LT(qRed(dark), 10);
}
