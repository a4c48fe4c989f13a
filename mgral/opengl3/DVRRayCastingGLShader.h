#ifndef MGRAL_OPENGL3_DVRRAYCASTINGGLSHADER_H
#define MGRAL_OPENGL3_DVRRAYCASTINGGLSHADER_H

#include "mgral/opengl3/DVRTexture3dGLShader.h"

// Ray casting of the bricks of a slicing renderer in two passes per brick:
// the exits (texture coordinate and depth of the nearest back face) into an
// off-screen buffer, then the entries (front faces, and a cap where the near
// plane cuts a box brick) through the effect "DVRRayCast" (volume) or
// "Isosurface", which march from entry to exit.
template <class Base>
class DVRRayCaster : public Base {
  public:
    typedef typename Base::mat4 mat4;

    // Texture image units of the context; a seam for tests (null: ask GL).
    static int (*textureUnitQuery)();

    template <class... BaseArgs>
    DVRRayCaster(bool isosurface, bool lighting, BaseArgs... baseArgs)
        : Base(baseArgs..., nullptr) {
        init(isosurface, lighting);
    }
    ~DVRRayCaster() override;

    int GraphicsInit() override;
    int initFramebuffer();  // the exit buffer at the viewport's size; 0 or -1
    int Render() override;  // -1 when the context has too few texture units
    void renderBrick(TextureBrick* brick, const mat4& modelView,
                     const mat4& inverseModelView) override;
    int raycastingPass(TextureBrick* brick, const mat4& modelView, const mat4& inverseModelView);
    // The first pass's drawing of the brick's back faces, without its buffer and depth set-up.
    void renderBackface(TextureBrick* brick);
    void setShaderVariables();
    void SetIsoValueColor(float value, const float* rgba);
    void Resize(int width, int height);

    bool isosurface() const { return m_isosurface; }
    bool usable() const { return m_usable; }
    int bufferWidth() const { return m_bufferSize[0]; }
    int bufferHeight() const { return m_bufferSize[1]; }
    unsigned colorFormat() const { return m_colorFormat; }
    unsigned depthFormat() const { return m_depthFormat; }

  protected:
    void init(bool isosurface, bool lighting);
    // The brick's faces for either pass.
    virtual void drawFaces(TextureBrick* brick) = 0;
    // Extra entry geometry where the near plane cuts the brick (box only).
    virtual void drawNearCap(TextureBrick*, const mat4&, const mat4&) {}
    // Winding of the brick's faces seen from outside.
    virtual unsigned outsideWinding() const = 0;
    float nearDistance() const;  // of the projection in the uniform block

    bool m_isosurface, m_usable, m_initialised;
    int m_viewport[4];
    int m_bufferSize[2];
    unsigned m_fbo, m_colorTexture, m_depthTexture;
    int m_returnFramebuffer;
    float m_isoValue, m_isoColor[4];
    unsigned m_colorFormat, m_colorType, m_depthFormat, m_depthType;
    unsigned m_nearPlaneList;
};

// Kind 2: box bricks (spherified on the globe); also the isosurface renderer.
class DVRRayCastingGLShader : public DVRRayCaster<DVRTexture3dGLShader> {
  public:
    DVRRayCastingGLShader(int bits, int components, bool globe, glBatchListBuilder* builder,
                          bool isosurface, bool lighting);
    void drawFrontPlane(const BBox& volumeBox, const BBox& textureBox, const mat4& modelView,
                        const mat4& inverseModelView);
    void drawVolumeFaces(const BBox& volumeBox, const BBox& textureBox,
                         int faces);  // draws nothing

  protected:
    void drawFaces(TextureBrick* brick) override;
    void drawNearCap(TextureBrick* brick, const mat4& modelView,
                     const mat4& inverseModelView) override;
    unsigned outsideWinding() const override;
};

// Kind 3: spherical-shell bricks.
class DVRRayCastingSphereGLShader : public DVRRayCaster<DVRTexture3dSphereGLShader> {
  public:
    DVRRayCastingSphereGLShader(int bits, int components, glBatchListBuilder* builder,
                                bool isosurface, bool lighting);

  protected:
    void drawFaces(TextureBrick* brick) override;
    unsigned outsideWinding() const override;
};

#endif
