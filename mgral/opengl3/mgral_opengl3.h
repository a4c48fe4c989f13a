#ifndef MGRAL_OPENGL3_MGRAL_OPENGL3_H
#define MGRAL_OPENGL3_MGRAL_OPENGL3_H

#include <map>
#include <string>
#include <vector>

#include "mgral/mgral_toolkit.h"
#include "mgral/mgral_view.h"
#include "mgral/opengl3/glUniformBuffer.h"

class glBatchListBuilder;
class glMultisampleTarget;
class glReducedTarget;
class ParticleSystemManagerGL;
class FlowRenderer;
class TerrainRendererGL;
class VolumeRendererCache;
class IsosurfaceMeshCache;
class glShaderManager;
class FTOGLTextureFont;

// The OpenGL 3.2 core-profile toolkit. Every matrix is computed on the
// processor and reaches the shaders through the uniform block; batch lists
// stand in for display lists. Needs the canvas's context current throughout.
class mgral_opengl3 : public mgral_toolkit {
  public:
    explicit mgral_opengl3(void* context);  // context is not read
    ~mgral_opengl3() override;

    int failed() const { return m_failed; }  // 1: no usable OpenGL 3

    std::string name() const override;
    void setDimension(int dimension) override;
    int setupToolkit() override;
    void setupSharedContext() override;
    void exitToolkit(void* context) override;
    void resetCameraPosition() override;
    void setupProjectionViewport(int width, int height) override;
    void setupModelView(float translateX, float translateY, float scaleX, float scaleY) override;
    void convertCoordDev2Toolkit(int x, int y, float* tx, float* ty) override;
    void convertCoordToolkit2Dev(float tx, float ty, int* x, int* y) override;
    void convertCoordView2World(float* v) override;
    void convertCoordWorld2View(float* v) override;
    void convertCoordWorld2Model(float* v) override;
    void convertCoordModel2World(float* v) override;
    void setupModelView3(float* quaternion, float* scale, float* translation) override;
    void getClipPlanes(float* left, float* right, float* bottom, float* top, float* nearPlane,
                       float* farPlane) override;
    void getViewport(int* viewport) override;
    int getFramePixels(int* width, int* height, unsigned char** pixels) override;
    float moveCameraInFrontOfObject(unsigned int list, float* quaternion, float* scale,
                                    float* translation) override;
    void moveCameraCloseToObject(unsigned int list, float* quaternion, float* scale,
                                 float* translation) override;
    void enableDepthTest(bool on) override;
    bool depthTestEnabled() const override;
    void clipToBox(bool on, float xmin, float xmax, float ymin, float ymax) override;
    void enableStencilTest(bool on) override;
    void applyStencilTest() override;
    void recordTextBoxes(bool on) override;
    void maskTextBoxes(bool on) override;
    void measureLabels(bool on) override;
    void maskLabels(bool on) override;
    std::vector<float> measuredLabels() const override { return m_labelBoxes; }
    void foregroundColor3f(float r, float g, float b) override;
    void foregroundColor4f(float r, float g, float b, float a) override;
    void backgroundColor(float r, float g, float b, float a) override;
    void updateBackgroundColor() override;
    float getPointSize() override;
    void setPointSize(float size) override;
    float getLineWidth() override;
    void setLineWidth(float width) override;
    void setLineStyle(int factor, unsigned short pattern) override;
    bool getLighting() override;
    void setLighting(bool on) override;
    unsigned int generateTexture(void* rgba, int* width, int* height) override;
    void deleteTextures(int count, const unsigned int* ids) override;
    void drawTexture(unsigned int id, float** xy, float** uv, int nx, int ny) override;
    void drawTexture(unsigned int id, float x0, float y0, float x1, float y1) override;
    int getMaxTextureSize() override;
    void drawString(const char* text, float x, float y, float dx, float dy, float angle,
                    float scale, float viewScale) override;
    void drawString(const wchar_t* text, float x, float y, float dx, float dy, float angle,
                    float scale, float viewScale) override;
    void drawStationAsDot(float x, float y, float dx, float dy, float size, float scale) override;
    void drawWind(float speed, float direction, float x, float y, float size, float scale) override;
    void drawWind(int code, float direction, float x, float y, float size, float scale) override;
    void drawWeatherSymbol(int code, float x, float y, float dx, float dy, float size, float scale,
                           int index) override;
    void drawGeometricShape(int shape, float x, float y, float angle, float size,
                            float scale) override;
    void drawGeometricObject(int kind, tag_mpoint* points, int count) override;
    void drawGeometricObject(int kind, tag_mpoint* points, int count, unsigned int* indices,
                             int indexCount) override;
    void drawGeometricObject(int kind, int layout, mVertexData* vertices, int count,
                             unsigned int* indices, int indexCount) override;
    void drawString3(const char* text, float x, float y, float z, float dx, float dy, float dz,
                     float rotX, float rotY, float rotZ, float scale, float viewScale) override;
    void drawString3(const wchar_t* text, float x, float y, float z, float dx, float dy, float dz,
                     float rotX, float rotY, float rotZ, float scale, float viewScale) override;
    void drawString3(const char* text, float x, float y, float z, float dx, float dy, float dz,
                     float rotX, float rotY, float rotZ, float* values, float scale,
                     float viewScale) override;
    void drawString3ti(const char* text, float x, float y, float z, float dx, float dy, float dz,
                       float rotX, float rotY, float rotZ, float scale, float viewScale) override;
    void drawString3ti(const wchar_t* text, float x, float y, float z, float dx, float dy, float dz,
                       float rotX, float rotY, float rotZ, float scale, float viewScale) override;
    void drawStationAsDot3(float x, float y, float z, float dx, float dy, float dz, float latRot,
                           float lonRot, float angle, float size, float scale) override;
    void drawWind3(float speed, float direction, float x, float y, float z, float latRot,
                   float lonRot, float extra, float size, float scale) override;
    void drawWind3(int code, float direction, float x, float y, float z, float latRot, float lonRot,
                   float extra, float size, float scale) override;
    void drawWeatherSymbol3(int code, float x, float y, float z, float dx, float dy, float dz,
                            float latRot, float lonRot, float angle, float size, float scale,
                            int index) override;
    void drawTexture3(unsigned int id, float** xy, float** uv, int nx, int ny) override;
    void drawGeometricShape3(int shape, float x, float y, float z, float latRot, float lonRot,
                             float angle, float size, float scale) override;
    void setFont(int slot) override;
    void executeBatchList(unsigned int list) override;
    void deleteBatchLists(unsigned int first, int count) override;
    unsigned int newBatchList() override;
    void endBatchList() override;
    void keepSymbolsInBatchList() override;
    void newTesselation() override;
    void endTesselation() override;
    void addTesselationPolygon(tag_mpoint* points, int count) override;
    unsigned int createTerrainTile(const std::vector<tag_mpoint>& points, unsigned int columns,
                                   unsigned int rows) override;
    void deleteTerrainTile(unsigned int tile) override;
    void renderTextureOverTerrain(const std::vector<mGeoSector>& terrainSectors,
                                  const std::vector<unsigned int>& tiles,
                                  const std::vector<mGeoSector>& imageSectors,
                                  std::vector<unsigned int> textures) override;
    void volumeRendering(enumDVRType type, RegularGrid* grid, float* tfBounds, bool lighting,
                         bool preintegration, float* clut, int bits, int components) override;
    void isosurfaceRendering(enumDVRType type, RegularGrid* grid, float* tfBounds, float isoValue,
                             float* colour, bool lighting, float* clut, int bits,
                             int components) override;
    void flowRendering(unsigned int list, int style, bool lighting, bool singleColor, float* colour,
                       float size) override;
    void particleSystemUpdate(float time, float step) override;
    void particleSystemRender(PARTICLE_SYSTEM_TYPE type, unsigned long id) override;
    void particleSystemAdd(PARTICLE_SYSTEM_TYPE type, unsigned long id, const void* data) override;
    void particleSystemRemove(PARTICLE_SYSTEM_TYPE type, unsigned long id) override;
    // Flat view only, and not while a batch list is recorded.
    void beginPrimitiveBatch() override;
    void endPrimitiveBatch() override;
    // Any view; inside a primitive batch its texts join that one.
    void beginTextBatch() override;
    void endTextBatch() override;
    int cameraObjectTangentPoints(unsigned int list, tag_mpoint* points) override;
    int rayIntersectObject(float* ray, unsigned int list, float* hit, float* distance) override;
    // A frame between these two is drawn into the multisampled framebuffer
    // and then resolved into the one bound before (see glMultisampleTarget).
    void preDraw() override;
    void postDraw() override;
    void setMultisampling(bool on) override;
    void setViewMoving(bool moving) override;
    bool viewMoving() const { return m_viewMoving; }

