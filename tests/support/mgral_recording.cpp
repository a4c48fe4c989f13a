/*
 * Turns toolkit operations into entries of `calls` and draws nothing. An override typically logs
 * its arguments first and then updates the state that later calls or the test read back. Camera,
 * projection and coordinate work is passed on to `view`, so conversions give computed answers.
 * newBatchList and endBatchList move m_recording, and log() stamps its value on each entry, which
 * is how recordedInto can later pick out the content of one list. Entries live in a vector, so a
 * reference or pointer to one holds only until the next call is logged.
 */
#include "support/mgral_recording.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mgral.h"

namespace {

// Encodes each wchar_t as one whole code point in one to four bytes, choosing the length by its
// value. A null pointer gives an empty string.
std::string utf8(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (const wchar_t* p = text; *p; ++p) {
        unsigned long c = static_cast<unsigned long>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 + 6 bits: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: U+20AC gives E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // The mask keeps the lead byte within F0 to F7 whatever the higher bits of the value
            // are.
            out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Fills one log entry through chained calls, each returning the same object. It holds a reference
// into `calls`, so a chain must be finished before anything else is logged.
struct Args {
    mgral_recorded_call& c;
    Args& n(double v) {
        c.args.push_back(v);
        return *this;
    }
    // A null array is logged as `count` zeros, so the arguments after it keep their positions in
    // `args`.
    Args& v(const float* p, int count) {
        for (int i = 0; i < count; ++i) c.args.push_back(p ? p[i] : 0.0);
        return *this;
    }
    // Unlike v(), a null array adds nothing here, so `points` can be empty although the count in
    // `args` is not 0.
    Args& pts(const tag_mpoint* p, int count) {
        if (p)
            for (int i = 0; i < count; ++i) c.points.push_back(p[i]);
        return *this;
    }
    Args& idx(const unsigned int* p, int count) {
        if (p)
            for (int i = 0; i < count; ++i) c.indices.push_back(p[i]);
        return *this;
    }
    // Null and empty texts are logged alike, as an empty string.
    Args& t(const char* s) {
        c.text = s ? s : "";
        return *this;
    }
    Args& t(const wchar_t* s) {
        c.text = utf8(s);
        return *this;
    }
};

// The vertices of a textured mesh: rows of vertex pairs (x, y, z each).
std::vector<tag_mpoint> mesh_points(float** rows, int count, int pairs) {
    // Each row holds 2 * pairs vertices of three floats, so with pairs = 4 a row must have at
    // least 24 floats. The result runs row by row; null `rows` gives no points.
    std::vector<tag_mpoint> points;
    if (!rows) return points;
    for (int r = 0; r < count; ++r)
        for (int k = 0; k < 2 * pairs; ++k)
            points.push_back({rows[r][k * 3], rows[r][k * 3 + 1], rows[r][k * 3 + 2]});
    return points;
}

}  // namespace

// Builds the text in a fixed order: text, numbers, number of points, number of indices, list. A
// text therefore comes first wherever it stood in the real call. An entry with args 4 and 3 and
// three points, made in list 2, reads "drawGeometricObject(4, 3, 3 points) in list 2".
std::string mgral_recorded_call::line() const {
    std::string s = name + "(";
    char buf[64];
    bool first = true;
    // Puts a comma before every part but the first, so parts that are left out leave no stray
    // separators.
    auto sep = [&]() {
        if (!first) s += ", ";
        first = false;
    };
    if (!text.empty()) {
        sep();
        s += "\"" + text + "\"";
    }
    for (double a : args) {
        sep();
        // %g keeps six significant digits, so 1234567 prints as 1.23457e+06; compare `args` itself
        // when exact values matter.
        std::snprintf(buf, sizeof buf, "%g", a);
        s += buf;
    }
    if (!points.empty()) {
        sep();
        std::snprintf(buf, sizeof buf, "%zu points", points.size());
        s += buf;
    }
    if (!indices.empty()) {
        sep();
        std::snprintf(buf, sizeof buf, "%zu indices", indices.size());
        s += buf;
    }
    s += ")";
    if (list) {
        std::snprintf(buf, sizeof buf, " in list %u", list);
        s += buf;
    }
    return s;
}

// Starts with opaque black colours, no list open and no ray hit. Texture and tile ids begin at 1.
mgral_recording::mgral_recording()
    : color{0, 0, 0, 1},
      background{0, 0, 0, 1},
      lineStyleFactor(0),
      lineStylePattern(0),
      depthTest(false),
      stencilTest(false),
      stencilApplied(false),
      rayHits(0),
      rayHit{0, 0, 0, 1},
      rayDistance(10000.0f),
      m_recording(0),
      m_nextTexture(1),
      m_nextTile(1),
      m_pointSize(1.0f),
      m_lineWidth(1.0f),
      m_lighting(false),
      m_tessellating(false) {
    // m_font and m_dimension are inherited, so they can't stand in the initializer list. The view
    // takes over the dimension before its constants are set.
    m_font = 2;
    view.dimension = m_dimension;
    view.setConstants();
}

mgral_recording::~mgral_recording() {}

// The old toolkit has to go before _instance is overwritten, or its pointer would be lost. The
// returned pointer is the very object the facade now uses, so the test must not delete it, and it
// goes stale once the facade drops its toolkit.
mgral_recording* mgral_recording::install() {
    mgral::uninit();
    mgral_recording* r = new mgral_recording;
    mgral::_instance = r;
    mgral::_render_toolkit = 1;
    return r;
}

// Matches the whole name and counts since the last clear(). The float and code forms of drawWind
// are thus counted apart, while overloads logged under one name are counted together.
int mgral_recording::count(const std::string& name) const {
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&](const mgral_recorded_call& c) { return c.name == name; }));
}

