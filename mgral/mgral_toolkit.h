/*
 * Defines the contract that a drawing backend fulfils, from set-up and coordinate conversion to
 * symbols, text, batch lists, terrain, volumes and particles. Pure virtual operations have to be
 * supplied by each concrete toolkit; the others have a default that does nothing or returns an
 * empty result, so a backend overrides just those it supports. The base itself keeps only the
 * symbol resource, the font slot and the dimension. Drawing calls take no context argument, so
 * they depend on state set earlier, such as colour, line width and font.
 */
#ifndef MGRAL_MGRAL_TOOLKIT_H
#define MGRAL_MGRAL_TOOLKIT_H

#include <string>
#include <vector>

#include "mgral/PARTICLE_SYSTEM_TYPE.h"
#include "mgral/enumDVRType.h"
#include "mgral/mVertexData.h"
#include "util/tag_mpoint.h"

// Forward declarations are enough here, since these types appear only as pointers, references or
// vector elements in declarations. Source files that use their members need the full headers.
class RegularGrid;
class mgral_resource;
struct mGeoSector;

// The drawing interface. The facade mgral forwards every call to the one
// selected toolkit; the order of the virtual operations is part of the design.
class mgral_toolkit {
  public:
    mgral_toolkit();
    // Defined in the source file, where mgral_resource is a complete type; deleting it from here,
    // with only the forward declaration, would not run its virtual destructor properly.
    virtual ~mgral_toolkit();  // deletes the symbol resource