    // Read by tests and by the text, symbol and texture code.
    glBatchListBuilder* batchListBuilder() const { return m_builder; }
    glShaderManager* shaderManager() const { return m_shaders; }
    glUniformBuffer& uniforms() { return m_uniforms; }
    // The renderers of the volume and isosurface entries (null before the first call).
    VolumeRendererCache* volumeRenderers() const { return m_volumeRenderers; }
    VolumeRendererCache* isosurfaceRenderers() const { return m_isosurfaceRenderers; }
    IsosurfaceMeshCache* isosurfaceMeshes() const { return m_isosurfaceMeshes; }
    // Where volumes go while the view moves (null before the first moving volume).
    glReducedTarget* reducedTarget() const { return m_reduced; }
    glBasicCamera& camera() { return m_view.camera; }
    mRender::mRenderMatrixStack& matrixStack() { return m_view.stack; }
    const mRender::mMatrix4x4<float>& globeRotation() const { return m_view.globeRotation; }
    float modelScale() const { return m_view.modelScale; }
    mgral_view& view() { return m_view; }
    bool recording() const { return m_recording; }
    static unsigned long drawCallCount();
    static unsigned long drawnVertexCount();  // vertices or indices those calls sent
    glMultisampleTarget& multisampling() {
        return *m_multisample;
    }                                        // GL draw calls of batch lists since start
    FTOGLTextureFont* font(int slot) const;  // null for an empty slot
    // Puts a font (owned from now on) into a slot; returns the one it held,
    // which the caller then owns.
    FTOGLTextureFont* swapFont(int slot, FTOGLTextureFont* font);

