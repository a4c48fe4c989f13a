/*
 * Builds GLSL programs from source pairs and keeps a fixed table of stock programs, linked in the
 * constructor and deleted in the destructor. Every pair goes through LoadShaderPairNamed(), which
 * puts a version line matching the context in front of both sources. UseStockShader() makes a
 * stock program current, looks up its uniform locations through a cache, applies the clip planes
 * and then reads the uniform values from its variable arguments. A dash is set by SetLineDash()
 * after that call, since each UseStockShader() resets it. All of this needs the context current.
 */
#include "mgral/opengl3/glShaderManager.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "mgral/opengl3/glStockShaders.h"

namespace {

// Prints a compile or link log with the program's name.
void printLog(const char* programName, const char* what, const char* log) {
    // The name is null for programs loaded through LoadShaderPairSrcWithAttributes(), which are
    // reported as "unnamed".
    std::fprintf(
        stderr,
        "glShaderManager::LoadShaderPairSrcWithAttributes(): %s of program \"%s\" failed: %s\n",
        what, programName ? programName : "unnamed", log);
}

// Leaves the shader object to the caller in both cases; on failure it prints at most 1023
// characters of the log.
bool compile(GLuint shader, const std::string& source, const char* programName, const char* stage) {
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    printLog(programName, stage, log);
    return false;
}

// Turns plain arguments into the va_list that LoadShaderPairNamed() takes. After count come that
// many pairs of an int location and a name; a count larger than the pairs given would read past
// the arguments.
unsigned int loadPair(glShaderManager* m, const char* name, const char* vs, const char* fs,
                      int count, ...) {
    va_list ap;
    va_start(ap, count);
    unsigned int p = m->LoadShaderPairNamed(name, vs, fs, count, ap);
    va_end(ap);
    return p;
}

}  // namespace

// The program and cache tables are zeroed before InitStockShaders() fills them, so an entry of 0
// means no program.
glShaderManager::glShaderManager() : m_current(0), m_saved(0) {
    for (unsigned int& s : m_stockShaders) s = 0;
    for (unsigned int& s : m_stockUniformsOf) s = 0;
    std::memset(m_defines, 0, sizeof m_defines);
    InitStockShaders();
    m_current = 0;
}

// Deletes GL programs, so the context must still be current here.
glShaderManager::~glShaderManager() {
    for (unsigned int& s : m_stockShaders) {
        if (s) glDeleteProgram(s);
        s = 0;
    }
    for (unsigned int& s : m_stockUniformsOf) s = 0;
    for (auto& e : m_effects)
        if (e.second) glDeleteProgram(e.second);
    m_effects.clear();
    m_effectUniforms.clear();
}

// Writes an empty string below version 3, so the sources are then compiled without a version line.
// The buffer must hold 32 characters, the limit given to snprintf.
void glShaderManager::VersionDirective(int major, int minor, char* buffer) {
    buffer[0] = 0;
    if (major < 3) return;
    int glsl;
    // GLSL numbers follow the GL version only from 3.3 on: 3.0, 3.1 and 3.2 give 130, 140 and 150,
    // while 3.3 gives 330 and 4.1 gives 410.
    if (major == 3 && minor >= 0 && minor <= 2) glsl = 130 + 10 * minor;
    else glsl = major * 100 + minor * 10;
    // "core" is a profile word only from GLSL 1.50 on.
    std::snprintf(buffer, 32, glsl >= 150 ? "#version %d core\n" : "#version %d\n", glsl);
}

void glShaderManager::GetVersionDirectiveString(char* buffer) {
    // Contexts older than 3.0 do not know these queries; the zeros then stay and lead to an empty
    // directive.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    VersionDirective(major, minor, buffer);
}

// The first variable argument is the number of attribute pairs and must be given even when it is
// 0. The caller owns the returned program; 0 means that compiling or linking failed.
unsigned int glShaderManager::LoadShaderPairSrcWithAttributes(const char* vs, const char* fs, ...) {
    va_list ap;
    va_start(ap, fs);
    int count = va_arg(ap, int);
    unsigned int p = LoadShaderPairNamed(nullptr, vs, fs, count, ap);
    va_end(ap);
    return p;
}

