/*
 * Holds at most one OpenGL 3 backend behind a static pointer and passes drawing, view and resource
 * calls on to it. toolkit() has to succeed before the forwarding calls do anything; uninit(), or
 * another toolkit(), ends the backend's life. A forwarding call tests the pointer, then hands its
 * arguments over unchanged and returns the backend's result as it is. With no backend, the call is
 * dropped, not queued, and output arguments are left unwritten. Nothing here locks the pointer, so
 * selecting or releasing a toolkit must not overlap with calls from another thread.
 */
#include "mgral/mgral.h"

#include <cstdio>

#include "mgral/opengl3/mgral_opengl3.h"

// Starts null, so calls made before the first successful toolkit() take the no-toolkit branch
// instead of reaching an undefined pointer.
mgral_toolkit* mgral::_instance = nullptr;
// Only toolkit() writes this; uninit() leaves it alone, so a nonzero kind does not prove that a
// backend exists. Test _instance for that.
int mgral::_render_toolkit = 0;

namespace {

// Changes no state and does not limit repeats, so a drawing loop without a toolkit prints one line
// per call. The name is a literal typed in each method, so renaming a method means changing its
// string too.
void noToolkit(const char* name) {
    std::fprintf(stderr, "mgral::%s(): no toolkit selected\n", name);
}

}  // namespace

// The returned pointer stays owned by this class: callers must not delete it, and must not keep it
// past the next toolkit() or uninit(). Asking again for the same kind still destroys the old
// backend and builds a new one, so nothing held in the old object carries over.
mgral_toolkit* mgral::toolkit(int kind, void* context) {
    // Runs before any check, so a request that ends in null has still removed the previous
    // backend; there is no falling back to it.
    uninit();
    // Stored before the outcome is known: after a failed start with kind 1 this reads 1 while
    // _instance is null.
    _render_toolkit = kind;
    // Setting bit 1 folds 0 onto 2: 0|2 and 2|2 are both 2, while 1|2 is 3 and 4|2 is 6, so those
    // go on to the backend.
    if ((kind | 2) == 2) return nullptr;  // kinds 0 and 2 select no toolkit
    mgral_opengl3* backend = new mgral_opengl3(context);
    // The constructor reports trouble through failed(), not through a null pointer, so the object
    // has to be asked before it is published.
    if (backend->failed()) {
        // _instance has not been set yet, so it stays null from uninit() and no forwarding call
        // can reach the failed object.
        delete backend;
        return nullptr;
    }
    // From here on the forwarding methods reach the backend; its constructor ran while _instance
    // was still null.
    _instance = backend;
    return _instance;
}

// May be called repeatedly, or with no toolkit ever selected, since deleting a null pointer does
// nothing. The object was created as mgral_opengl3 and is deleted through a mgral_toolkit pointer,
// which requires a virtual destructor in the base.
void mgral::uninit() {
    delete _instance;
    // Without this reset the next uninit(), for instance the one at program exit, would delete the
    // same object twice, and the null tests would let calls through to freed memory.
    _instance = nullptr;
}

// The guard used here recurs in most methods below: report, return, and leave the request
// forgotten. A dimension set before toolkit() therefore has to be set again afterwards.
void mgral::setDimension(int dimension) {
    if (!_instance) {
        noToolkit("setDimension");
        return;
    }
    _instance->setDimension(dimension);
}

// The 0 comes from this layer when there is no backend; otherwise the number is the backend's own.
int mgral::setupToolkit() {
    if (!_instance) {
        noToolkit("setupToolkit");
        return 0;
    }
    return _instance->setupToolkit();
}

void mgral::setupSharedContext() {
    if (!_instance) {
        noToolkit("setupSharedContext");
        return;
    }
    _instance->setupSharedContext();
}

// Does not delete the backend or clear _instance, so later calls are still forwarded to the same
// object. Releasing it takes uninit().
void mgral::exitToolkit(void* context) {
    if (!_instance) {
        noToolkit("exitToolkit");
        return;
    }
    _instance->exitToolkit(context);
}

void mgral::resetCameraPosition() {
    if (!_instance) {
        noToolkit("resetCameraPosition");
        return;
    }
    _instance->resetCameraPosition();
}

void mgral::setupProjectionViewport(int width, int height) {
    if (!_instance) {
        noToolkit("setupProjectionViewport");
        return;
    }
    _instance->setupProjectionViewport(width, height);
}