    // The text step at the transformation already set; the floats are not read.
    void render_text(const char* text, float x, float y);
    void render_text(const wchar_t* text, float x, float y);
    // Stock shader to its textured variant: 1 images, 2 texts, else plain.
    void enableTextureInShader(int mode);

    // Symbol lists by code; mgral_resource::noList for a code outside its table.
    unsigned int getWindList(int code) const;
    unsigned int getWeatherSymbolList(int code, int index) const;
    unsigned int getGeometricShapeList(int code) const;
    mgral_resource* symbolResource() const { return m_resource; }
    ParticleSystemManagerGL* particleSystems() const { return m_particles; }
    TerrainRendererGL* terrainRenderer() const { return m_terrain; }

  protected:
    void applyDimensionState();
    void updateMatrices();  // model-view and model-view-projection from camera and stack
    void updateOccluder();  // the globe behind which replays leave lines and fills out
    void drawPoints(int kind, tag_mpoint* points, int count, unsigned int* indices, int indexCount);
    void createFonts();  // font slots, with the text code
    // Replays a symbol list under a flat placement (replacing the model
    // matrix) or a 3D one (multiplying it); nothing when the stack is full.
    void drawSymbolFlat(unsigned int list, const mRender::mMatrix4x4<float>& placement);
    void drawSymbol3(unsigned int list, float x, float y, float z, float scale, float lonRot,
                     float latRot, float phi, bool counterClockwiseInBox);
    static void placeSymbol3(mRender::mRenderMatrixStack* stack, float x, float y, float z,
                             float scale, float lonRot, float latRot, float phi);
    bool recordSymbol(unsigned int list, const mRender::mMatrix4x4<float>& model);
    void releaseFonts();
    void releaseTextures();  // every texture of generateTexture, with its list
    template <class Record>
    void drawTextureList(unsigned int id, Record record);
    template <class C>
    void textStep(const C* text);
    // Keeps the screen box of a text just drawn by font f from the pen's start m.
    template <class C>
    void keepTextBox(FTOGLTextureFont* f, const C* text, const mRender::mMatrix4x4<float>& m,
                     std::vector<float>& boxes);
    // Writes the boxes into stencil bit 2 and leaves the stencil test drawing outside them,
    // within the applied mask.
    void stencilBoxes(const std::vector<float>& boxes);
    void clearBoxes();  // stencil bit 2 cleared
    void restoreStencilTest();
    template <class C>
    void drawFlatText(const C* text, float x, float y, float dx, float dy, float angle,
                      float scale);
    template <class C>
    void drawSceneText(const C* text, float x, float y, float z, float dx, float dy, float dz,
                       float rotX, float rotY, float rotZ, float scale, float viewScale,
                       bool facing);

    int m_failed;
    float m_textScale;
    // Viewport, clip box, field of view, camera distance, camera, matrix
    // stack (top: the model matrix), globe rotation and model scale.
    mgral_view m_view;
    FTOGLTextureFont* m_fonts[8];
    glBatchListBuilder* m_builder;
    glShaderManager* m_shaders;
    ParticleSystemManagerGL* m_particles;        // wind particle systems
    FlowRenderer* m_flowRenderer;                // made at the first flow replay
    TerrainRendererGL* m_terrain;                // elevation tiles with their GL objects
    VolumeRendererCache* m_volumeRenderers;      // made at the first volume
    VolumeRendererCache* m_isosurfaceRenderers;  // made at the first isosurface on the globe
    IsosurfaceMeshCache* m_isosurfaceMeshes;     // made at the first isosurface in the box
    glUniformBuffer m_uniforms;
    glMultisampleTarget* m_multisample;
    glReducedTarget* m_reduced;  // made at the first volume of a moving view
    bool m_viewMoving;
    bool m_forwardCompatible;  // the context refuses lines wider than 1
    bool m_lighting;
    bool m_recording;
    bool m_keepSymbols;               // the list being recorded takes the symbols drawn
    bool m_stencilApplied;            // a stencil mask limits the drawing
    bool m_recordingTextBoxes;        // texts drawn keep their boxes
    bool m_textBoxesMasked;           // the boxes are out of the stencil
    std::vector<float> m_textBoxes;   // x0, y0, x1, y1 a box, window pixels (y up)
    bool m_measuringLabels;           // texts are measured into m_labelBoxes, not drawn
    bool m_labelsMasked;              // what is drawn leaves the labels out
    bool m_labelsWritten;             // the labels are in stencil bit 2
    std::vector<float> m_labelBoxes;  // as m_textBoxes
    std::map<unsigned int, unsigned int> m_textureGridLists;  // texture id -> batch list id
    int m_tessellationMethod;
};

#endif
