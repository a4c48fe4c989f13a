/*
 * Lets a test run drawing code with no graphics context and then ask what that code did. The test
 * calls install(), sets any answers it wants given, such as maxTextureSize or rayHits, and runs
 * the code under test. It then searches `calls` through count(), named(), last() and
 * recordedInto(), or reads the state fields directly. Search results point into `calls`, so use
 * them before more drawing is done or the log is cleared.
 */
#ifndef TESTS_SUPPORT_MGRAL_RECORDING_H
#define TESTS_SUPPORT_MGRAL_RECORDING_H

#include <map>
#include <string>
#include <vector>

#include "mgral/mgral_toolkit.h"
#include "mgral/mgral_view.h"
#include "mgral/tagWINDSTREAM_PARTICLE.h"

// One call made on the recording toolkit.
struct mgral_recorded_call {
    // Overloads mostly share one name, so the number of args or the presence of points may be
    // needed to tell them apart.
    std::string name;                // operation name, e.g. "drawGeometricObject"
    // Array arguments are laid out one value after another, so a quaternion takes four places.
    std::vector<double> args;        // numeric arguments in order (bools as 0/1)
    std::string text;                // text argument; wide texts as UTF-8
    std::vector<tag_mpoint> points;  // point arrays (positions of mVertexData)
    // Filled by the drawGeometricObject forms that take indices, and empty for other calls.
    std::vector<unsigned int> indices;
    unsigned int list = 0;     // batch list being recorded, 0 when none
    // Gives only the number of points and indices, not their values, so two different calls can
    // give the same line.
    std::string line() const;  // "name(arg, arg, ...)" for messages
};

// A toolkit without GL: logs every call with its arguments and keeps the
// state that callers read back (colour, widths, lists, view set-up), so the
// graphics, map and layer code can be tested without a context. Calls are
// logged under their own names, except the code forms of drawWind and
// drawWind3, logged as "drawWindCode" and "drawWind3Code". Batch-list ids
// are handed out lowest free first, as the OpenGL 3 backend does.
class mgral_recording : public mgral_toolkit {
  public:
    // Makes a toolkit that isn't yet in use by the facade; install() is what connects one.
    mgral_recording();
    ~mgral_recording() override;

    // Makes a new recording toolkit the facade's toolkit (deleting the old one).
    static mgral_recording* install();

    // Oldest first. It grows until clear(), and growth can move the entries in memory.
    std::vector<mgral_recorded_call> calls;
    // Lower it before the code under test runs to see how that code deals with a small limit.
    int maxTextureSize = 8192;  // answer of getMaxTextureSize

    // Empties the log only. Colours, live lists, id counters and particle sets stay, so a test can
    // set things up, clear, and then look at just the calls that follow.
    void clear() { calls.clear(); }
    // Returns 0 for a name that was not logged, so a misspelt name looks like a call that was not
    // made.
    int count(const std::string& name) const;
    std::vector<const mgral_recorded_call*> named(const std::string& name) const;
    const mgral_recorded_call* last(const std::string& name) const;  // null when never called
    // Gives the calls made between newBatchList and endBatchList, without those two themselves.
    std::vector<const mgral_recorded_call*> recordedInto(unsigned int list) const;
    bool isLiveList(unsigned int list) const;
    // Reads the state without logging; 0 after endBatchList shows that no list was left open.
    unsigned int recordingList() const { return m_recording; }

    // State as the calls left it.
    float color[4];
    // Changed by backgroundColor alone; updateBackgroundColor just leaves an entry in the log.
    float background[4];
    // Both line style values are 0 until the first setLineStyle.
    int lineStyleFactor;
    unsigned short lineStylePattern;
    // stencilApplied is true only if applyStencilTest came after the latest enableStencilTest.
    bool depthTest, stencilTest, stencilApplied;
    // View set-up and conversions, computed as the OpenGL 3 backend does.
    mgral_view view;
    // Set by the test alone; setupProjectionViewport changes the size but not this origin.
    int viewportX = 0, viewportY = 0;  // origin reported by getViewport
    // When set, the answer of cameraObjectTangentPoints instead of the view's (at most 4 used).
    std::vector<tag_mpoint> tangentPointsAnswer;
    // Copies of the wind particle sets added, by id; removed ones are erased.
    std::map<unsigned long, tagWINDSTREAM_PARTICLE_SET> particleSets;
    // Answer of rayIntersectObject / moveCameraInFrontOfObject for tests that need one.
    int rayHits;
    // Copied to the caller as four floats, and only while rayHits is above 0.
    float rayHit[4];
    // Handed out together with rayHit, if the caller asks for a distance.
    float rayDistance;