void mgral::setupModelView(float translateX, float translateY, float scaleX, float scaleY) {
    if (!_instance) {
        noToolkit("setupModelView");
        return;
    }
    _instance->setupModelView(translateX, translateY, scaleX, scaleY);
}

// tx and ty stay as they were when no toolkit is selected, and the void return does not tell, so
// callers that may run that early should initialise both.
void mgral::convertCoordDev2Toolkit(int x, int y, float* tx, float* ty) {
    if (!_instance) {
        noToolkit("convertCoordDev2Toolkit");
        return;
    }
    _instance->convertCoordDev2Toolkit(x, y, tx, ty);
}

// As in the opposite conversion, x and y are not written without a toolkit.
void mgral::convertCoordToolkit2Dev(float tx, float ty, int* x, int* y) {
    if (!_instance) {
        noToolkit("convertCoordToolkit2Dev");
        return;
    }
    _instance->convertCoordToolkit2Dev(tx, ty, x, y);
}

// Without a toolkit v keeps the values passed in, so a caller would go on with view coordinates as
// if they had been converted. The three conversions below behave alike.
void mgral::convertCoordView2World(float* v) {
    if (!_instance) {
        noToolkit("convertCoordView2World");
        return;
    }
    _instance->convertCoordView2World(v);
}

void mgral::convertCoordWorld2View(float* v) {
    if (!_instance) {
        noToolkit("convertCoordWorld2View");
        return;
    }
    _instance->convertCoordWorld2View(v);
}

void mgral::convertCoordWorld2Model(float* v) {
    if (!_instance) {
        noToolkit("convertCoordWorld2Model");
        return;
    }
    _instance->convertCoordWorld2Model(v);
}

void mgral::convertCoordModel2World(float* v) {
    if (!_instance) {
        noToolkit("convertCoordModel2World");
        return;
    }
    _instance->convertCoordModel2World(v);
}

void mgral::setupModelView3(float* quaternion, float* scale, float* translation) {
    if (!_instance) {
        noToolkit("setupModelView3");
        return;
    }
    _instance->setupModelView3(quaternion, scale, translation);
}

// None of the six outputs is written without a toolkit; a caller computing right - left from
// uninitialised variables would get garbage.
void mgral::getClipPlanes(float* left, float* right, float* bottom, float* top, float* nearPlane,
                          float* farPlane) {
    if (!_instance) {
        noToolkit("getClipPlanes");
        return;
    }
    _instance->getClipPlanes(left, right, bottom, top, nearPlane, farPlane);
}

// The array is passed on without a length, so its size cannot be checked here; without a toolkit
// it keeps its old content.
void mgral::getViewport(int* viewport) {
    if (!_instance) {
        noToolkit("getViewport");
        return;
    }
    _instance->getViewport(viewport);
}

// The no-toolkit result is 1 here, not 0 as in the other int methods. In that case width, height
// and pixels are untouched, so look at the result before reading or freeing the buffer.
int mgral::getFramePixels(int* width, int* height, unsigned char** pixels) {
    if (!_instance) {
        noToolkit("getFramePixels");
        return 1;
    }
    return _instance->getFramePixels(width, height, pixels);
}

// With no toolkit the result is 0 and points is not filled in.
int mgral::cameraObjectTangentPoints(unsigned int list, tag_mpoint* points) {
    if (!_instance) {
        noToolkit("cameraObjectTangentPoints");
        return 0;
    }
    return _instance->cameraObjectTangentPoints(list, points);
}

// A 0 from the no-toolkit branch leaves hit and distance unwritten, so they must not be read after
// it.
int mgral::rayIntersectObject(float* ray, unsigned int list, float* hit, float* distance) {
    if (!_instance) {
        noToolkit("rayIntersectObject");
        return 0;
    }
    return _instance->rayIntersectObject(ray, list, hit, distance);
}

// The 0.0f without a toolkit comes with quaternion, scale and translation unchanged, so the
// caller's camera stays where it was.
float mgral::moveCameraInFrontOfObject(unsigned int list, float* quaternion, float* scale,
                                       float* translation) {
    if (!_instance) {
        noToolkit("moveCameraInFrontOfObject");
        return 0.0f;
    }
    return _instance->moveCameraInFrontOfObject(list, quaternion, scale, translation);
}

