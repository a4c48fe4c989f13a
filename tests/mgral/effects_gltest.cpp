// Shader effects from files of the resource directory: plain and enciphered
// files with a define list, the size limits, and the stock shader around uses.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend_fixture.h"
#include "dds_writer_support.h"
#include "mgral/opengl3/glBatchList.h"
#include "util/mCipher.h"

namespace {

// Neither shader text has a version line; the loader puts one in front, followed by the defines.
const char* const kVertex =
    "in vec4 vVertex;\n"
    "uniform mat4 mvpMatrix;\n"
    "void main() { gl_Position = mvpMatrix * vVertex; }\n";

// Red from LIGHTING, green from PREINTEGRATED, blue from the uniforms.
const char* const kFragment =
    "uniform vec4 tint;\n"
    "uniform float level;\n"
    "uniform vec4 palette[2];\n"
    "uniform int pick;\n"
    "uniform mat3 turn;\n"
    "uniform vec3 axis;\n"
    "uniform vec2 span;\n"
    "out vec4 vFragColor;\n"
    "void main() {\n"
    "    vec4 c = vec4(0.0, 0.0, level + palette[pick].b, 1.0);\n"
    "#ifdef LIGHTING\n"
    "    c.r = 1.0;\n"
    "#endif\n"
    "#ifdef PREINTEGRATED\n"
    "    c.g = 1.0;\n"
    "#endif\n"
    "    vFragColor = c * tint + vec4(turn[0] * axis * span.x, 0.0) * 1e-9;\n"
    "}\n";

std::vector<uint8_t> plain(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Length, then the text enciphered with the installation's key.
std::vector<uint8_t> enciphered(std::string text, int64_t statedLength = -1) {
    // The default of -1 states the true size. Other values go into the header as given, which lets
    // a test write a length that disagrees with the content.
    const int32_t n = statedLength == -1 ? int32_t(text.size()) : int32_t(statedLength);
    // Works in place on the function's own copy, so the size is taken beforehand.
    encrypt(text, mShaderFileKey());
    std::vector<uint8_t> out;
    // Lowest byte first: 20000 is written as 20 4E 00 00 in hexadecimal. The cast to unsigned
    // makes the shifts of -4 well defined, giving FC FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(n) >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Puts a temporary directory at the front of the resource path, so that effects written by a test
// are found by name. The base set-up runs first because the shader manager comes from its tk.
class EffectTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        const char* old = std::getenv("TALVIX_RESOURCES");
        // Copied into a string, since the pointer from getenv may no longer be good after setenv
        // changes the variable.
        saved = old ? old : "";
        dir = testing::TempDir();
        setenv("TALVIX_RESOURCES", (dir + ":" + saved).c_str(), 1);
        shaders = tk->shaderManager();
    }
    void TearDown() override {
        setenv("TALVIX_RESOURCES", saved.c_str(), 1);
        BackendTest::TearDown();
    }
    // DefineEffect finds its two stages by adding these endings to the effect's name.
    void writeEffect(const std::string& name, const std::vector<uint8_t>& vs,
                     const std::vector<uint8_t>& fs) {
        writeTestFile(name + "modern.vsh", vs);
        writeTestFile(name + "modern.fsh", fs);
    }
    bool define(const char* name, const char* defines) {
        // One attribute is bound: vVertex at location 0.
        return shaders->DefineEffect(name, defines, 1, 0, "vVertex");
    }
    // A rectangle from (20, 20) to (60, 60) drawn with the effect in use.
    QRgb drawWith(const char* name) {
        // White, so a rectangle that was not drawn would show as full red and green and fail the
        // checks for zero.
        clear(1, 1, 1);
        unsigned int list = tk->batchListBuilder()->glGenLists(1);
        tk->batchListBuilder()->glNewList(list, 0);
        tk->batchListBuilder()->glNewListItem(GL_TRIANGLES, 20, 20, 60, 60, 0, 0, 1, 1);
        tk->batchListBuilder()->glEndList();
        EXPECT_NE(shaders->UseEffect(name), 0u) << name;
        shaders->SetEffectData(name, "mvpMatrix", tk->uniforms().mvpMatrix);
        shaders->SetEffectData(name, "tint", mRender::mVector4<float>{1, 1, 1, 1});
        // Blue is level plus the blue of the palette entry picked: 0.25 + 0.25 = 0.5. Entry 0
        // holds no blue, so a wrong pick or a palette cut short gives half of that. turn, axis and
        // span keep their initial zeros here; the shader mentions them only so that they stay
        // active uniforms.
        shaders->SetEffectData(name, "level", 0.25f);
        const mRender::mVector4<float> palette[2] = {{0, 0, 0, 0}, {0, 0, 0.25f, 0}};
        shaders->SetEffectData(name, "palette", 2, palette);
        shaders->SetEffectData(name, "pick", 1);
        tk->batchListBuilder()->glCallList(list);
        shaders->UnuseEffect(name);
        tk->batchListBuilder()->glDeleteLists(list, 1);
        // The middle of the rectangle, away from its edges.
        return frame().pixel(40, 40);
    }
    std::string saved, dir;
    glShaderManager* shaders = nullptr;
};

}  // namespace

