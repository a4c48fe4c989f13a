#ifndef MGRAL_OPENGL3_DVRTEXTURE3DGLSHADER_H
#define MGRAL_OPENGL3_DVRTEXTURE3DGLSHADER_H

#include <cstddef>
#include <map>
#include <string>

#include "mgral/DVRTexture3d.h"
#include "mgral/DVRTexture3dSphere.h"

class glBatchListBuilder;
class glShaderManager;
struct glUniformBuffer;

// What the slicing renderers have done so far (test hooks: caching is seen
// in these counts).
struct DVRCounters {
    unsigned effectDefinitions = 0;
    unsigned brickFills = 0;
    unsigned textureUploads = 0;
    unsigned sliceRecordings = 0;
    unsigned colorMapUploads = 0;
};

// Texture slicing through the effect "DVR" on top of a slicing core (box or
// spherical shell): colour map and pre-integration textures, opacity
// correction, brick formats, GL state and effect parameters per brick.
template <class Core>
class DVRShaderSlicer : public Core {
  public:
    typedef typename Core::vec3 vec3;
    typedef typename Core::vec4 vec4;
    typedef typename Core::mat4 mat4;

    // Slices are cut again when the view direction in volume coordinates
    // turns by more than this.
    static constexpr float kRecutDegrees = 3.0f;
    // The colour map is corrected again when the sampling rate moves by more than this share.
    static constexpr float kRateTolerance = 0.01f;

    // effectName null: the subclass defines its effect itself.
    template <class... CoreArgs>
    DVRShaderSlicer(glBatchListBuilder* builder, const char* effectName, CoreArgs... coreArgs)
        : Core(coreArgs...) {
        init(builder, effectName);
    }
    ~DVRShaderSlicer() override;

    int GraphicsInit() override;
    int loadEffect();
    int initTextures();
    void EnableLighting(bool on) override;
    void EnablePreintegration(bool on) override;
    int SetRegion(const RegularGrid* grid, float* tfBounds) override;
    bool SetCLUT(float* clut, bool fixOpacity) override;
    void SetPreIntegrationTable(const float* clut, bool fixOpacity) override;
    void CalculateSampling(mat4 modelView) override;
    int Render() override;
    void renderBrick(TextureBrick* brick, const mat4& modelView,
                     const mat4& inverseModelView) override;
    void drawViewAlignedSlices(TextureBrick* brick, const mat4& modelView,
                               const mat4& inverseModelView) override;
    int maxTextureSize(const RegularGrid* grid, int bits, int components) override;
    int getTexImageParams(int bits, int components, bool missing, bool height,
                          unsigned& internalFormat, unsigned& format, unsigned& type,
                          unsigned long& texelComponents);
    TextureBrick* CreateTextureBrick(const RegularGrid* grid) override;
    void setShaderVariables();

    // Quick frames (a moving view): half the slices (or ray steps) the view would get, the
    // colour map's opacities corrected for that rate as for any other.
    void setQuickSampling(bool quick) { m_quick = quick; }
    bool quickSampling() const { return m_quick; }

    const DVRCounters& counters() const { return m_counters; }
    bool effectDefined() const;
    // The shader manager's key of the effect in use: name and define list.
    const char* effectKey() const { return m_effectKey.c_str(); }

    glBatchListBuilder* m_builder;
    glShaderManager* m_shaderManager;
    unsigned m_internalFormat, m_format, m_type;
    unsigned long m_texelComponents;
    int m_missingIndex, m_heightIndex;
    int m_volumeUnit, m_colormapUnit, m_coordmapUnit;
    unsigned m_textures[3];
    float* m_tableBuffer;

  protected:
    void init(glBatchListBuilder* builder, const char* effectName);
    double voxelsPerUnit() const;
    void releaseEffect();
    std::string m_effectName, m_effectKey;
    // The "sphereGrid" value and the "texMatrix" of a brick.
    virtual int sphereGrid() const { return this->m_globe ? 1 : 0; }
    void setTexMatrix(TextureBrick* brick);
    // Whether a brick with slices must record them again for this view.
    virtual bool slicesOutdated(TextureBrick* brick, const mat4& modelView);
    glUniformBuffer& uniforms() const;
    // Corrects and uploads the stored colour table for the current rate.
    void uploadTable();

    // The view the slices were last cut for.
    struct SliceCut {
        bool valid = false;
        bool preintegration = false, quick = false;
        unsigned generation = 0;
        vec4 viewDir{0, 0, 0, 0}, farVertex{0, 0, 0, 0};
        int numSlices = 0;
        float sliceSpacing = 0, samplingRate = 0;
    };
    SliceCut m_cut;
    std::map<const TextureBrick*, unsigned> m_brickCut;  // generation of each brick's slices
    bool m_tableLoaded;
    bool m_fixOpacity;
    bool m_quick = false;
    float m_tableRate;  // sampling rate the loaded table was corrected for
    unsigned m_bricksMade;
    DVRCounters m_counters;
};

// Axis-aligned bricks in the box (or spherified on the globe): kind 0.
class DVRTexture3dGLShader : public DVRShaderSlicer<DVRTexture3d> {
  public:
    DVRTexture3dGLShader(int bits, int components, bool globe, glBatchListBuilder* builder);
    // Sets the globe flag; bricks are built again for the new geometry.
    void setGlobe(bool globe);

  protected:
    // For subclasses with an effect of their own (defined by them).
    DVRTexture3dGLShader(int bits, int components, bool globe, glBatchListBuilder* builder,
                         std::nullptr_t);

    bool slicesOutdated(TextureBrick* brick, const mat4& modelView) override;
};

// Spherical-shell bricks on the globe: kind 1.
class DVRTexture3dSphereGLShader : public DVRShaderSlicer<DVRTexture3dSphere> {
  public:
    DVRTexture3dSphereGLShader(int bits, int components, glBatchListBuilder* builder);

  protected:
    DVRTexture3dSphereGLShader(int bits, int components, glBatchListBuilder* builder,
                               std::nullptr_t);
    int sphereGrid() const override { return 1; }
};

#endif