void mgral::moveCameraCloseToObject(unsigned int list, float* quaternion, float* scale,
                                    float* translation) {
    if (!_instance) {
        noToolkit("moveCameraCloseToObject");
        return;
    }
    _instance->moveCameraCloseToObject(list, quaternion, scale, translation);
}

void mgral::enableDepthTest(bool on) {
    if (!_instance) {
        noToolkit("enableDepthTest");
        return;
    }
    _instance->enableDepthTest(on);
}

// Silent, unlike the other queries that report a missing toolkit: the && stops at a null _instance
// and yields false, so this can be asked at any time without filling stderr.
bool mgral::depthTestEnabled() { return _instance && _instance->depthTestEnabled(); }

// The limits are forwarded even when on is false; clipToBox(false) hands over -1, 1, -1, 1 from
// the defaults in the declaration.
void mgral::clipToBox(bool on, float xmin, float xmax, float ymin, float ymax) {
    if (!_instance) {
        noToolkit("clipToBox");
        return;
    }
    _instance->clipToBox(on, xmin, xmax, ymin, ymax);
}

void mgral::enableStencilTest(bool on) {
    if (!_instance) {
        noToolkit("enableStencilTest");
        return;
    }
    _instance->enableStencilTest(on);
}

void mgral::applyStencilTest() {
    if (!_instance) {
        noToolkit("applyStencilTest");
        return;
    }
    _instance->applyStencilTest();
}

void mgral::recordTextBoxes(bool on) {
    if (!_instance) {
        noToolkit("recordTextBoxes");
        return;
    }
    _instance->recordTextBoxes(on);
}

// Works on boxes kept earlier, so the texts have to be drawn under recordTextBoxes(true) before
// the mask is turned on.
void mgral::maskTextBoxes(bool on) {
    if (!_instance) {
        noToolkit("maskTextBoxes");
        return;
    }
    _instance->maskTextBoxes(on);
}

// Texts drawn while this is on leave only their boxes, so a caller that wants them visible has to
// draw them again after turning it off.
void mgral::measureLabels(bool on) {
    if (!_instance) {
        noToolkit("measureLabels");
        return;
    }
    _instance->measureLabels(on);
}

// Needs a finished measuring pass first: measureLabels(true), the texts, measureLabels(false),
// then this.
void mgral::maskLabels(bool on) {
    if (!_instance) {
        noToolkit("maskLabels");
        return;
    }
    _instance->maskLabels(on);
}

// Prints nothing without a toolkit and gives an empty list, the same as when no label was
// measured. The vector is returned by value, so the caller's list does not change when labels are
// measured again.
std::vector<float> mgral::measuredLabels() {
    return _instance ? _instance->measuredLabels() : std::vector<float>();
}

// Passes three components only; this layer supplies no alpha, so what happens to it is the
// backend's decision. Use foregroundColor4f to state it.
void mgral::foregroundColor3f(float r, float g, float b) {
    if (!_instance) {
        noToolkit("foregroundColor3f");
        return;
    }
    _instance->foregroundColor3f(r, g, b);
}

void mgral::foregroundColor4f(float r, float g, float b, float a) {
    if (!_instance) {
        noToolkit("foregroundColor4f");
        return;
    }
    _instance->foregroundColor4f(r, g, b, a);
}

void mgral::backgroundColor(float r, float g, float b, float a) {
    if (!_instance) {
        noToolkit("backgroundColor");
        return;
    }
    _instance->backgroundColor(r, g, b, a);
}

void mgral::updateBackgroundColor() {
    if (!_instance) {
        noToolkit("updateBackgroundColor");
        return;
    }
    _instance->updateBackgroundColor();
}

// The fallback is a fixed 1.0f, not a remembered value: with no toolkit, setPointSize(5) followed
// by getPointSize() gives 1. Code that saves and restores the size still gets a usable number.
float mgral::getPointSize() {
    if (!_instance) {
        noToolkit("getPointSize");
        return 1.0f;
    }
    return _instance->getPointSize();
}

void mgral::setPointSize(float size) {
    if (!_instance) {
        noToolkit("setPointSize");
        return;
    }
    _instance->setPointSize(size);
}

// Same fallback as getPointSize(): 1.0f whatever width was asked for before a toolkit existed.
float mgral::getLineWidth() {
    if (!_instance) {
        noToolkit("getLineWidth");
        return 1.0f;
    }
    return _instance->getLineWidth();
}

