/*
 * Draws a recorded flow-line list with a stock shader chosen from the style, the lighting flag and
 * whether one colour replaces the colours in the list. The shader and both uniform colours are
 * saved first and restored after the draw, while line width and point size are set back to 1
 * rather than to their earlier values.
 */
#include "mgral/opengl3/FlowRenderer.h"

#include <GL/glew.h>

#include <cstring>

#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/glUniformBuffer.h"
#include "mgral/opengl3/mgral_opengl3.h"

FlowRendererGLShader::FlowRendererGLShader(mgral_opengl3* backend) : m_backend(backend) {}

int FlowRendererGLShader::Render(unsigned int list, int style, bool lighting, bool singleColor,
                                 const float* colour, float size) {
    glShaderManager* shaders = m_backend->shaderManager();
    glUniformBuffer& u = m_backend->uniforms();
    const int previous = shaders->currentStockShader();
    // Lines and points stay unlit even when lighting is requested.
    const bool lit = (style == 0 || style == 3) && lighting;
    // A null colour falls back to the shaded shaders.
    const bool single = singleColor && colour;
    // The colours are the backend's: later drawing (an isosurface's light) reads them.
    float color[4], diffuse[4];
    std::memcpy(color, u.color, sizeof color);
    std::memcpy(diffuse, u.diffuseColor, sizeof diffuse);
    if (lit) {
        // The lit shader takes its single colour from diffuseColor, the flat one from color.
        if (single)
            for (int i = 0; i < 4; ++i) u.diffuseColor[i] = colour[i];
        shaders->setCurrentStockShader(single ? GLT_SHADER_POINT_LIGHT_ADS
                                              : GLT_SHADER_SHADED_POINT_LIGHT_ADS);
    } else {
        if (single)
            for (int i = 0; i < 4; ++i) u.color[i] = colour[i];
        shaders->setCurrentStockShader(single ? GLT_SHADER_FLAT : GLT_SHADER_SHADED);
    }
    if (style == 1) {
        m_backend->setLineWidth(size);
        m_backend->batchListBuilder()->glCallList(list);
        m_backend->setLineWidth(1.0f);
    } else if (style == 2) {
        // GL rejects point sizes of zero or less, so these become 1.
        glPointSize(size > 0.0f ? size : 1.0f);
        m_backend->batchListBuilder()->glCallList(list);
        glPointSize(1.0f);
    } else {
        m_backend->batchListBuilder()->glCallList(list);
    }
    shaders->setCurrentStockShader(previous);
    std::memcpy(u.color, color, sizeof color);
    std::memcpy(u.diffuseColor, diffuse, sizeof diffuse);
    return 0;
}