TEST_F(EffectTest, PlainAndEncipheredFilesWithDefinesCompileAndDraw) {
    // Both effects have the same text, so the way a file is stored must make no difference to the
    // picture.
    writeEffect("TestPlain", plain(kVertex), plain(kFragment));
    writeEffect("TestCipher", enciphered(kVertex), enciphered(kFragment));
    for (const char* name : {"TestPlain", "TestCipher"}) {
        ASSERT_TRUE(define(name, "LIGHTING;PREINTEGRATED")) << name;
        const QRgb c = drawWith(name);
        EXPECT_EQ(qRed(c), 255) << name;
        EXPECT_EQ(qGreen(c), 255) << name;
        // 0.5 lies between 127 and 128 in eight bits, hence the tolerance of one.
        EXPECT_NEAR(qBlue(c), 128, 1) << name;
        // UnuseEffect has to bring the stock shader back after drawing.
        EXPECT_EQ(shaders->currentStockShader(), 1);
    }
    // The source: the version line, one define line a name, the text.
    char version[32];
    shaders->GetVersionDirectiveString(version);
    // shaderText holds the source loaded last, here the fragment stage of TestCipher, so the
    // comparison also proves the deciphering. It is copied now because the next definition
    // overwrites it.
    const std::string source = glShaderManager::shaderText;
    EXPECT_EQ(source,
              std::string(version) + "#define LIGHTING\n#define PREINTEGRATED\n" + kFragment);
    // Without defines the text follows the version line.
    writeEffect("TestBare", plain(kVertex), plain(kFragment));
    // A null list is accepted and adds no define lines.
    ASSERT_TRUE(define("TestBare", nullptr));
    EXPECT_EQ(std::string(glShaderManager::shaderText), std::string(version) + kFragment);
    const QRgb bare = drawWith("TestBare");
    EXPECT_EQ(qRed(bare), 0);
    EXPECT_EQ(qGreen(bare), 0);
}

TEST_F(EffectTest, DefiningAgainReadsNothing) {
    writeEffect("TestOnce", plain(kVertex), plain(kFragment));
    ASSERT_TRUE(define("TestOnce", "LIGHTING"));
    const unsigned int program = shaders->effect("TestOnce");
    // With the vertex file gone, a second definition could succeed only by not reading it.
    std::remove((dir + "TestOncemodern.vsh").c_str());
    EXPECT_TRUE(define("TestOnce", "PREINTEGRATED"));
    EXPECT_EQ(shaders->effect("TestOnce"), program);
    // The first list stays in force; the new one is ignored while the name is defined.
    EXPECT_STREQ(shaders->m_defines, "LIGHTING");
    EXPECT_TRUE(shaders->UndefineEffect("TestOnce"));
    // The name is free after the first call, so a second one reports false.
    EXPECT_FALSE(shaders->UndefineEffect("TestOnce"));
    EXPECT_FALSE(glIsProgram(program));
}