void mgral::setLineWidth(float width) {
    if (!_instance) {
        noToolkit("setLineWidth");
        return;
    }
    _instance->setLineWidth(width);
}

void mgral::setLineStyle(int factor, unsigned short pattern) {
    if (!_instance) {
        noToolkit("setLineStyle");
        return;
    }
    _instance->setLineStyle(factor, pattern);
}

// Reports a missing toolkit on stderr, which depthTestEnabled() does not, so it is noisier when
// polled.
bool mgral::getLighting() {
    if (!_instance) {
        noToolkit("getLighting");
        return false;
    }
    return _instance->getLighting();
}

void mgral::setLighting(bool on) {
    if (!_instance) {
        noToolkit("setLighting");
        return;
    }
    _instance->setLighting(on);
}

// Returns 0 without a toolkit, a value OpenGL never hands out as a new texture name, so it can
// serve as the test for "no texture". width and height travel as pointers, so the backend is able
// to change them.
unsigned int mgral::generateTexture(void* rgba, int* width, int* height) {
    if (!_instance) {
        noToolkit("generateTexture");
        return 0;
    }
    return _instance->generateTexture(rgba, width, height);
}

void mgral::deleteTextures(int count, const unsigned int* ids) {
    if (!_instance) {
        noToolkit("deleteTextures");
        return;
    }
    _instance->deleteTextures(count, ids);
}

// Overload for a grid given by pointers. A call such as drawTexture(id, 0, 0, 1, 1) lands here,
// not in the rectangle version: literal 0 converts equally well to a null pointer or a float, and
// the two int arguments match nx and ny exactly. Write 0.0f for corner coordinates.
void mgral::drawTexture(unsigned int id, float** xy, float** uv, int nx, int ny) {
    if (!_instance) {
        noToolkit("drawTexture");
        return;
    }
    _instance->drawTexture(id, xy, uv, nx, ny);
}

// Rectangle version; it reports under the same name as the grid version, so the stderr message
// does not tell which one was called.
void mgral::drawTexture(unsigned int id, float x0, float y0, float x1, float y1) {
    if (!_instance) {
        noToolkit("drawTexture");
        return;
    }
    _instance->drawTexture(id, x0, y0, x1, y1);
}

// Gives 0 without a toolkit, so a caller that divides by the result or cuts an image into tiles of
// that size has to check it first.
int mgral::getMaxTextureSize() {
    if (!_instance) {
        noToolkit("getMaxTextureSize");
        return 0;
    }
    return _instance->getMaxTextureSize();
}

void mgral::preDraw() {
    if (!_instance) {
        noToolkit("preDraw");
        return;
    }
    _instance->preDraw();
}

void mgral::postDraw() {
    if (!_instance) {
        noToolkit("postDraw");
        return;
    }
    _instance->postDraw();
}

void mgral::setMultisampling(bool on) {
    if (!_instance) {
        noToolkit("setMultisampling");
        return;
    }
    _instance->setMultisampling(on);
}

void mgral::setViewMoving(bool moving) {
    if (!_instance) {
        noToolkit("setViewMoving");
        return;
    }
    _instance->setViewMoving(moving);
}

// The handle is an untyped pointer here and is neither inspected nor released by this class.
void mgral::setDC(const void* dc) {
    if (!_instance) {
        noToolkit("setDC");
        return;
    }
    _instance->setDC(dc);
}

const void* mgral::getDC() {
    if (!_instance) {
        noToolkit("getDC");
        return nullptr;
    }
    return _instance->getDC();
}

void mgral::setRenderingContext(const void* rc) {
    if (!_instance) {
        noToolkit("setRenderingContext");
        return;
    }
    _instance->setRenderingContext(rc);
}

const void* mgral::getRenderingContext() {
    if (!_instance) {
        noToolkit("getRenderingContext");
        return nullptr;
    }
    return _instance->getRenderingContext();
}

// Narrow text goes on byte for byte, with no conversion and no null check at this level; the
// pointer type alone separates this overload from the wide one.
void mgral::drawString(const char* text, float x, float y, float dx, float dy, float angle,
                       float scale, float viewScale) {
    if (!_instance) {
        noToolkit("drawString");
        return;
    }
    _instance->drawString(text, x, y, dx, dy, angle, scale, viewScale);
}

void mgral::drawString(const wchar_t* text, float x, float y, float dx, float dy, float angle,
                       float scale, float viewScale) {
    if (!_instance) {
        noToolkit("drawString");
        return;
    }
    _instance->drawString(text, x, y, dx, dy, angle, scale, viewScale);
}

