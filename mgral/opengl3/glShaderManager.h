#ifndef MGRAL_OPENGL3_GLSHADERMANAGER_H
#define MGRAL_OPENGL3_GLSHADERMANAGER_H

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include "mgral/mRenderTypes.h"
#include "mgral/opengl3/glUniformLocations.h"

// Stock programs, indexed by their number.
enum GLSL_STOCK_SHADER {
    GLT_SHADER_IDENTITY = 0,
    GLT_SHADER_FLAT,
    GLT_SHADER_SHADED,
    GLT_SHADER_DEFAULT_LIGHT,  // point-light diffuse
    GLT_SHADER_POINT_LIGHT_ADS,
    GLT_SHADER_TEXTURE_REPLACE,
    GLT_SHADER_TEXTURE_MODULATE,
    GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF,
    GLT_SHADER_TEXTURE_POINT_LIGHT_ADS,
    GLT_SHADER_SHADED_POINT_LIGHT_DIFF,
    GLT_SHADER_SHADED_POINT_LIGHT_ADS,
    GLT_SHADER_LAST  // 11: an effect is in use
};

// Attribute location of the distance along a line (model units) that the
// line shaders turn into dashes.
enum { GLT_ATTRIBUTE_LINE_DISTANCE = 4 };

// Reads a shader file: plain text when it holds "main(", otherwise a 4-byte
// little-endian length and that many enciphered bytes. Files over `limit`
// bytes are refused; `owner` names the loader in the messages.
bool ReadShaderFileText(const char* path, size_t limit, const char* owner, std::string* text);

// Owns every GLSL program of the backend; needs a current GL context.
class glShaderManager {
  public:
    glShaderManager();  // builds the stock programs
    ~glShaderManager();

    void InitStockShaders();
    // Program from two texts; then an int count and (int location, const char* name) pairs.
    unsigned int LoadShaderPairSrcWithAttributes(const char* vertexText, const char* fragmentText,
                                                 ...);
    // The same with a name for the failure messages.
    unsigned int LoadShaderPairNamed(const char* programName, const char* vertexText,
                                     const char* fragmentText, int count, va_list pairs);
    void LoadShaderSrc(const char* text, unsigned int shader);
    void GetVersionDirectiveString(char* buffer);  // room for 32 characters
    static void VersionDirective(int major, int minor, char* buffer);
    // Makes a stock program current and sets its uniforms; 0 above 10.
    unsigned int UseStockShader(int shader, ...);
    // Four clip-space planes (a, b, c, d each) that the stock programs clip to, or null for
    // none. Effects draw unclipped.
    void SetClipPlanes(const float* planes);
    bool clipping() const { return m_clipOn; }
    const float* clipPlanes() const {
        return m_clipOn ? m_clipPlanes : nullptr;
    }                                       // clip space, 4 planes
    static void SetClipDistances(bool on);  // the four clip distances of the GL state
    // Dash uniforms of a stock line program (1 to 3) in use; pattern 0 is solid.
    void SetLineDash(int shader, int pattern, int factor, float viewportWidth);

    // Effects: named programs from shader files of the resource directory,
    // plain or enciphered, with a ';'-separated define list. The variable
    // arguments are an int count (at most 4) and (int location, const char*
    // attribute name) pairs.
    bool DefineEffect(const char* name, const char* defines, ...);  // "<name>modern.vsh/.fsh"
    // The effect of the files "<name>modern.vsh/.fsh" with these defines, kept
    // under key (name and define list) and counted: each definition of a
    // known key adds a user, each UndefineEffect(key) takes one away, and the
    // last one frees the program.
    bool DefineSharedEffect(const char* key, const char* name, const char* defines, ...);
    bool DefineTessellationEffect(const char* name, const char* defines,
                                  ...);  // .vsh .tcsh .tesh .fsh
    unsigned int LoadShaderPairFileWithAttributes(const char* vertexPath, const char* fragmentPath,
                                                  ...);
    unsigned int LoadTessellationShaderFileWithAttributes(const char* vertexPath,
                                                          const char* controlPath,
                                                          const char* evaluationPath,
                                                          const char* fragmentPath, ...);
    bool LoadShaderFile(const char* path, unsigned int shader);  // false: unreadable or too long
    bool UndefineEffect(const char* name);
    unsigned int UseEffect(const char* name);    // program, 0 when undefined
    unsigned int UnuseEffect(const char* name);  // program, 0 when undefined
    // Uniforms of the effect in use; nothing happens for an undefined effect.
    void SetEffectData(const char* effect, const char* uniform,
                       const mRender::mMatrix4x4<float>& m);
    void SetEffectData(const char* effect, const char* uniform,
                       const mRender::mMatrix3x3<float>& m);
    void SetEffectData(const char* effect, const char* uniform, int count,
                       const mRender::mVector4<float>* v);
    void SetEffectData(const char* effect, const char* uniform, const mRender::mVector4<float>& v);
    void SetEffectData(const char* effect, const char* uniform, const mRender::mVector3<float>& v);
    void SetEffectData(const char* effect, const char* uniform, const mRender::mVector2<float>& v);
    void SetEffectData(const char* effect, const char* uniform, float v);
    void SetEffectData(const char* effect, const char* uniform, int v);  // also samplers
    void GetDefineString(char* buffer);                                  // writes an empty string
    unsigned int effect(const char* name) const;  // program, 0 when undefined

    enum { kShaderTextSize = 16384 };         // characters of a shader file and of its source
    static char shaderText[kShaderTextSize];  // the composed source of the last file

    unsigned int stockShader(int shader) const;    // program name, 0 when failed
    const int* stockUniformLocations(int shader);  // location row of a stock program (0 to 10)
    int currentStockShader() const { return m_current; }
    void setCurrentStockShader(int shader) { m_current = shader; }

    unsigned int m_stockShaders[GLT_SHADER_LAST];
    // Uniform locations of each stock program, taken when it is first used
    // after being linked; m_stockUniformsOf names the program they belong to.
    enum { kStockUniformCount = 14 };
    int m_stockUniforms[GLT_SHADER_LAST][kStockUniformCount];
    unsigned int m_stockUniformsOf[GLT_SHADER_LAST];
    glUniformLocations m_effectUniforms;  // of the effect programs
    int m_current;
    int m_saved;  // remembered while an effect is in use
    std::map<std::string, unsigned int> m_effects;
    std::map<std::string, int> m_effectUsers;  // users of the shared effects
    std::vector<unsigned int> m_effectsInUse;  // nested UseEffect calls, innermost last
    char m_defines[64];  // ';'-separated names put before the next shader file

  private:
    void applyClipPlanes(const int* locations);
    bool m_clipOn = false;
    float m_clipPlanes[16] = {};
    bool defineFromFiles(const char* key, const char* name, const char* defines,
                         const void* attributes);
};

#endif