TEST_F(EffectTest, FilesBeyondTheBufferAreRefused) {
    const std::string tooLongMessage =
        "glShaderManager::LoadShaderFile, shader text buffer is too small\n";
    // 15 characters of code, 16369 blanks and a final letter make 16385, one more than the buffer
    // holds.
    std::string big = std::string("void main() {}\n") + std::string(16384 - 15, ' ') + "x";
    ASSERT_EQ(big.size(), 16385u);
    // The cases fail for different reasons: a file larger than the buffer, a file that fills it
    // and leaves no room for the version line, and enciphered files stating a length that is too
    // large, negative, or one more than they hold.
    struct Case {
        const char* name;
        std::vector<uint8_t> fragment;
        std::string message;  // a line the failure prints
    } cases[] = {
        {"TestBig", plain(big), "Predefined size: 16384, file size: 16385\n"},
        {"TestFull", plain(big.substr(0, 16384)), tooLongMessage},  // no room for the version
        {"TestStated", enciphered(kFragment, 20000), "states 20000 enciphered bytes"},
        {"TestNegative", enciphered(kFragment, -4), "states -4 enciphered bytes"},
        {"TestShort", enciphered(kFragment, int32_t(std::strlen(kFragment)) + 1),
         "enciphered bytes but holds"},
    };
    for (const Case& c : cases) {
        writeEffect(c.name, plain(kVertex), c.fragment);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(define(c.name, "LIGHTING")) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("modern.fsh  could not be found.\n"), std::string::npos) << err;
        // A failed definition registers nothing, so the name stays as unknown as one never
        // defined.
        EXPECT_EQ(shaders->effect(c.name), 0u);
        EXPECT_EQ(shaders->UseEffect(c.name), 0u);
    }
    // A vertex file that cannot be read: one blank before "could".
    writeTestFile("TestNoVertexmodern.fsh", plain(kFragment));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(define("TestNoVertex", nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TestNoVertexmodern.vsh could not be found.\n"), std::string::npos) << err;
    // A compile failure names the file.
    writeEffect("TestBroken", plain(kVertex), plain("void main() { syntax error }\n"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(define("TestBroken", nullptr));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("TestBrokenmodern.fsh failed to compile with the following error:\n"),
              std::string::npos)
        << log;
}

TEST_F(EffectTest, UsesNestAndGiveTheStockShaderBack) {
    writeEffect("TestA", plain(kVertex), plain(kFragment));
    writeEffect("TestB", enciphered(kVertex), enciphered(kFragment));
    ASSERT_TRUE(define("TestA", nullptr));
    ASSERT_TRUE(define("TestB", "LIGHTING"));
    const unsigned int a = shaders->effect("TestA"), b = shaders->effect("TestB");
    // Names that are not defined change nothing.
    EXPECT_EQ(shaders->UseEffect("TestMissing"), 0u);
    EXPECT_EQ(shaders->UnuseEffect("TestMissing"), 0u);
    EXPECT_EQ(shaders->currentStockShader(), 1);
    shaders->SetEffectData("TestMissing", "level", 1.0f);
    // Setting a uniform of an unknown effect is ignored without raising a GL error.
    EXPECT_EQ(gltest_drain_errors(), 0u);

    EXPECT_EQ(shaders->UseEffect("TestA"), a);
    EXPECT_EQ(shaders->UseEffect("TestB"), b);
    // The stock shader number is 11 while an effect is in use, however deeply the uses are nested.
    EXPECT_EQ(shaders->currentStockShader(), 11);
    // Ending the inner use goes back to the outer program, not to the stock shader; only the last
    // UnuseEffect restores that.
    EXPECT_EQ(shaders->UnuseEffect("TestB"), b);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), a);  // the enclosing effect draws on
    EXPECT_EQ(shaders->currentStockShader(), 11);
    EXPECT_EQ(shaders->UnuseEffect("TestA"), a);
    EXPECT_EQ(shaders->currentStockShader(), 1);
    // Lists replayed afterwards draw with the stock program again.
    mgral::foregroundColor3f(0, 0, 1);
    tag_mpoint quad[4] = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {10, 50, 0}};
    // The blue must come from the stock program: had the effect's program stayed bound, its own
    // uniforms would decide the colour.
    mgral::drawGeometricObject(7, quad, 4);
    EXPECT_EQ(frame().pixel(30, 30), qRgba(0, 0, 255, 255));

    // An effect undefined while in use hands the stock shader back.
    EXPECT_EQ(shaders->UseEffect("TestA"), a);
    EXPECT_TRUE(shaders->UndefineEffect("TestA"));
    // The name is already gone, so this returns 0, and the stock shader must be back without its
    // help.
    EXPECT_EQ(shaders->UnuseEffect("TestA"), 0u);
    EXPECT_EQ(shaders->currentStockShader(), 1);
}