void mgral::drawStationAsDot(float x, float y, float dx, float dy, float size, float scale) {
    if (!_instance) {
        noToolkit("drawStationAsDot");
        return;
    }
    _instance->drawStationAsDot(x, y, dx, dy, size, scale);
}

// The type of the first argument picks the overload: drawWind(10.0f, ...) is a speed, drawWind(10,
// ...) is a code. A plain double such as 10.0 fits both equally and does not compile, so keep the
// f suffix.
void mgral::drawWind(float speed, float direction, float x, float y, float size, float scale) {
    if (!_instance) {
        noToolkit("drawWind");
        return;
    }
    _instance->drawWind(speed, direction, x, y, size, scale);
}

void mgral::drawWind(int code, float direction, float x, float y, float size, float scale) {
    if (!_instance) {
        noToolkit("drawWind");
        return;
    }
    _instance->drawWind(code, direction, x, y, size, scale);
}

void mgral::drawWeatherSymbol(int code, float x, float y, float dx, float dy, float size,
                              float scale, int index) {
    if (!_instance) {
        noToolkit("drawWeatherSymbol");
        return;
    }
    _instance->drawWeatherSymbol(code, x, y, dx, dy, size, scale, index);
}

void mgral::drawGeometricShape(int shape, float x, float y, float angle, float size, float scale) {
    if (!_instance) {
        noToolkit("drawGeometricShape");
        return;
    }
    _instance->drawGeometricShape(shape, x, y, angle, size, scale);
}

void mgral::drawGeometricObject(int kind, tag_mpoint* points, int count) {
    if (!_instance) {
        noToolkit("drawGeometricObject");
        return;
    }
    _instance->drawGeometricObject(kind, points, count);
}

// Indexed form: count belongs to points and indexCount to indices. Neither is compared with the
// other here, so an index beyond count is passed on unnoticed.
void mgral::drawGeometricObject(int kind, tag_mpoint* points, int count, unsigned int* indices,
                                int indexCount) {
    if (!_instance) {
        noToolkit("drawGeometricObject");
        return;
    }
    _instance->drawGeometricObject(kind, points, count, indices, indexCount);
}

// layout is a sum of mVertexLayout flags and must contain the position: position with colour is 1
// + 4 = 5. It is not checked here. vertices points to full 52-byte records whichever flags are
// set, so element i lies at byte 52 * i.
void mgral::drawGeometricObject(int kind, int layout, mVertexData* vertices, int count,
                                unsigned int* indices, int indexCount) {
    if (!_instance) {
        noToolkit("drawGeometricObject");
        return;
    }
    _instance->drawGeometricObject(kind, layout, vertices, count, indices, indexCount);
}

void mgral::drawString3(const char* text, float x, float y, float z, float dx, float dy, float dz,
                        float rotX, float rotY, float rotZ, float scale, float viewScale) {
    if (!_instance) {
        noToolkit("drawString3");
        return;
    }
    _instance->drawString3(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale);
}

void mgral::drawString3(const wchar_t* text, float x, float y, float z, float dx, float dy,
                        float dz, float rotX, float rotY, float rotZ, float scale,
                        float viewScale) {
    if (!_instance) {
        noToolkit("drawString3");
        return;
    }
    _instance->drawString3(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale);
}

// Told apart from the plain narrow version by the extra values pointer, which stands before scale:
// 13 arguments instead of 12. There is no wide-character counterpart.
void mgral::drawString3(const char* text, float x, float y, float z, float dx, float dy, float dz,
                        float rotX, float rotY, float rotZ, float* values, float scale,
                        float viewScale) {
    if (!_instance) {
        noToolkit("drawString3");
        return;
    }
    _instance->drawString3(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, values, scale, viewScale);
}

void mgral::drawString3ti(const char* text, float x, float y, float z, float dx, float dy, float dz,
                          float rotX, float rotY, float rotZ, float scale, float viewScale) {
    if (!_instance) {
        noToolkit("drawString3ti");
        return;
    }
    _instance->drawString3ti(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale);
}

void mgral::drawString3ti(const wchar_t* text, float x, float y, float z, float dx, float dy,
                          float dz, float rotX, float rotY, float rotZ, float scale,
                          float viewScale) {
    if (!_instance) {
        noToolkit("drawString3ti");
        return;
    }
    _instance->drawString3ti(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale);
}

