#ifndef MGRAL_OPENGL3_GLSHADERMANAGER_H
#define MGRAL_OPENGL3_GLSHADERMANAGER_H

#include <cstdarg>
#include <map>
#include <string>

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
    // Dash uniforms of a stock line program (1 to 3) in use; pattern 0 is solid.
    void SetLineDash(int shader, int pattern, int factor, float viewportWidth);

    unsigned int stockShader(int shader) const;  // program name, 0 when failed
    int currentStockShader() const { return m_current; }
    void setCurrentStockShader(int shader) { m_current = shader; }

    unsigned int m_stockShaders[GLT_SHADER_LAST];
    int m_current;
    int m_saved;  // remembered while an effect is in use
    std::map<std::string, unsigned int> m_effects;
    char m_defines[64];  // ';'-separated names put before the next shader file
};

#endif