    std::string name() const override;
    // Also passes the new dimension on to `view`, so conversions made afterwards follow it.
    void setDimension(int dimension) override;
    int setupToolkit() override;
    void exitToolkit(void* context) override;
    void resetCameraPosition() override;
    // Gives the view its size. Until then setDimension and setupToolkit leave the projection
    // alone.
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
    // Returns 1 without touching `pixels`, so callers must not take that answer to mean an image
    // was supplied.
    int getFramePixels(int* width, int* height, unsigned char** pixels) override;
    // `points` must have room for four entries when a prepared answer is used.
    int cameraObjectTangentPoints(unsigned int list, tag_mpoint* points) override;
    int rayIntersectObject(float* ray, unsigned int list, float* hit, float* distance) override;
    float moveCameraInFrontOfObject(unsigned int list, float* quaternion, float* scale,
                                    float* translation) override;
    void moveCameraCloseToObject(unsigned int list, float* quaternion, float* scale,
                                 float* translation) override;
    void enableDepthTest(bool on) override;
    // Not logged, unlike getters such as getLineWidth, so asking for this state leaves no trace in
    // `calls`.
    bool depthTestEnabled() const override { return depthTest; }
    void enableStencilTest(bool on) override;
    void applyStencilTest() override;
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
    // Reads the sizes through the pointers but doesn't change them.
    unsigned int generateTexture(void* rgba, int* width, int* height) override;
    void deleteTextures(int count, const unsigned int* ids) override;
    void drawTexture(unsigned int id, float** xy, float** uv, int nx, int ny) override;
    void drawTexture(unsigned int id, float x0, float y0, float x1, float y1) override;
    int getMaxTextureSize() override;
    void preDraw() override;
    void postDraw() override;
    void setDC(const void* dc) override;
    const void* getDC() override;
    void setRenderingContext(const void* rc) override;
    const void* getRenderingContext() override;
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
    // `layout` is only logged; the positions are read from the vertices in the same way whatever
    // its value.
    void drawGeometricObject(int kind, int layout, mVertexData* vertices, int count,
                             unsigned int* indices, int indexCount) override;
    void drawString3(const char* text, float x, float y, float z, float dx, float dy, float dz,
                     float rotX, float rotY, float rotZ, float scale, float viewScale) override;
    void drawString3(const wchar_t* text, float x, float y, float z, float dx, float dy, float dz,
                     float rotX, float rotY, float rotZ, float scale, float viewScale) override;
    // `values` doesn't appear in the log, so a test can't check it here.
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
    int getFont() override;
    // Look at what a list holds with recordedInto(), as running it doesn't log its content again.
    void executeBatchList(unsigned int list) override;
    void deleteBatchLists(unsigned int first, int count) override;
    // Opens the list for recording, so calls are stamped with its id until endBatchList.
    unsigned int newBatchList() override;
    void endBatchList() override;
    void newTesselation() override;
    void endTesselation() override;
    void addTesselationPolygon(tag_mpoint* points, int count) override;
    unsigned int createTerrainTile(const std::vector<tag_mpoint>& points, unsigned int columns,
                                   unsigned int rows) override;
    void deleteTerrainTile(unsigned int tile) override;
    // The tile and texture ids are logged, each group after its count; neither sector list is.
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

  private:
    // All entries are made here. The reference it returns is good only until the next call to it.
    mgral_recorded_call& log(const char* name);
    unsigned int m_recording;              // list being recorded, 0 when none
    // Presence of the key is what counts; the value is true for each id stored.
    std::map<unsigned int, bool> m_lists;  // live batch list ids
    // Texture ids given out and not yet deleted.
    std::vector<unsigned int> m_textures;
    // The texture and tile counters only go up, so a deleted id doesn't come back.
    unsigned int m_nextTexture;
    unsigned int m_nextTile;
    // Both start at 1 and hold the last value set, with no limits applied.
    float m_pointSize, m_lineWidth;
    bool m_lighting;
    bool m_tessellating;
};

#endif
