#ifndef MGRAL_MGRAL_H
#define MGRAL_MGRAL_H

#include <vector>

#include "mgral/mgral_toolkit.h"

// The drawing facade: every drawing call of the system goes through here to
// the one selected toolkit. With none selected each call prints
// "mgral::<name>(): no toolkit selected" on stderr and returns a neutral value.
class mgral {
  public:
    // Selects the toolkit: kinds 0 and 2 select none, every other kind the
    // OpenGL 3 backend. The old toolkit is deleted first. Null when none.
    static mgral_toolkit* toolkit(int kind, void* context);
    static void uninit();  // deletes the selected toolkit

    static mgral_toolkit* _instance;  // owned; read directly by drawing code
    static int _render_toolkit;       // kind last passed to toolkit()

    static void setDimension(int dimension);
    static int setupToolkit();
    // The toolkit's GL state in another context of the same share group (a
    // second canvas), leaving the toolkit's resources and view as they are.
    static void setupSharedContext();
    static void exitToolkit(void* context);
    static void resetCameraPosition();
    static void setupProjectionViewport(int width, int height);
    static void setupModelView(float translateX, float translateY, float scaleX, float scaleY);
    static void convertCoordDev2Toolkit(int x, int y, float* tx, float* ty);
    static void convertCoordToolkit2Dev(float tx, float ty, int* x, int* y);
    static void convertCoordView2World(float* v);
    static void convertCoordWorld2View(float* v);
    static void convertCoordWorld2Model(float* v);
    static void convertCoordModel2World(float* v);
    static void setupModelView3(float* quaternion, float* scale, float* translation);
    static void getClipPlanes(float* left, float* right, float* bottom, float* top,
                              float* nearPlane, float* farPlane);
    static void getViewport(int* viewport);
    static int getFramePixels(int* width, int* height, unsigned char** pixels);
    static int cameraObjectTangentPoints(unsigned int list, tag_mpoint* points);
    static int rayIntersectObject(float* ray, unsigned int list, float* hit, float* distance);
    static float moveCameraInFrontOfObject(unsigned int list, float* quaternion, float* scale,
                                           float* translation);
    static void moveCameraCloseToObject(unsigned int list, float* quaternion, float* scale,
                                        float* translation);
    static void enableDepthTest(bool on);
    static bool depthTestEnabled();  // false without a toolkit
    static void enableStencilTest(bool on);
    // Clips what is drawn from here on to xmin..xmax, ymin..ymax of the current model space (the
    // box's floor); later changes of the model matrix (a text's or symbol's own transform) do
    // not move the walls. Off: nothing is clipped.
    static void clipToBox(bool on, float xmin = -1, float xmax = 1, float ymin = -1,
                          float ymax = 1);
    static void applyStencilTest();
    // On: the screen boxes of the texts drawn from here on are kept (those of the last
    // recording dropped); off: no more are kept.
    static void recordTextBoxes(bool on);
    // On: what is drawn from here on leaves out the kept text boxes and a pixel about them,
    // within the stencil mask applied; off: drawn everywhere again.
    static void maskTextBoxes(bool on);
    // On: the texts "drawn" from here on are not drawn, their screen boxes are kept as the
    // frame's labels (those of the last measuring dropped); off: texts are drawn again.
    static void measureLabels(bool on);
    // On: what is drawn from here on leaves out the measured labels and a pixel about them,
    // within the stencil mask applied; off: drawn everywhere again.
    static void maskLabels(bool on);
    // The boxes last measured: x0, y0, x1, y1 a box, window pixels, y up.
    static std::vector<float> measuredLabels();
    static void foregroundColor3f(float r, float g, float b);
    static void foregroundColor4f(float r, float g, float b, float a);
    static void backgroundColor(float r, float g, float b, float a);
    static void updateBackgroundColor();
    static float getPointSize();
    static void setPointSize(float size);
    static float getLineWidth();
    static void setLineWidth(float width);
    static void setLineStyle(int factor, unsigned short pattern);
    static bool getLighting();
    static void setLighting(bool on);
    static unsigned int generateTexture(void* rgba, int* width, int* height);
    static void deleteTextures(int count, const unsigned int* ids);
    static void drawTexture(unsigned int id, float** xy, float** uv, int nx, int ny);
    static void drawTexture(unsigned int id, float x0, float y0, float x1, float y1);
    static int getMaxTextureSize();
    static void preDraw();
    static void postDraw();
    // Whether the frames that begin from now on are drawn multisampled (where the context
    // can); off for the quick frames of a moving view.
    static void setMultisampling(bool on);
    // Whether the frames that begin from now on belong to a moving view: long lines are
    // replayed simplified to a pixel instead of half a pixel, and volumes are drawn with half
    // the samples at half the resolution, stretched; still frames and exports are full.
    static void setViewMoving(bool moving);
    static void setDC(const void* dc);
    static const void* getDC();
    static void setRenderingContext(const void* rc);
    static const void* getRenderingContext();
    static void drawString(const char* text, float x, float y, float dx, float dy, float angle,
                           float scale, float viewScale);
    static void drawString(const wchar_t* text, float x, float y, float dx, float dy, float angle,
                           float scale, float viewScale);
    static void drawStationAsDot(float x, float y, float dx, float dy, float size, float scale);
    static void drawWind(float speed, float direction, float x, float y, float size, float scale);
    static void drawWind(int code, float direction, float x, float y, float size, float scale);
    static void drawWeatherSymbol(int code, float x, float y, float dx, float dy, float size,
                                  float scale, int index);
    static void drawGeometricShape(int shape, float x, float y, float angle, float size,
                                   float scale);
    static void drawGeometricObject(int kind, tag_mpoint* points, int count);
    static void drawGeometricObject(int kind, tag_mpoint* points, int count, unsigned int* indices,
                                    int indexCount);
    static void drawGeometricObject(int kind, int layout, mVertexData* vertices, int count,
                                    unsigned int* indices, int indexCount);
    static void drawString3(const char* text, float x, float y, float z, float dx, float dy,
                            float dz, float rotX, float rotY, float rotZ, float scale,
                            float viewScale);
    static void drawString3(const wchar_t* text, float x, float y, float z, float dx, float dy,
                            float dz, float rotX, float rotY, float rotZ, float scale,
                            float viewScale);
    static void drawString3(const char* text, float x, float y, float z, float dx, float dy,
                            float dz, float rotX, float rotY, float rotZ, float* values,
                            float scale, float viewScale);
    static void drawString3ti(const char* text, float x, float y, float z, float dx, float dy,
                              float dz, float rotX, float rotY, float rotZ, float scale,
                              float viewScale);
    static void drawString3ti(const wchar_t* text, float x, float y, float z, float dx, float dy,
                              float dz, float rotX, float rotY, float rotZ, float scale,
                              float viewScale);
    static void drawStationAsDot3(float x, float y, float z, float dx, float dy, float dz,
                                  float latRot, float lonRot, float angle, float size, float scale);
    static void drawWind3(float speed, float direction, float x, float y, float z, float latRot,
                          float lonRot, float extra, float size, float scale);
    static void drawWind3(int code, float direction, float x, float y, float z, float latRot,
                          float lonRot, float extra, float size, float scale);
    static void drawWeatherSymbol3(int code, float x, float y, float z, float dx, float dy,
                                   float dz, float latRot, float lonRot, float angle, float size,
                                   float scale, int index);
    static void drawTexture3(unsigned int id, float** xy, float** uv, int nx, int ny);
    static void drawGeometricShape3(int shape, float x, float y, float z, float latRot,
                                    float lonRot, float angle, float size, float scale);
    static void setFont(int slot);
    static int getFont();
    static void executeBatchList(unsigned int list);
    static void deleteBatchLists(unsigned int first, int count);
    static unsigned int newBatchList();
    static void endBatchList();
    // Symbols (winds, weather symbols, shapes) drawn while the current list records go into
    // it, gathered into few draws, instead of being drawn at once; for that list only.
    static void keepSymbolsInBatchList();
    static void newTesselation();
    static void endTesselation();
    static void addTesselationPolygon(tag_mpoint* points, int count);
    static unsigned int createTerrainTile(const std::vector<tag_mpoint>& points,
                                          unsigned int columns, unsigned int rows);
    static void deleteTerrainTile(unsigned int tile);
    static void renderTextureOverTerrain(const std::vector<mGeoSector>& terrainSectors,
                                         const std::vector<unsigned int>& tiles,
                                         const std::vector<mGeoSector>& imageSectors,
                                         std::vector<unsigned int> textures);
    static void volumeRendering(enumDVRType type, RegularGrid* grid, float* tfBounds, bool lighting,
                                bool preintegration, float* clut, int bits, int components);
    static void isosurfaceRendering(enumDVRType type, RegularGrid* grid, float* tfBounds,
                                    float isoValue, float* colour, bool lighting, float* clut,
                                    int bits, int components);
    static void flowRendering(unsigned int list, int style, bool lighting, bool singleColor,
                              float* colour, float size);
    static void particleSystemUpdate(float time, float step);
    static void particleSystemRender(PARTICLE_SYSTEM_TYPE type, unsigned long id);
    static void particleSystemAdd(PARTICLE_SYSTEM_TYPE type, unsigned long id, const void* data);
    static void particleSystemRemove(PARTICLE_SYSTEM_TYPE type, unsigned long id);
    // Brackets many small marks that the toolkit may draw in few calls.
    static void beginPrimitiveBatch();
    static void endPrimitiveBatch();
    // Brackets texts (a run of labels) that the toolkit may draw at the end in one draw per
    // atlas and colour, in any view; where texts of two colours meet, either may come first.
    static void beginTextBatch();
    static void endTextBatch();

  private:
    mgral() = delete;
};

// Its one static instance (in the application) releases the toolkit at exit,
// after the layer list and the undo list have gone.
class mgral_uninit_caller {
  public:
    ~mgral_uninit_caller() { mgral::uninit(); }
};

#endif