TEST_F(EffectTest, UniformSettersReachTheProgramInUse) {
    writeEffect("TestUniforms", plain(kVertex), plain(kFragment));
    ASSERT_TRUE(define("TestUniforms", nullptr));
    const unsigned int p = shaders->UseEffect("TestUniforms");
    // Nine different values, so that swapped rows and columns cannot go unnoticed.
    mRender::mMatrix3x3<float> turn = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    shaders->SetEffectData("TestUniforms", "turn", turn);
    shaders->SetEffectData("TestUniforms", "axis", mRender::mVector3<float>{1, 2, 3});
    shaders->SetEffectData("TestUniforms", "span", mRender::mVector2<float>{4, 5});
    const mRender::mVector4<float> palette[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    shaders->SetEffectData("TestUniforms", "palette", 2, palette);
    shaders->SetEffectData("TestUniforms", "pick", 1);
    // glGetUniformfv writes as many floats as the uniform has, so m needs nine and v four for a
    // palette entry.
    float m[9], v[4];
    glGetUniformfv(p, glGetUniformLocation(p, "turn"), m);
    // GL returns the matrix column by column: the first column is 1, 4, 7, so m[1] is 4 and m[3]
    // starts the second column with 2.
    EXPECT_EQ(m[1], 4.0f);  // given row by row: the transpose reaches the shader
    EXPECT_EQ(m[3], 2.0f);
    glGetUniformfv(p, glGetUniformLocation(p, "axis"), v);
    EXPECT_EQ(v[2], 3.0f);
    glGetUniformfv(p, glGetUniformLocation(p, "span"), v);
    EXPECT_EQ(v[1], 5.0f);
    // Reading the second element shows that the whole array was sent and not just its start.
    glGetUniformfv(p, glGetUniformLocation(p, "palette[1]"), v);
    EXPECT_EQ(v[3], 8.0f);
    GLint pick = 0;
    glGetUniformiv(p, glGetUniformLocation(p, "pick"), &pick);
    EXPECT_EQ(pick, 1);
    shaders->UnuseEffect("TestUniforms");
}

TEST_F(EffectTest, TessellationEffectsNeedTheirStages) {
    // Tessellation stages need GL 4, so the expected result depends on the context the test runs
    // in.
    const bool tessellation = gl->majorVersion() >= 4;
    // All levels are 1, so the patch passes through as a single triangle.
    const std::string tcs =
        "layout(vertices = 3) out;\n"
        "void main() {\n"
        "    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
        "    gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = gl_TessLevelOuter[2] = 1.0;\n"
        "    gl_TessLevelInner[0] = 1.0;\n"
        "}\n";
    // Weights the three corners by the barycentric coordinates, which gives back the original
    // triangle.
    const std::string tes =
        "layout(triangles) in;\n"
        "void main() {\n"
        "    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y *\n"
        "        gl_in[1].gl_Position + gl_TessCoord.z * gl_in[2].gl_Position;\n"
        "}\n";
    // Tessellation effects use the plain name with one ending a stage, without the "modern" part
    // of the two-stage effects.
    writeTestFile("TestTess.vsh", plain(kVertex));
    writeTestFile("TestTess.tcsh", plain(tcs));
    // Only this stage is enciphered, so one effect mixes both kinds of file.
    writeTestFile("TestTess.tesh", enciphered(tes));
    writeTestFile("TestTess.fsh", plain(kFragment));
    testing::internal::CaptureStderr();
    const bool ok =
        shaders->DefineTessellationEffect("TestTess", nullptr, 2, 0, "vVertex", 4, "vBoundsMin");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, tessellation) << err;
    // Without the stages the definition must fail with a clear message, and the rest of the test
    // does not apply.
    if (!tessellation) {
        EXPECT_NE(err.find("has no tessellation shaders"), std::string::npos) << err;
        return;
    }
    // A missing evaluation stage: one blank; the fragment stage: two.
    std::remove((dir + "TestTess.tesh").c_str());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shaders->DefineTessellationEffect("TestTess2", nullptr, 0));
    std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("TestTess2.vsh could not be found.\n"), std::string::npos) << missing;
}