void mgral::drawStationAsDot3(float x, float y, float z, float dx, float dy, float dz, float latRot,
                              float lonRot, float angle, float size, float scale) {
    if (!_instance) {
        noToolkit("drawStationAsDot3");
        return;
    }
    _instance->drawStationAsDot3(x, y, z, dx, dy, dz, latRot, lonRot, angle, size, scale);
}

// As with drawWind, a float first argument selects the speed version and an int the code version;
// changing a variable's type silently changes which one is called.
void mgral::drawWind3(float speed, float direction, float x, float y, float z, float latRot,
                      float lonRot, float extra, float size, float scale) {
    if (!_instance) {
        noToolkit("drawWind3");
        return;
    }
    _instance->drawWind3(speed, direction, x, y, z, latRot, lonRot, extra, size, scale);
}

void mgral::drawWind3(int code, float direction, float x, float y, float z, float latRot,
                      float lonRot, float extra, float size, float scale) {
    if (!_instance) {
        noToolkit("drawWind3");
        return;
    }
    _instance->drawWind3(code, direction, x, y, z, latRot, lonRot, extra, size, scale);
}

void mgral::drawWeatherSymbol3(int code, float x, float y, float z, float dx, float dy, float dz,
                               float latRot, float lonRot, float angle, float size, float scale,
                               int index) {
    if (!_instance) {
        noToolkit("drawWeatherSymbol3");
        return;
    }
    _instance->drawWeatherSymbol3(code, x, y, z, dx, dy, dz, latRot, lonRot, angle, size, scale,
                                  index);
}

void mgral::drawTexture3(unsigned int id, float** xy, float** uv, int nx, int ny) {
    if (!_instance) {
        noToolkit("drawTexture3");
        return;
    }
    _instance->drawTexture3(id, xy, uv, nx, ny);
}

void mgral::drawGeometricShape3(int shape, float x, float y, float z, float latRot, float lonRot,
                                float angle, float size, float scale) {
    if (!_instance) {
        noToolkit("drawGeometricShape3");
        return;
    }
    _instance->drawGeometricShape3(shape, x, y, z, latRot, lonRot, angle, size, scale);
}

void mgral::setFont(int slot) {
    if (!_instance) {
        noToolkit("setFont");
        return;
    }
    _instance->setFont(slot);
}

// A slot chosen while no toolkit exists is not kept: setFont(3) followed by getFont() then gives
// 0.
int mgral::getFont() {
    if (!_instance) {
        noToolkit("getFont");
        return 0;
    }
    return _instance->getFont();
}

void mgral::executeBatchList(unsigned int list) {
    if (!_instance) {
        noToolkit("executeBatchList");
        return;
    }
    _instance->executeBatchList(list);
}

void mgral::deleteBatchLists(unsigned int first, int count) {
    if (!_instance) {
        noToolkit("deleteBatchLists");
        return;
    }
    _instance->deleteBatchLists(first, count);
}

// Recording runs from here to endBatchList(), and the returned number is what executeBatchList()
// takes later. Without a toolkit the result is 0 and the drawing calls that follow are dropped
// too, so nothing is recorded.
unsigned int mgral::newBatchList() {
    if (!_instance) {
        noToolkit("newBatchList");
        return 0;
    }
    return _instance->newBatchList();
}

// Belongs between newBatchList() and endBatchList(), ahead of the symbols it should affect, and
// has to be repeated for each new list.
void mgral::keepSymbolsInBatchList() {
    if (!_instance) {
        noToolkit("keepSymbolsInBatchList");
        return;
    }
    _instance->keepSymbolsInBatchList();
}

void mgral::endBatchList() {
    if (!_instance) {
        noToolkit("endBatchList");
        return;
    }
    _instance->endBatchList();
}

void mgral::newTesselation() {
    if (!_instance) {
        noToolkit("newTesselation");
        return;
    }
    _instance->newTesselation();
}

void mgral::endTesselation() {
    if (!_instance) {
        noToolkit("endTesselation");
        return;
    }
    _instance->endTesselation();
}

// Forwarded in call order; this layer does not check that it falls between newTesselation() and
// endTesselation(), nor that points holds count entries.
void mgral::addTesselationPolygon(tag_mpoint* points, int count) {
    if (!_instance) {
        noToolkit("addTesselationPolygon");
        return;
    }
    _instance->addTesselationPolygon(points, count);
}

