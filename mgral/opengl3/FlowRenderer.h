#ifndef MGRAL_OPENGL3_FLOWRENDERER_H
#define MGRAL_OPENGL3_FLOWRENDERER_H

class glBatchListBuilder;
class glShaderManager;
struct glUniformBuffer;
class mgral_opengl3;

// Replays a flow-line layer's batch list in its drawing style: 0 tubes,
// 1 line strips, 2 points, 3 arrows.
class FlowRenderer {
  public:
    virtual ~FlowRenderer() {}
    virtual int Render(unsigned int list, int style, bool lighting, bool singleColor,
                       const float* colour, float size) = 0;
};

// Picks the stock shader for the style, sets colour and width or point size,
// replays the list and puts the shader, the colours and the width back. Holds no GL objects.
class FlowRendererGLShader : public FlowRenderer {
  public:
    explicit FlowRendererGLShader(mgral_opengl3* backend);
    int Render(unsigned int list, int style, bool lighting, bool singleColor, const float* colour,
               float size) override;

  private:
    mgral_opengl3* m_backend;  // borrowed: builder, shader manager, uniforms, line width
};

#endif