// The pointers lead into `calls`, oldest first; logging another call or clearing the log can leave
// them dangling.
std::vector<const mgral_recorded_call*> mgral_recording::named(const std::string& name) const {
    std::vector<const mgral_recorded_call*> out;
    for (const auto& c : calls)
        if (c.name == name) out.push_back(&c);
    return out;
}

// Searches from the newest entry back, so the first match is the latest call.
const mgral_recorded_call* mgral_recording::last(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// The entry for endBatchList is still stamped with the list it closes, so it is filtered out to
// leave only the content. List 0 means "no list" and gives an empty result. Ids are reused after
// deletion, so the result can also hold calls of an earlier list with the same id unless the log
// was cleared in between.
std::vector<const mgral_recorded_call*> mgral_recording::recordedInto(unsigned int list) const {
    std::vector<const mgral_recorded_call*> out;
    for (const auto& c : calls)
        if (list != 0 && c.list == list && c.name != "endBatchList") out.push_back(&c);
    return out;
}

// A list is live from newBatchList until deleteBatchLists, whether or not its recording has ended.
bool mgral_recording::isLiveList(unsigned int list) const { return m_lists.count(list) != 0; }

// Appends an entry stamped with the list open at this moment. Callers that change m_recording
// therefore choose the stamp by logging before or after the change.
mgral_recorded_call& mgral_recording::log(const char* name) {
    calls.emplace_back();
    calls.back().name = name;
    calls.back().list = m_recording;
    return calls.back();
}

// Opens a new entry and gives an Args for it, so `REC("x").n(1)` logs x with one argument and a
// bare `REC("x")` logs the name alone.
#define REC(name) \
    Args { log(name) }

std::string mgral_recording::name() const { return "recording"; }

// The base class handles the change first, because the view then copies m_dimension from it.
void mgral_recording::setDimension(int dimension) {
    REC("setDimension").n(dimension);
    mgral_toolkit::setDimension(dimension);
    view.dimension = m_dimension;
    // While both viewport sides are 0 there is no size to project onto, so the projection waits
    // for a later call.
    if (view.viewportWidth != 0 || view.viewportHeight != 0) view.applyProjection(true);
}

// Sets the view's constants again and, once a viewport is known, applies the projection anew. The
// answer is 0 in all cases.
int mgral_recording::setupToolkit() {
    REC("setupToolkit");
    view.setConstants();
    if (view.viewportWidth != 0 || view.viewportHeight != 0) view.applyProjection(true);
    return 0;
}

void mgral_recording::exitToolkit(void*) { REC("exitToolkit"); }
void mgral_recording::resetCameraPosition() {
    REC("resetCameraPosition");
    view.resetCameraPosition();
}

void mgral_recording::setupProjectionViewport(int width, int height) {
    REC("setupProjectionViewport").n(width).n(height);
    view.setViewport(width, height);
}

void mgral_recording::setupModelView(float translateX, float translateY, float scaleX,
                                     float scaleY) {
    REC("setupModelView").n(translateX).n(translateY).n(scaleX).n(scaleY);
    view.setupModelView(translateX, translateY, scaleX, scaleY);
}

// Only the device position is logged; the result goes to the caller through tx and ty and is not
// in the entry.
void mgral_recording::convertCoordDev2Toolkit(int x, int y, float* tx, float* ty) {
    REC("convertCoordDev2Toolkit").n(x).n(y);
    view.dev2Toolkit(x, y, tx, ty);
}

void mgral_recording::convertCoordToolkit2Dev(float tx, float ty, int* x, int* y) {
    REC("convertCoordToolkit2Dev").n(tx).n(ty);
    view.toolkit2Dev(tx, ty, x, y);
}

// The four values are logged before the view gets the array, so the entry shows what the caller
// passed in. The other three vector conversions keep the same order.
void mgral_recording::convertCoordView2World(float* v) {
    REC("convertCoordView2World").v(v, 4);
    view.view2World(v);
}

void mgral_recording::convertCoordWorld2View(float* v) {
    REC("convertCoordWorld2View").v(v, 4);
    view.world2View(v);
}

void mgral_recording::convertCoordWorld2Model(float* v) {
    REC("convertCoordWorld2Model").v(v, 4);
    view.world2Model(v);
}

void mgral_recording::convertCoordModel2World(float* v) {
    REC("convertCoordModel2World").v(v, 4);
    view.model2World(v);
}

// In `args` the quaternion takes places 0 to 3, the scale 4 to 6 and the translation 7 to 9.
void mgral_recording::setupModelView3(float* quaternion, float* scale, float* translation) {
    REC("setupModelView3").v(quaternion, 4).v(scale, 3).v(translation, 3);
    view.setupModelView3(quaternion, scale, translation);
}

void mgral_recording::getClipPlanes(float* left, float* right, float* bottom, float* top,
                                    float* nearPlane, float* farPlane) {
    REC("getClipPlanes");
    *left = view.clipLeft;
    *right = view.clipRight;
    *bottom = view.clipBottom;
    *top = view.clipTop;
    *nearPlane = view.clipNear;
    *farPlane = view.clipFar;
}

// The origin comes from the fields a test can set, the size from the view, in the order x, y,
// width, height.
void mgral_recording::getViewport(int* viewport) {
    REC("getViewport");
    viewport[0] = viewportX;
    viewport[1] = viewportY;
    viewport[2] = view.viewportWidth;
    viewport[3] = view.viewportHeight;
}

// Reports the viewport's size but leaves the caller's pixel pointer as it was, since there is no
// image to hand out.
int mgral_recording::getFramePixels(int* width, int* height, unsigned char**) {
    REC("getFramePixels");
    *width = view.viewportWidth;
    *height = view.viewportHeight;
    return 1;
}

// Uses the test's prepared answer when there is one and otherwise asks the view. The list id is
// only logged.
int mgral_recording::cameraObjectTangentPoints(unsigned int list, tag_mpoint* points) {
    REC("cameraObjectTangentPoints").n(list);
    if (tangentPointsAnswer.empty()) return view.tangentPoints(points);
    // `points` needs room for up to four entries: a prepared answer of 6 points writes and returns
    // 4, one of 2 points writes and returns 2.
    int n = static_cast<int>(std::min<size_t>(tangentPointsAnswer.size(), 4));
    for (int i = 0; i < n; ++i) points[i] = tangentPointsAnswer[i];
    return n;
}

int mgral_recording::rayIntersectObject(float* ray, unsigned int list, float* hit,
                                        float* distance) {
    REC("rayIntersectObject").v(ray, 4).n(list);
    // On a miss `hit` and `distance` keep the caller's values. On a hit `distance` may be null,
    // but `hit` must have room for four floats.
    if (rayHits > 0) {
        std::copy(rayHit, rayHit + 4, hit);
        if (distance) *distance = rayDistance;
    }
    return rayHits;
}

// The result is computed by the view from the three arrays, not taken from rayDistance; the list
// id plays no part in it. The arrays are logged before the view sees them.
float mgral_recording::moveCameraInFrontOfObject(unsigned int list, float* quaternion, float* scale,
                                                 float* translation) {
    REC("moveCameraInFrontOfObject").n(list).v(quaternion, 4).v(scale, 3).v(translation, 3);
    return view.moveInFrontOfObject(quaternion, scale, translation);
}

// Logs only, so the camera arrays stay as the caller passed them.
void mgral_recording::moveCameraCloseToObject(unsigned int list, float* quaternion, float* scale,
                                              float* translation) {
    REC("moveCameraCloseToObject").n(list).v(quaternion, 4).v(scale, 3).v(translation, 3);
}

void mgral_recording::enableDepthTest(bool on) {
    REC("enableDepthTest").n(on);
    depthTest = on;
}

// Switching the test on or off also clears stencilApplied, so an apply counts only for the latest
// enableStencilTest.
void mgral_recording::enableStencilTest(bool on) {
    REC("enableStencilTest").n(on);
    stencilTest = on;
    stencilApplied = false;
}

void mgral_recording::applyStencilTest() {
    REC("applyStencilTest");
    stencilApplied = true;
}

// Alpha goes back to 1 here, so a transparency set earlier through foregroundColor4f doesn't carry
// over.
void mgral_recording::foregroundColor3f(float r, float g, float b) {
    REC("foregroundColor3f").n(r).n(g).n(b);
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = 1.0f;
}

void mgral_recording::foregroundColor4f(float r, float g, float b, float a) {
    REC("foregroundColor4f").n(r).n(g).n(b).n(a);
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void mgral_recording::backgroundColor(float r, float g, float b, float a) {
    REC("backgroundColor").n(r).n(g).n(b).n(a);
    background[0] = r;
    background[1] = g;
    background[2] = b;
    background[3] = a;
}

void mgral_recording::updateBackgroundColor() { REC("updateBackgroundColor"); }

// Reads are logged like writes, so they show up in `calls` and take part in any check on the full
// order of calls. The getters for line width, lighting and font do the same.
float mgral_recording::getPointSize() {
    REC("getPointSize");
    return m_pointSize;
}

void mgral_recording::setPointSize(float size) {
    REC("setPointSize").n(size);
    m_pointSize = size;
}

float mgral_recording::getLineWidth() {
    REC("getLineWidth");
    return m_lineWidth;
}

void mgral_recording::setLineWidth(float width) {
    REC("setLineWidth").n(width);
    m_lineWidth = width;
}

void mgral_recording::setLineStyle(int factor, unsigned short pattern) {
    REC("setLineStyle").n(factor).n(pattern);
    lineStyleFactor = factor;
    lineStylePattern = pattern;
}

bool mgral_recording::getLighting() {
    REC("getLighting");
    return m_lighting;
}

void mgral_recording::setLighting(bool on) {
    REC("setLighting").n(on);
    m_lighting = on;
}

// Ids go 1, 2, 3 and are not reused after deletion, unlike batch list ids. The pixels are ignored,
// and a null size is logged as 0.
unsigned int mgral_recording::generateTexture(void*, int* width, int* height) {
    REC("generateTexture").n(width ? *width : 0).n(height ? *height : 0);
    m_textures.push_back(m_nextTexture);
    return m_nextTexture++;
}

void mgral_recording::deleteTextures(int count, const unsigned int* ids) {
    // `a` keeps hold of the entry so that the loop can add to it; nothing else may be logged until
    // the loop ends. Deleting textures 3 and 5 gives the args 2, 3, 5.
    Args a = REC("deleteTextures").n(count);
    for (int i = 0; ids && i < count; ++i) {
        a.n(ids[i]);
        // An id that isn't in the list removes nothing, so deleting twice or deleting an unknown
        // id does no harm to the others.
        m_textures.erase(std::remove(m_textures.begin(), m_textures.end(), ids[i]),
                         m_textures.end());
    }
}

// The vertices are logged and the texture coordinates are not. With nx = 2 rows and ny = 3 pairs
// the entry has 2 * 2 * 3 = 12 points.
void mgral_recording::drawTexture(unsigned int id, float** xy, float**, int nx, int ny) {
    std::vector<tag_mpoint> mesh = mesh_points(xy, nx, ny);
    REC("drawTexture").n(id).n(nx).n(ny).pts(mesh.data(), static_cast<int>(mesh.size()));
}

// Shares its name with the mesh form; this one has five args and no points, the mesh form three
// args.
void mgral_recording::drawTexture(unsigned int id, float x0, float y0, float x1, float y1) {
    REC("drawTexture").n(id).n(x0).n(y0).n(x1).n(y1);
}

int mgral_recording::getMaxTextureSize() {
    REC("getMaxTextureSize");
    return maxTextureSize;
}

void mgral_recording::preDraw() { REC("preDraw"); }
void mgral_recording::postDraw() { REC("postDraw"); }
void mgral_recording::setDC(const void*) { REC("setDC"); }

// Answers null whatever setDC was given; getRenderingContext does likewise.
const void* mgral_recording::getDC() {
    REC("getDC");
    return nullptr;
}

void mgral_recording::setRenderingContext(const void*) { REC("setRenderingContext"); }

const void* mgral_recording::getRenderingContext() {
    REC("getRenderingContext");
    return nullptr;
}

void mgral_recording::drawString(const char* text, float x, float y, float dx, float dy,
                                 float angle, float scale, float viewScale) {
    REC("drawString").t(text).n(x).n(y).n(dx).n(dy).n(angle).n(scale).n(viewScale);
}

// Shares the name of the narrow form and stores the text as UTF-8, so a test finds both in the
// same way.
void mgral_recording::drawString(const wchar_t* text, float x, float y, float dx, float dy,
                                 float angle, float scale, float viewScale) {
    REC("drawString").t(text).n(x).n(y).n(dx).n(dy).n(angle).n(scale).n(viewScale);
}

void mgral_recording::drawStationAsDot(float x, float y, float dx, float dy, float size,
                                       float scale) {
    REC("drawStationAsDot").n(x).n(y).n(dx).n(dy).n(size).n(scale);
}

void mgral_recording::drawWind(float speed, float direction, float x, float y, float size,
                               float scale) {
    REC("drawWind").n(speed).n(direction).n(x).n(y).n(size).n(scale);
}

// The separate name lets a test tell a code from a speed, which would look alike as the first
// number.
void mgral_recording::drawWind(int code, float direction, float x, float y, float size,
                               float scale) {
    REC("drawWindCode").n(code).n(direction).n(x).n(y).n(size).n(scale);
}

void mgral_recording::drawWeatherSymbol(int code, float x, float y, float dx, float dy, float size,
                                        float scale, int index) {
    REC("drawWeatherSymbol").n(code).n(x).n(y).n(dx).n(dy).n(size).n(scale).n(index);
}

void mgral_recording::drawGeometricShape(int shape, float x, float y, float angle, float size,
                                         float scale) {
    REC("drawGeometricShape").n(shape).n(x).n(y).n(angle).n(size).n(scale);
}

// The count is logged as passed, even when `points` is null and no points are stored.
void mgral_recording::drawGeometricObject(int kind, tag_mpoint* points, int count) {
    REC("drawGeometricObject").n(kind).n(count).pts(points, count);
}

// The number of indices isn't among the args; read it from the size of `indices`.
void mgral_recording::drawGeometricObject(int kind, tag_mpoint* points, int count,
                                          unsigned int* indices, int indexCount) {
    REC("drawGeometricObject").n(kind).n(count).pts(points, count).idx(indices, indexCount);
}

void mgral_recording::drawGeometricObject(int kind, int layout, mVertexData* vertices, int count,
                                          unsigned int* indices, int indexCount) {
    // `layout` is logged after `count`, unlike in the parameter list, so kind and count are args 0
    // and 1 in all three overloads.
    Args a = REC("drawGeometricObject").n(kind).n(count).n(layout).idx(indices, indexCount);
    // Only the position of each vertex is kept; null `vertices` leaves `points` empty.
    for (int i = 0; vertices && i < count; ++i)
        a.c.points.push_back(
            {vertices[i].position[0], vertices[i].position[1], vertices[i].position[2]});
}

// The text is stored apart, so `args` starts with x: position 0 to 2, offset 3 to 5, rotations 6
// to 8, then scale and viewScale.
void mgral_recording::drawString3(const char* text, float x, float y, float z, float dx, float dy,
                                  float dz, float rotX, float rotY, float rotZ, float scale,
                                  float viewScale) {
    REC("drawString3")
        .t(text)
        .n(x)
        .n(y)
        .n(z)
        .n(dx)
        .n(dy)
        .n(dz)
        .n(rotX)
        .n(rotY)
        .n(rotZ)
        .n(scale)
        .n(viewScale);
}

void mgral_recording::drawString3(const wchar_t* text, float x, float y, float z, float dx,
                                  float dy, float dz, float rotX, float rotY, float rotZ,
                                  float scale, float viewScale) {
    REC("drawString3")
        .t(text)
        .n(x)
        .n(y)
        .n(z)
        .n(dx)
        .n(dy)
        .n(dz)
        .n(rotX)
        .n(rotY)
        .n(rotZ)
        .n(scale)
        .n(viewScale);
}

// The extra float array is not logged, so an entry made here looks the same as one from the form
// without it.
void mgral_recording::drawString3(const char* text, float x, float y, float z, float dx, float dy,
                                  float dz, float rotX, float rotY, float rotZ, float*, float scale,
                                  float viewScale) {
    REC("drawString3")
        .t(text)
        .n(x)
        .n(y)
        .n(z)
        .n(dx)
        .n(dy)
        .n(dz)
        .n(rotX)
        .n(rotY)
        .n(rotZ)
        .n(scale)
        .n(viewScale);
}

// Has the argument order of drawString3 but its own name, so the two can be counted apart.
void mgral_recording::drawString3ti(const char* text, float x, float y, float z, float dx, float dy,
                                    float dz, float rotX, float rotY, float rotZ, float scale,
                                    float viewScale) {
    REC("drawString3ti")
        .t(text)
        .n(x)
        .n(y)
        .n(z)
        .n(dx)
        .n(dy)
        .n(dz)
        .n(rotX)
        .n(rotY)
        .n(rotZ)
        .n(scale)
        .n(viewScale);
}

void mgral_recording::drawString3ti(const wchar_t* text, float x, float y, float z, float dx,
                                    float dy, float dz, float rotX, float rotY, float rotZ,
                                    float scale, float viewScale) {
    REC("drawString3ti")
        .t(text)
        .n(x)
        .n(y)
        .n(z)
        .n(dx)
        .n(dy)
        .n(dz)
        .n(rotX)
        .n(rotY)
        .n(rotZ)
        .n(scale)
        .n(viewScale);
}

// All eleven numbers are logged in parameter order, with size at 9 and scale at 10.
void mgral_recording::drawStationAsDot3(float x, float y, float z, float dx, float dy, float dz,
                                        float latRot, float lonRot, float angle, float size,
                                        float scale) {
    REC("drawStationAsDot3")
        .n(x)
        .n(y)
        .n(z)
        .n(dx)
        .n(dy)
        .n(dz)
        .n(latRot)
        .n(lonRot)
        .n(angle)
        .n(size)
        .n(scale);
}

void mgral_recording::drawWind3(float speed, float direction, float x, float y, float z,
                                float latRot, float lonRot, float extra, float size, float scale) {
    REC("drawWind3")
        .n(speed)
        .n(direction)
        .n(x)
        .n(y)
        .n(z)
        .n(latRot)
        .n(lonRot)
        .n(extra)
        .n(size)
        .n(scale);
}

// Places 1 to 9 match those of the speed form; only the name and the meaning of args[0] differ.
void mgral_recording::drawWind3(int code, float direction, float x, float y, float z, float latRot,
                                float lonRot, float extra, float size, float scale) {
    REC("drawWind3Code")
        .n(code)
        .n(direction)
        .n(x)
        .n(y)
        .n(z)
        .n(latRot)
        .n(lonRot)
        .n(extra)
        .n(size)
        .n(scale);
}

// Thirteen args in parameter order, so size is at 10, scale at 11 and index at 12.
void mgral_recording::drawWeatherSymbol3(int code, float x, float y, float z, float dx, float dy,
                                         float dz, float latRot, float lonRot, float angle,
                                         float size, float scale, int index) {
    REC("drawWeatherSymbol3")
        .n(code)
        .n(x)
        .n(y)
        .n(z)
        .n(dx)
        .n(dy)
        .n(dz)
        .n(latRot)
        .n(lonRot)
        .n(angle)
        .n(size)
        .n(scale)
        .n(index);
}

// Builds its points as the flat mesh form does, again without texture coordinates.
void mgral_recording::drawTexture3(unsigned int id, float** xy, float**, int nx, int ny) {
    std::vector<tag_mpoint> mesh = mesh_points(xy, nx, ny);
    REC("drawTexture3").n(id).n(nx).n(ny).pts(mesh.data(), static_cast<int>(mesh.size()));
}

void mgral_recording::drawGeometricShape3(int shape, float x, float y, float z, float latRot,
                                          float lonRot, float angle, float size, float scale) {
    REC("drawGeometricShape3")
        .n(shape)
        .n(x)
        .n(y)
        .n(z)
        .n(latRot)
        .n(lonRot)
        .n(angle)
        .n(size)
        .n(scale);
}

// Any slot number is accepted and given back by getFont; before the first call that is 2.
void mgral_recording::setFont(int slot) {
    REC("setFont").n(slot);
    m_font = slot;
}

int mgral_recording::getFont() {
    REC("getFont");
    return m_font;
}

// The calls recorded into the list are not repeated; running a list adds just this one entry, even
// if the id isn't live.
void mgral_recording::executeBatchList(unsigned int list) { REC("executeBatchList").n(list); }

void mgral_recording::deleteBatchLists(unsigned int first, int count) {
    REC("deleteBatchLists").n(first).n(count);
    // Removes the ids from `first` to first + count - 1, so 3 and 2 remove lists 3 and 4. Ids that
    // aren't live are skipped.
    for (int i = 0; i < count; ++i) m_lists.erase(first + static_cast<unsigned>(i));
}

// Ids as the real builder hands them out: lowest free id from 1.
unsigned int mgral_recording::newBatchList() {
    // With lists 1 and 3 live the search stops at 2.
    unsigned int id = 1;
    while (m_lists.count(id)) ++id;
    // Logged before m_recording changes, so this entry doesn't count as content of the new list.
    REC("newBatchList").n(id);
    m_lists[id] = true;
    m_recording = id;
    return id;
}

void mgral_recording::endBatchList() {
    // Logged before the reset, so the entry still bears the number of the list it closes.
    REC("endBatchList");
    m_recording = 0;
}

void mgral_recording::newTesselation() {
    REC("newTesselation");
    m_tessellating = true;
}

void mgral_recording::endTesselation() {
    REC("endTesselation");
    m_tessellating = false;
}

// Logs one contour with its points, whether or not a tesselation is open; no triangles are made.
void mgral_recording::addTesselationPolygon(tag_mpoint* points, int count) {
    REC("addTesselationPolygon").n(count).pts(points, count);
}

// The whole point grid is copied into the entry, without a check against columns and rows. Tile
// ids rise from 1 and are not reused.
unsigned int mgral_recording::createTerrainTile(const std::vector<tag_mpoint>& points,
                                                unsigned int columns, unsigned int rows) {
    REC("createTerrainTile").n(columns).n(rows).pts(points.data(), static_cast<int>(points.size()));
    return m_nextTile++;
}

void mgral_recording::deleteTerrainTile(unsigned int tile) { REC("deleteTerrainTile").n(tile); }

void mgral_recording::renderTextureOverTerrain(const std::vector<mGeoSector>&,
                                               const std::vector<unsigned int>& tiles,
                                               const std::vector<mGeoSector>&,
                                               std::vector<unsigned int> textures) {
    // Each group of ids follows its own count, so the two can be told apart: tiles 4, 5 and
    // texture 7 give 2, 4, 5, 1, 7. The sectors are not logged.
    Args a = REC("renderTextureOverTerrain").n(static_cast<double>(tiles.size()));
    for (unsigned int t : tiles) a.n(t);
    a.n(static_cast<double>(textures.size()));
    for (unsigned int t : textures) a.n(t);
}

// The grid and the second float array are left out. Null bounds are logged as two zeros, which
// keeps lighting at args[3].
void mgral_recording::volumeRendering(enumDVRType type, RegularGrid*, float* tfBounds,
                                      bool lighting, bool preintegration, float*, int bits,
                                      int components) {
    REC("volumeRendering")
        .n(type)
        .v(tfBounds, 2)
        .n(lighting)
        .n(preintegration)
        .n(bits)
        .n(components);
}

// The bounds take places 1 and 2, isoValue 3 and the colour 4 to 7, so lighting is at args[8].
void mgral_recording::isosurfaceRendering(enumDVRType type, RegularGrid*, float* tfBounds,
                                          float isoValue, float* colour, bool lighting, float*,
                                          int bits, int components) {
    REC("isosurfaceRendering")
        .n(type)
        .v(tfBounds, 2)
        .n(isoValue)
        .v(colour, 4)
        .n(lighting)
        .n(bits)
        .n(components);
}

// The colour is always logged as four values at places 4 to 7, even when singleColor is false;
// size follows at 8.
void mgral_recording::flowRendering(unsigned int list, int style, bool lighting, bool singleColor,
                                    float* colour, float size) {
    REC("flowRendering").n(list).n(style).n(lighting).n(singleColor).v(colour, 4).n(size);
}

// Moves no particles; the stored sets stay as they were added.
void mgral_recording::particleSystemUpdate(float time, float step) {
    REC("particleSystemUpdate").n(time).n(step);
}

void mgral_recording::particleSystemRender(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    // Numbers are kept as double, which holds ids exactly up to 2^53.
    REC("particleSystemRender").n(type).n(static_cast<double>(id));
}

void mgral_recording::particleSystemAdd(PARTICLE_SYSTEM_TYPE type, unsigned long id,
                                        const void* data) {
    REC("particleSystemAdd").n(type).n(static_cast<double>(id));
    // Keeps a copy under the id so that a test can look at the set later; adding the same id again
    // replaces it. The cast relies on the type, so other types and null data are only logged.
    if (type == PARTICLE_SYSTEM_WIND_STREAMLINE && data)
        particleSets[id] = *static_cast<const tagWINDSTREAM_PARTICLE_SET*>(data);
}

void mgral_recording::particleSystemRemove(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    REC("particleSystemRemove").n(type).n(static_cast<double>(id));
    // Other types leave the stored sets alone, and an unknown id erases nothing.
    if (type == PARTICLE_SYSTEM_WIND_STREAMLINE) particleSets.erase(id);
}