// Compiles both stages, binds the attribute locations, links, and returns the program or 0 with
// the log printed. It reads from the caller's va_list, which the caller must end and not read
// further.
unsigned int glShaderManager::LoadShaderPairNamed(const char* name, const char* vs, const char* fs,
                                                  int count, va_list pairs) {
    char version[32];
    GetVersionDirectiveString(version);
    GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    // The fragment stage is not compiled when the vertex stage fails, but both shader objects
    // exist by now and are deleted.
    if (!compile(vertex, std::string(version) + vs, name, "vertex stage") ||
        !compile(fragment, std::string(version) + fs, name, "fragment stage")) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (int i = 0; i < count; ++i) {
        // Both values are taken even when the location is then skipped, so that the next pair is
        // read from the right place.
        int location = va_arg(pairs, int);
        const char* attribute = va_arg(pairs, const char*);
        // The cast turns a negative location into a huge number, so one comparison rejects both -1
        // and 7.
        if (static_cast<unsigned>(location) <= 6u)
            glBindAttribLocation(program, location, attribute);
    }
    // Attribute locations take effect at linking, so they must be bound before this.
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        printLog(name, "linking", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Only replaces the source of the shader object: no version line is added and nothing is compiled.
void glShaderManager::LoadShaderSrc(const char* text, unsigned int shader) {
    glShaderSource(shader, 1, &text, nullptr);
}

// Fills the table by index, and these indices are what the shader numbers of UseStockShader()
// select. The attribute locations are the same in every program (0 vVertex, 1 vColor, 2 vNormal, 3
// vTexCoord0), so one vertex array layout fits them all. A program that fails to build leaves 0 in
// its place, and the others are still loaded.
void glShaderManager::InitStockShaders() {
    const int D = GLT_ATTRIBUTE_LINE_DISTANCE;
    for (unsigned int& s : m_stockUniformsOf) s = 0;  // the programs are linked anew
    m_stockShaders[0] =
        loadPair(this, "identity", szIdentityShaderVP, szIdentityShaderFP, 1, 0, "vVertex");
    // The count must match the pairs that follow: here 2, for vVertex and vLineDist.
    m_stockShaders[1] =
        loadPair(this, "flat", szFlatShaderVP, szFlatShaderFP, 2, 0, "vVertex", D, "vLineDist");
    m_stockShaders[2] = loadPair(this, "shaded", szShadedShaderVP, szShadedShaderFP, 3, 0,
                                 "vVertex", 1, "vColor", D, "vLineDist");
    m_stockShaders[3] = loadPair(this, "point-light diffuse", szPointLightDiffVP,
                                 szPointLightDiffFP, 3, 0, "vVertex", 2, "vNormal", D, "vLineDist");
    m_stockShaders[4] = loadPair(this, "point-light ADS", szPointLightADSPhongVP,
                                 szPointLightADSPhongFP, 2, 0, "vVertex", 2, "vNormal");
    m_stockShaders[5] = loadPair(this, "texture replace", szTextureReplaceFlatVP,
                                 szTextureReplaceFlatFP, 2, 0, "vVertex", 3, "vTexCoord0");
    m_stockShaders[6] = loadPair(this, "texture modulate", szTextureModulateFlatVP,
                                 szTextureModulateFlatFP, 2, 0, "vVertex", 3, "vTexCoord0");
    m_stockShaders[7] =
        loadPair(this, "texture point-light diffuse", szTexturePointLightDiffVP,
                 szTexturePointLightDiffFP, 3, 0, "vVertex", 2, "vNormal", 3, "vTexCoord0");
    m_stockShaders[8] =
        loadPair(this, "texture point-light ADS", szTexturePointLightADSVP,
                 szTexturePointLightADSFP, 3, 0, "vVertex", 2, "vNormal", 3, "vTexCoord0");
    m_stockShaders[9] =
        loadPair(this, "shaded point-light diffuse", szShadedShaderPointLightDiffVP,
                 szShadedShaderPointLightDiffFP, 3, 0, "vVertex", 2, "vNormal", 1, "vColor");
    m_stockShaders[10] =
        loadPair(this, "shaded point-light ADS", szShadedShaderPointLightADSVP,
                 szShadedShaderPointLightADSFP, 3, 0, "vVertex", 2, "vNormal", 1, "vColor");
}

// A negative number becomes huge through the cast and gives 0, like one past the end.
unsigned int glShaderManager::stockShader(int shader) const {
    return static_cast<unsigned>(shader) < GLT_SHADER_LAST ? m_stockShaders[shader] : 0;
}

namespace {

// Uniforms of the stock programs, in the order of their location rows.
enum StockUniform {
    // The order must match kStockUniformNames, and new entries go before U_COUNT.
    U_MVP,
    U_MV,
    U_COLOR,
    U_DIFF_COLOR,
    U_LIGHT_POS,
    U_TWO_SIDE,
    U_AMBIENT,
    U_DIFFUSE,
    U_SPECULAR,
    U_TEXTURE,
    U_LINE_PATTERN,
    U_LINE_FACTOR,
    U_VIEWPORT_WIDTH,
    U_CLIP_PLANES,
    U_COUNT
};

// Sized by U_COUNT, so a forgotten name would still compile and leave a null pointer at the end.
const char* const kStockUniformNames[U_COUNT] = {
    "mvpMatrix",       "mvMatrix",     "vColor",        "vDiffColor",    "vLightPos",
    "twoSideLighting", "ambientColor", "diffuseColor",  "specularColor", "textureMap",
    "linePattern",     "lineFactor",   "viewportWidth", "clipPlanes"};

}  // namespace

// Ties the row length declared in the class to the enum, since stockUniformLocations() writes
// U_COUNT entries into each row.
static_assert(int(U_COUNT) == int(glShaderManager::kStockUniformCount), "stock uniform rows");

// Looks the locations up once per program and remembers which program the row belongs to, so a
// newly linked one is asked again. Without a program the row is filled with -1. The index is not
// checked here; callers must have done so.
const int* glShaderManager::stockUniformLocations(int shader) {
    const unsigned int p = m_stockShaders[shader];
    int* row = m_stockUniforms[shader];
    if (m_stockUniformsOf[shader] != p || !p) {
        for (int u = 0; u < U_COUNT; ++u)
            row[u] = p ? glGetUniformLocation(p, kStockUniformNames[u]) : -1;
        m_stockUniformsOf[shader] = p;
    }
    return row;
}

// Takes four planes of four floats each, or null to turn clipping off. Turning off acts at once;
// turning on waits for the next UseStockShader(), because the distances may only be enabled for a
// program that writes them.
void glShaderManager::SetClipPlanes(const float* planes) {
    m_clipOn = planes != nullptr;
    for (int i = 0; i < 16; ++i) m_clipPlanes[i] = planes ? planes[i] : 0.0f;
    if (!m_clipOn) SetClipDistances(false);
}

void glShaderManager::SetClipDistances(bool on) {
    for (int i = 0; i < 4; ++i) {
        if (on) glEnable(GL_CLIP_DISTANCE0 + i);
        else glDisable(GL_CLIP_DISTANCE0 + i);
    }
}

// Sets uniforms of the current program, so it must follow glUseProgram(). A program without the
// clipPlanes uniform gets the distances disabled, as its clip distances would be undefined.
void glShaderManager::applyClipPlanes(const int* u) {
    if (u[U_CLIP_PLANES] >= 0) glUniform4fv(u[U_CLIP_PLANES], 4, m_clipPlanes);
    SetClipDistances(m_clipOn && u[U_CLIP_PLANES] >= 0);
}

// The variable arguments depend on the shader and are read in the order of its case, with nothing
// to check their number or type. Matrices, colours and the light position are passed as float
// pointers, flags and texture units as int. Returns the program, or 0 for a number out of range,
// which leaves the current program alone.
unsigned int glShaderManager::UseStockShader(int shader, ...) {
    if (shader < 0 || shader >= GLT_SHADER_LAST) return 0;
    GLuint p = m_stockShaders[shader];
    // Must come first, because the glUniform calls below act on the current program.
    glUseProgram(p);
    const int* u = stockUniformLocations(shader);
    applyClipPlanes(u);
    va_list ap;
    va_start(ap, shader);
    switch (shader) {
        case GLT_SHADER_IDENTITY: glUniform4fv(u[U_COLOR], 1, va_arg(ap, float*)); break;
        case GLT_SHADER_FLAT:
            // GL_TRUE makes GL transpose the matrix, so the arrays are read row by row.
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform4fv(u[U_COLOR], 1, va_arg(ap, float*));
            break;
        case GLT_SHADER_SHADED: glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*)); break;
        // The lit shaders take the model-view matrix before the combined one; swapping them would
        // go unnoticed by the compiler.
        case GLT_SHADER_DEFAULT_LIGHT:
            glUniformMatrix4fv(u[U_MV], 1, GL_TRUE, va_arg(ap, float*));
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform4fv(u[U_DIFF_COLOR], 1, va_arg(ap, float*));
            glUniform3fv(u[U_LIGHT_POS], 1, va_arg(ap, float*));
            glUniform1i(u[U_TWO_SIDE], va_arg(ap, int));
            break;
        case GLT_SHADER_POINT_LIGHT_ADS:
            glUniformMatrix4fv(u[U_MV], 1, GL_TRUE, va_arg(ap, float*));
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform4fv(u[U_AMBIENT], 1, va_arg(ap, float*));
            glUniform4fv(u[U_DIFFUSE], 1, va_arg(ap, float*));
            glUniform4fv(u[U_SPECULAR], 1, va_arg(ap, float*));
            glUniform3fv(u[U_LIGHT_POS], 1, va_arg(ap, float*));
            glUniform1i(u[U_TWO_SIDE], va_arg(ap, int));
            break;
        case GLT_SHADER_TEXTURE_REPLACE:
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform1i(u[U_TEXTURE], va_arg(ap, int));
            break;
        case GLT_SHADER_TEXTURE_MODULATE:
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform4fv(u[U_COLOR], 1, va_arg(ap, float*));
            glUniform1i(u[U_TEXTURE], va_arg(ap, int));
            break;
        // As the untextured light, with the texture unit as the last argument.
        case GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF:
            glUniformMatrix4fv(u[U_MV], 1, GL_TRUE, va_arg(ap, float*));
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform4fv(u[U_DIFF_COLOR], 1, va_arg(ap, float*));
            glUniform3fv(u[U_LIGHT_POS], 1, va_arg(ap, float*));
            glUniform1i(u[U_TWO_SIDE], va_arg(ap, int));
            glUniform1i(u[U_TEXTURE], va_arg(ap, int));
            break;
        case GLT_SHADER_TEXTURE_POINT_LIGHT_ADS:
            glUniformMatrix4fv(u[U_MV], 1, GL_TRUE, va_arg(ap, float*));
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform4fv(u[U_AMBIENT], 1, va_arg(ap, float*));
            glUniform4fv(u[U_DIFFUSE], 1, va_arg(ap, float*));
            glUniform4fv(u[U_SPECULAR], 1, va_arg(ap, float*));
            glUniform3fv(u[U_LIGHT_POS], 1, va_arg(ap, float*));
            glUniform1i(u[U_TWO_SIDE], va_arg(ap, int));
            glUniform1i(u[U_TEXTURE], va_arg(ap, int));
            break;
        // Takes no colour argument, unlike the other diffuse lights, as this program has a vColor
        // attribute.
        case GLT_SHADER_SHADED_POINT_LIGHT_DIFF:
            glUniformMatrix4fv(u[U_MV], 1, GL_TRUE, va_arg(ap, float*));
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            glUniform3fv(u[U_LIGHT_POS], 1, va_arg(ap, float*));
            glUniform1i(u[U_TWO_SIDE], va_arg(ap, int));
            break;
        case GLT_SHADER_SHADED_POINT_LIGHT_ADS:
            glUniformMatrix4fv(u[U_MV], 1, GL_TRUE, va_arg(ap, float*));
            glUniformMatrix4fv(u[U_MVP], 1, GL_TRUE, va_arg(ap, float*));
            // Ambient is followed directly by specular: there is no diffuse argument in this case.
            glUniform4fv(u[U_AMBIENT], 1, va_arg(ap, float*));
            glUniform4fv(u[U_SPECULAR], 1, va_arg(ap, float*));
            glUniform3fv(u[U_LIGHT_POS], 1, va_arg(ap, float*));
            glUniform1i(u[U_TWO_SIDE], va_arg(ap, int));
            break;
    }
    va_end(ap);
    // Uniforms keep their values in the program between uses, so the dash of an earlier draw would
    // otherwise carry over to this one.
    SetLineDash(shader, 0, 1, 0.0f);
    return p;
}

// Acts only on the shaders from flat to default light and returns quietly for the rest. The shader
// must be the current program, so call it after UseStockShader(), which would overwrite the
// values.
void glShaderManager::SetLineDash(int shader, int pattern, int factor, float viewportWidth) {
    if (shader < GLT_SHADER_FLAT || shader > GLT_SHADER_DEFAULT_LIGHT) return;
    if (!m_stockShaders[shader]) return;
    const int* u = stockUniformLocations(shader);
    glUniform1i(u[U_LINE_PATTERN], pattern);
    // A factor of 0 or -3 is sent as 1, so the program never gets one below 1.
    glUniform1i(u[U_LINE_FACTOR], factor < 1 ? 1 : factor);
    glUniform1f(u[U_VIEWPORT_WIDTH], viewportWidth);
}
