#ifndef MGRAL_OPENGL3_PARTICLERENDERER_H
#define MGRAL_OPENGL3_PARTICLERENDERER_H

#include <cstdint>
#include <vector>

#include "mgral/mRenderTypes.h"

struct ParticleData;

// Turns a particle system's state into GPU instances and draws them.
class ParticleRenderer {
  public:
    typedef mRender::mMatrix4x4<float> Matrix;
    virtual ~ParticleRenderer() {}
    virtual void Update(ParticleData* data) = 0;
    virtual void UpdateMVP(const Matrix& model, const Matrix& view, const Matrix& projection);
    virtual void Render() {}

  protected:
    Matrix m_model = Matrix::zero(), m_view = Matrix::zero(), m_projection = Matrix::zero();
};

// Blending (mode 0 alpha, any other additive) and the particle shader loader.
class ParticleRendererGL : public ParticleRenderer {
  public:
    enum { kShaderFileLimit = 8192 };
    ParticleRendererGL(int blendMode, int particleCount, unsigned int texture);
    void Render() override;

    unsigned int LoadShaders(const char* vertexPath, const char* fragmentPath);
    bool LoadShaderFile(const char* path, unsigned int shader);
    void GetVersionDirectiveString(char* buffer);  // room for 32 characters
    void GetDefineString(char* buffer) { buffer[0] = 0; }

    int drawnCount() const { return m_drawn; }
    unsigned int program() const { return m_program; }
    unsigned int texture() const { return m_texture; }

  protected:
    unsigned int m_texture;
    int m_blendMode;
    int m_particleCount;
    int m_drawn = 0;
    unsigned int m_vertexArray = 0;
    unsigned int m_program = 0;
};

// Every wind particle as one textured quad of two halves through its
// trailing, middle and leading points, drawn instanced in one call.
class ParticleRendererGLStreamline : public ParticleRendererGL {
  public:
    struct InstanceData {
        float trailing[3];
        float middle[3];
        float leading[3];
        std::uint8_t color[4];  // R, G, B, A
    };
    static_assert(sizeof(InstanceData) == 40, "instance records are 40 bytes");

    ParticleRendererGLStreamline(int blendMode, int particleCount, unsigned int texture);
    ~ParticleRendererGLStreamline() override;
    void Update(ParticleData* data) override;
    void UpdateMVP(const Matrix& model, const Matrix& view, const Matrix& projection) override;
    void Render() override;

    void setParticleSize(float across, float along) {
        m_size[0] = across;
        m_size[1] = along;
    }
    const std::vector<InstanceData>& instances() const { return m_instances; }

  private:
    int m_mvpLocation = -1, m_sizeLocation = -1, m_samplerLocation = -1;
    Matrix m_mvp = Matrix::identity();
    float m_size[2] = {1.0f, 10.0f};
    unsigned int m_quadBuffer = 0, m_instanceBuffer = 0, m_indexBuffer = 0;
    std::vector<InstanceData> m_instances;
    bool m_instancing = false;  // per-instance attributes are available
};

#endif