    virtual std::string name() const = 0;
    // An override that does not call this version has to set m_dimension itself, or getDimension()
    // keeps reporting the old value.
    virtual void setDimension(int dimension);  // keeps only 0, 1 or 2
    virtual int setupToolkit() = 0;
    // Optional, unlike setupToolkit(): a backend without a shared context inherits the empty body.
    virtual void setupSharedContext() {}
    virtual void exitToolkit(void* context) = 0;
    virtual void resetCameraPosition() = 0;
    virtual void setupProjectionViewport(int width, int height) = 0;  // pixels
    virtual void setupModelView(float translateX, float translateY, float scaleX, float scaleY) = 0;
    // Device positions are whole pixels and toolkit positions are floats, so going to the toolkit
    // and back passes through a conversion to int.
    virtual void convertCoordDev2Toolkit(int x, int y, float* tx, float* ty) = 0;
    virtual void convertCoordToolkit2Dev(float tx, float ty, int* x, int* y) = 0;
    // The input is overwritten, so a caller that still needs the old vector has to copy it first.
    // The next three conversions have the same form.
    virtual void convertCoordView2World(float* v) = 0;  // four floats in place
    virtual void convertCoordWorld2View(float* v) = 0;
    virtual void convertCoordWorld2Model(float* v) = 0;
    virtual void convertCoordModel2World(float* v) = 0;
    virtual void setupModelView3(float* quaternion, float* scale, float* translation) = 0;
    virtual void getClipPlanes(float* left, float* right, float* bottom, float* top,
                               float* nearPlane, float* farPlane) = 0;
    virtual void getViewport(int* viewport) = 0;  // x, y, width, height
    virtual int getFramePixels(int* width, int* height,
                               unsigned char** pixels) = 0;                        // 0 on success
    // The default returns 0 and writes no points, so the array may be read only after checking the
    // result.
    virtual int cameraObjectTangentPoints(unsigned int list, tag_mpoint* points);  // room for 4
    // As above, hit and distance stay unset when the default returns 0.
    virtual int rayIntersectObject(float* ray, unsigned int list, float* hit, float* distance);
    virtual float moveCameraInFrontOfObject(unsigned int list, float* quaternion, float* scale,
                                            float* translation) = 0;
    virtual void moveCameraCloseToObject(unsigned int list, float* quaternion, float* scale,
                                         float* translation) = 0;
    virtual void enableDepthTest(bool on) = 0;
    virtual bool depthTestEnabled() const = 0;
    virtual void enableStencilTest(bool on) = 0;
    // The default ignores the box, so with a backend that does not override this, drawing is not
    // clipped by it.
    virtual void clipToBox(bool, float, float, float, float) {}
    virtual void applyStencilTest() = 0;
    virtual void recordTextBoxes(bool) {}
    virtual void maskTextBoxes(bool) {}
    virtual void measureLabels(bool) {}
    virtual void maskLabels(bool) {}
    // Returns a vector by value, so the caller holds its own copy; the default is an empty one,
    // which callers have to accept.
    virtual std::vector<float> measuredLabels() const { return {}; }
    virtual void foregroundColor3f(float r, float g, float b) = 0;
    virtual void foregroundColor4f(float r, float g, float b, float a) = 0;
    virtual void backgroundColor(float r, float g, float b, float a) = 0;
    virtual void updateBackgroundColor() = 0;
    virtual float getPointSize() = 0;
    virtual void setPointSize(float size) = 0;
    virtual float getLineWidth() = 0;
    virtual void setLineWidth(float width) = 0;
    // The 16 bits of pattern and the repeat factor describe dashes; the pair (0, 0) is a special
    // case and not an all-blank line.
    virtual void setLineStyle(int factor, unsigned short pattern) = 0;  // (0, 0): solid
    virtual bool getLighting() = 0;
    virtual void setLighting(bool on) = 0;
    virtual unsigned int generateTexture(void* rgba, int* width, int* height) = 0;
    virtual void deleteTextures(int count, const unsigned int* ids) = 0;
    // Takes arrays of row pointers for positions and texture coordinates, with nx and ny giving
    // the grid size. The overload below takes just two corners.
    virtual void drawTexture(unsigned int id, float** xy, float** uv, int nx, int ny) = 0;
    virtual void drawTexture(unsigned int id, float x0, float y0, float x1, float y1) = 0;
    virtual int getMaxTextureSize() = 0;
    // From here to getRenderingContext() the defaults are no-ops. A subclass function whose
    // parameters differ slightly hides these instead of overriding them, and calls through the
    // base then silently do nothing; marking it override makes the compiler report that.
    virtual void preDraw();
    virtual void postDraw();
    virtual void setMultisampling(bool on);
    virtual void setViewMoving(bool moving);
    virtual void setDC(const void* dc);
    virtual const void* getDC();
    virtual void setRenderingContext(const void* rc);
    virtual const void* getRenderingContext();
    virtual void drawString(const char* text, float x, float y, float dx, float dy, float angle,
                            float scale, float viewScale) = 0;
    // The text type selects the overload, so narrow and wide strings each need their own
    // implementation.
    virtual void drawString(const wchar_t* text, float x, float y, float dx, float dy, float angle,
                            float scale, float viewScale) = 0;
    virtual void drawStationAsDot(float x, float y, float dx, float dy, float size,
                                  float scale) = 0;
    // The type of the first argument decides between a speed and a code: 12.0f calls this one, 12
    // the one below. A double such as 12.0 is ambiguous and does not compile.
    virtual void drawWind(float speed, float direction, float x, float y, float size,
                          float scale) = 0;
    virtual void drawWind(int code, float direction, float x, float y, float size, float scale) = 0;
    virtual void drawWeatherSymbol(int code, float x, float y, float dx, float dy, float size,
                                   float scale, int index) = 0;
    virtual void drawGeometricShape(int shape, float x, float y, float angle, float size,
                                    float scale) = 0;
    virtual void drawGeometricObject(int kind, tag_mpoint* points, int count) = 0;
    // The index form lets points be reused by several primitives: two triangles sharing an edge
    // need 4 points and 6 indices instead of 6 points.
    virtual void drawGeometricObject(int kind, tag_mpoint* points, int count, unsigned int* indices,
                                     int indexCount) = 0;
    // Carries full vertices in place of bare points, with layout passed alongside kind.
    virtual void drawGeometricObject(int kind, int layout, mVertexData* vertices, int count,
                                     unsigned int* indices, int indexCount) = 0;
    virtual void drawString3(const char* text, float x, float y, float z, float dx, float dy,
                             float dz, float rotX, float rotY, float rotZ, float scale,
                             float viewScale) = 0;
    virtual void drawString3(const wchar_t* text, float x, float y, float z, float dx, float dy,
                             float dz, float rotX, float rotY, float rotZ, float scale,
                             float viewScale) = 0;
    // Told apart from the first overload by the extra values pointer ahead of scale, which makes
    // 13 arguments instead of 12.
    virtual void drawString3(const char* text, float x, float y, float z, float dx, float dy,
                             float dz, float rotX, float rotY, float rotZ, float* values,
                             float scale, float viewScale) = 0;
    virtual void drawString3ti(const char* text, float x, float y, float z, float dx, float dy,
                               float dz, float rotX, float rotY, float rotZ, float scale,
                               float viewScale) = 0;
    virtual void drawString3ti(const wchar_t* text, float x, float y, float z, float dx, float dy,
                               float dz, float rotX, float rotY, float rotZ, float scale,
                               float viewScale) = 0;
    virtual void drawStationAsDot3(float x, float y, float z, float dx, float dy, float dz,
                                   float latRot, float lonRot, float angle, float size,
                                   float scale) = 0;
    virtual void drawWind3(float speed, float direction, float x, float y, float z, float latRot,
                           float lonRot, float extra, float size, float scale) = 0;
    // The same int or float choice as in drawWind() applies here.
    virtual void drawWind3(int code, float direction, float x, float y, float z, float latRot,
                           float lonRot, float extra, float size, float scale) = 0;
    virtual void drawWeatherSymbol3(int code, float x, float y, float z, float dx, float dy,
                                    float dz, float latRot, float lonRot, float angle, float size,
                                    float scale, int index) = 0;
    virtual void drawTexture3(unsigned int id, float** xy, float** uv, int nx, int ny) = 0;
    virtual void drawGeometricShape3(int shape, float x, float y, float z, float latRot,
                                     float lonRot, float angle, float size, float scale) = 0;
    virtual void setFont(int slot);
    virtual int getFont();
    virtual void executeBatchList(unsigned int list) = 0;
    // Takes a first id and a count, so it can free a family in one call only if its ids are
    // consecutive; mgral_resource::init_resource() builds the families one after another for that.
    virtual void deleteBatchLists(unsigned int first, int count) = 0;
    // The 0 result has to be checked before recording. mgral_resource::store() turns a 0 id into
    // noList.
    virtual unsigned int newBatchList() = 0;  // 0 on failure
    virtual void endBatchList() = 0;
    virtual void keepSymbolsInBatchList();
    virtual void newTesselation() = 0;
    virtual void endTesselation() = 0;
    // Belongs between newTesselation() and endTesselation().
    virtual void addTesselationPolygon(tag_mpoint* points, int count) = 0;
    virtual unsigned int createTerrainTile(const std::vector<tag_mpoint>& points,
                                           unsigned int columns, unsigned int rows) = 0;
    virtual void deleteTerrainTile(unsigned int tile) = 0;
    // The textures vector is passed by value, so an implementation may change its copy without
    // touching the caller's; the other three are read-only references.
    virtual void renderTextureOverTerrain(const std::vector<mGeoSector>& terrainSectors,
                                          const std::vector<unsigned int>& tiles,
                                          const std::vector<mGeoSector>& imageSectors,
                                          std::vector<unsigned int> textures) = 0;
    // grid is a raw pointer to a type that is only declared here, so this interface says nothing
    // about who frees it.
    virtual void volumeRendering(enumDVRType type, RegularGrid* grid, float* tfBounds,
                                 bool lighting, bool preintegration, float* clut, int bits,
                                 int components) = 0;
    virtual void isosurfaceRendering(enumDVRType type, RegularGrid* grid, float* tfBounds,
                                     float isoValue, float* colour, bool lighting, float* clut,
                                     int bits, int components) = 0;
    virtual void flowRendering(unsigned int list, int style, bool lighting, bool singleColor,
                               float* colour, float size) = 0;
    virtual void particleSystemUpdate(float time, float step) = 0;
    // The type and id together name a system, and the same pair is used to add, render and remove
    // it.
    virtual void particleSystemRender(PARTICLE_SYSTEM_TYPE type, unsigned long id) = 0;
    virtual void particleSystemAdd(PARTICLE_SYSTEM_TYPE type, unsigned long id,
                                   const void* data) = 0;
    virtual void particleSystemRemove(PARTICLE_SYSTEM_TYPE type, unsigned long id) = 0;