// The size of points is not compared with columns and rows here, so the caller has to keep the
// three consistent. 0 means no toolkit was there to make a tile.
unsigned int mgral::createTerrainTile(const std::vector<tag_mpoint>& points, unsigned int columns,
                                      unsigned int rows) {
    if (!_instance) {
        noToolkit("createTerrainTile");
        return 0;
    }
    return _instance->createTerrainTile(points, columns, rows);
}

void mgral::deleteTerrainTile(unsigned int tile) {
    if (!_instance) {
        noToolkit("deleteTerrainTile");
        return;
    }
    _instance->deleteTerrainTile(tile);
}

// textures is taken by value while the other lists are references, so the caller's vector stays as
// it is whatever happens to the list further down. The lengths of the four lists are not compared
// here.
void mgral::renderTextureOverTerrain(const std::vector<mGeoSector>& terrainSectors,
                                     const std::vector<unsigned int>& tiles,
                                     const std::vector<mGeoSector>& imageSectors,
                                     std::vector<unsigned int> textures) {
    if (!_instance) {
        noToolkit("renderTextureOverTerrain");
        return;
    }
    _instance->renderTextureOverTerrain(terrainSectors, tiles, imageSectors, textures);
}

// grid, tfBounds and clut are handed on as bare pointers; this method neither copies nor frees
// them, so they remain the caller's concern.
void mgral::volumeRendering(enumDVRType type, RegularGrid* grid, float* tfBounds, bool lighting,
                            bool preintegration, float* clut, int bits, int components) {
    if (!_instance) {
        noToolkit("volumeRendering");
        return;
    }
    _instance->volumeRendering(type, grid, tfBounds, lighting, preintegration, clut, bits,
                               components);
}

void mgral::isosurfaceRendering(enumDVRType type, RegularGrid* grid, float* tfBounds,
                                float isoValue, float* colour, bool lighting, float* clut, int bits,
                                int components) {
    if (!_instance) {
        noToolkit("isosurfaceRendering");
        return;
    }
    _instance->isosurfaceRendering(type, grid, tfBounds, isoValue, colour, lighting, clut, bits,
                                   components);
}

void mgral::flowRendering(unsigned int list, int style, bool lighting, bool singleColor,
                          float* colour, float size) {
    if (!_instance) {
        noToolkit("flowRendering");
        return;
    }
    _instance->flowRendering(list, style, lighting, singleColor, colour, size);
}

void mgral::particleSystemUpdate(float time, float step) {
    if (!_instance) {
        noToolkit("particleSystemUpdate");
        return;
    }
    _instance->particleSystemUpdate(time, step);
}

void mgral::particleSystemRender(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    if (!_instance) {
        noToolkit("particleSystemRender");
        return;
    }
    _instance->particleSystemRender(type, id);
}

// data is untyped, so the compiler cannot catch a record that does not fit type. A system added
// while no toolkit is selected is lost and has to be added again after toolkit().
void mgral::particleSystemAdd(PARTICLE_SYSTEM_TYPE type, unsigned long id, const void* data) {
    if (!_instance) {
        noToolkit("particleSystemAdd");
        return;
    }
    _instance->particleSystemAdd(type, id, data);
}

void mgral::particleSystemRemove(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    if (!_instance) {
        noToolkit("particleSystemRemove");
        return;
    }
    _instance->particleSystemRemove(type, id);
}

// The begin and end calls must reach the same backend. If toolkit() is called between them, the
// end goes to a new object that never saw the begin; an early return in the caller would likewise
// leave the bracket open.
void mgral::beginPrimitiveBatch() {
    if (!_instance) {
        noToolkit("beginPrimitiveBatch");
        return;
    }
    _instance->beginPrimitiveBatch();
}

void mgral::endPrimitiveBatch() {
    if (!_instance) {
        noToolkit("endPrimitiveBatch");
        return;
    }
    _instance->endPrimitiveBatch();
}

void mgral::beginTextBatch() {
    if (!_instance) {
        noToolkit("beginTextBatch");
        return;
    }
    _instance->beginTextBatch();
}

// Since texts may be held back until this call, leaving it out can keep labels from appearing, and
// things drawn inside the bracket may end up beneath them.
void mgral::endTextBatch() {
    if (!_instance) {
        noToolkit("endTextBatch");
        return;
    }
    _instance->endTextBatch();
}