    // Many small marks follow (station plots): a toolkit may collect them
    // and draw them in few calls at the end. Nothing by default.
    virtual void beginPrimitiveBatch();
    // Has to follow each beginPrimitiveBatch(), since a toolkit that collects marks may draw
    // nothing before this call.
    virtual void endPrimitiveBatch();
    // Texts follow (a run of labels) that a toolkit may draw in few calls at the end.
    virtual void beginTextBatch();
    // Does the same for texts: labels may stay undrawn until it is called.
    virtual void endTextBatch();

    // Not virtual: it reads the stored value, which starts as GRAPHICS_3D_SPHERE.
    int getDimension() const { return m_dimension; }  // GRAPHICS_DIMENSION

  protected:
    // Null after construction; a concrete toolkit creates its own kind of resource and stores it
    // here. It must not delete the object without resetting the pointer, because the base
    // destructor deletes it again.
    mgral_resource* m_resource;  // symbol resource, owned
    int m_font;                  // current font slot
    int m_dimension;             // GRAPHICS_DIMENSION

  private:
    // A copy would share m_resource, and both destructors would delete it.
    mgral_toolkit(const mgral_toolkit&) = delete;
    // Assignment would also lose the resource the target already owned.
    mgral_toolkit& operator=(const mgral_toolkit&) = delete;
};

#endif
