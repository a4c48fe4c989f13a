/*
 * Keeps the OpenGL state, the uniform values and the recording of batch lists for the toolkit in
 * step with the current dimension and view. The constructor loads the GL entry points and builds
 * the helpers; setupToolkit() then reads the viewport and sets the first GL state. View calls go
 * to m_view, and the matrices it yields are copied into m_uniforms, the block that the batch-list
 * builder and the terrain renderer are handed by address. Colours, line styles and lighting change
 * m_uniforms or the current stock shader, so they must be set before the drawing they are meant
 * for. A stencil mask takes two calls: enableStencilTest(true), then applyStencilTest() once the
 * mask shapes are drawn.
 */
#include "mgral/opengl3/mgral_opengl3.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mRenderMath.h"
#include "mgral/opengl3/IsosurfaceMeshGL.h"
#include "mgral/opengl3/VolumeRendererCache.h"
#include "mgral/opengl3/FlowRenderer.h"
#include "mgral/opengl3/ParticleSystem.h"
#include "mgral/opengl3/TerrainRendererGL.h"
#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glBatchListItem.h"
#include "mgral/opengl3/glMultisampleTarget.h"
#include "mgral/opengl3/glReducedTarget.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/mgral_resource_gl3.h"

namespace {

void setVec4(float* dst, float a, float b, float c, float d) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
}

}  // namespace

// Needs a current GL context, since glewInit() and the queries after it act on it. On failure it
// returns early with m_failed at 1 and helpers such as m_shaders and m_builder still null, so
// callers must check failed() before using the toolkit.
mgral_opengl3::mgral_opengl3(void*)
    : m_failed(0),
      m_textScale(1.0f),
      m_fonts{},
      m_builder(nullptr),
      m_shaders(nullptr),
      m_particles(nullptr),
      m_flowRenderer(nullptr),
      m_terrain(nullptr),
      m_volumeRenderers(nullptr),
      m_isosurfaceRenderers(nullptr),
      m_isosurfaceMeshes(nullptr),
      m_uniforms{},
      m_multisample(nullptr),
      m_reduced(nullptr),
      m_viewMoving(false),
      m_forwardCompatible(false),
      m_lighting(false),
      m_recording(false),
      m_keepSymbols(false),
      m_stencilApplied(false),
      m_recordingTextBoxes(false),
      m_textBoxesMasked(false),
      m_measuringLabels(false),
      m_labelsMasked(false),
      m_labelsWritten(false),
      m_tessellationMethod(1) {
    // Only fields are set here; the matching GL state follows in setupToolkit(), which passes
    // m_dimension to setDimension().
    m_dimension = GRAPHICS_3D_SPHERE;
    m_view.dimension = m_dimension;
    // Makes GLEW look up entry points without relying on the old extension string, which a core
    // profile does not provide.
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    // glewInit queries extensions the core profile refuses; drop those errors.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (err != GLEW_OK || !GLEW_VERSION_3_0) {
        if (err == GLEW_OK) err = 0;
        std::fprintf(stderr, "glewInit failed (%s)\n",
                     reinterpret_cast<const char*>(glewGetErrorString(err)));
        m_failed = 1;
        return;
    }
    GLint flags = 0;
    // The context flags can be queried from OpenGL 3.0 on, so this stays behind the version check.
    // setLineWidth() uses the result.
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    m_forwardCompatible = (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;
    m_view.viewportWidth = m_view.viewportHeight = 0;
    m_multisample = new glMultisampleTarget;
    // The shader manager comes first because the builder and the terrain renderer take it in their
    // constructors.
    m_shaders = new glShaderManager;
    m_shaders->setCurrentStockShader(GLT_SHADER_FLAT);
    m_builder = new glBatchListBuilder(m_shaders, &m_uniforms);
    m_particles = new ParticleSystemManagerGL;
    m_terrain = new TerrainRendererGL(m_shaders, &m_uniforms, true, 256, 256);

    m_uniforms.mvpMatrix = mRender::mMatrix4x4<float>::identity();
    m_uniforms.mvMatrix = mRender::mMatrix4x4<float>::identity();
    m_uniforms.projectionMatrix = mRender::mMatrix4x4<float>::identity();
    setVec4(m_uniforms.color, 0, 0, 0, 1);
    setVec4(m_uniforms.ambientColor, 0.1f, 0.1f, 0.1f, 1);
    setVec4(m_uniforms.diffuseColor, 0.8f, 0.8f, 0.8f, 1);
    setVec4(m_uniforms.specularColor, 0.6f, 0.6f, 0.6f, 1);
    m_uniforms.lightPosition[0] = 0;
    m_uniforms.lightPosition[1] = 0;
    m_uniforms.lightPosition[2] = 1;
    m_uniforms.shininess = 20.0f;
    m_uniforms.twoSideLighting = 1;
    m_uniforms.linePattern = 0;
    m_uniforms.textureUnit = 0;
    m_uniforms.lineFactor = 1;
    m_uniforms.viewportWidth = 0;
    m_uniforms.occluderRadius = 0;
    m_uniforms.quickLines = false;

    m_lighting = false;
    m_recording = false;
    m_keepSymbols = false;
    m_tessellationMethod = 1;
    // The symbol resource records through the builder, so it is made after it and deleted before
    // it.
    m_resource = new mgral_resource_gl3(m_builder);
    createFonts();
    m_font = 2;
}

mgral_opengl3::~mgral_opengl3() {
    // Renderers go before the batch-list builder and the shader manager.
    delete m_particles;
    m_particles = nullptr;
    delete m_flowRenderer;
    m_flowRenderer = nullptr;
    delete m_terrain;
    m_terrain = nullptr;
    delete m_volumeRenderers;
    m_volumeRenderers = nullptr;
    delete m_isosurfaceRenderers;
    m_isosurfaceRenderers = nullptr;
    delete m_isosurfaceMeshes;
    m_isosurfaceMeshes = nullptr;
    delete m_reduced;
    m_reduced = nullptr;
    releaseFonts();
    // Each texture goes together with its batch list, so this too has to run before the builder is
    // deleted.
    releaseTextures();
    // The symbol lists go while their builder is still there.
    delete m_resource;
    m_resource = nullptr;
    delete m_builder;
    m_builder = nullptr;
    delete m_shaders;
    m_shaders = nullptr;
    delete m_multisample;
    m_multisample = nullptr;
}

std::string mgral_opengl3::name() const { return "opengl3"; }

int mgral_opengl3::setupToolkit() {
    glClearColor(0, 0, 0, 1);
    // Edges are smoothed by multisampling (preDraw), not by the far slower line smoothing.
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    // The usual blend over what is already there: at alpha 0.25 a pixel becomes 0.25 of the new
    // colour plus 0.75 of the old, so translucent items depend on drawing order.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    // The size must be in m_view before setDimension() below, which skips the projection while
    // width and height are both 0.
    m_view.viewportWidth = vp[2];
    m_view.viewportHeight = vp[3];
    m_uniforms.viewportWidth = static_cast<float>(vp[2]);
    m_view.setConstants();
    setDimension(m_dimension);
    return 0;
}

// Blending, depth and culling state belongs to one context and is not shared along with textures
// or buffers, so a second context has to be given it again. The viewport, the view and the
// uniforms are left alone.
void mgral_opengl3::setupSharedContext() {
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    applyDimensionState();
}

void mgral_opengl3::exitToolkit(void*) {}

void mgral_opengl3::preDraw() {
    // The target is null when the constructor failed; the frame then goes straight to the bound
    // framebuffer. Pair each call with postDraw().
    if (m_multisample) m_multisample->begin();
}

void mgral_opengl3::postDraw() {
    if (m_multisample) m_multisample->end();
}

void mgral_opengl3::setMultisampling(bool on) {
    if (m_multisample) m_multisample->setSuspended(!on);
}

// A moving view's frames are the quick ones: their lines may stray a pixel and their volumes
// are drawn reduced.
void mgral_opengl3::setViewMoving(bool moving) {
    m_viewMoving = moving;
    m_uniforms.quickLines = moving;
}

void mgral_opengl3::setDimension(int dimension) {
    mgral_toolkit::setDimension(dimension);
    // Copied from m_dimension after the base call, not from the argument, so the view follows
    // whatever the base class has stored.
    m_view.dimension = m_dimension;
    applyDimensionState();
    updateOccluder();
    // Without a viewport there is no aspect ratio to build a projection from; setupToolkit() calls
    // this method again once it has read the size.
    if (m_view.viewportWidth == 0 && m_view.viewportHeight == 0) return;
    m_view.applyProjection(true);
}

void mgral_opengl3::applyDimensionState() {
    if (m_dimension != GRAPHICS_2D_PLANE) {
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        // A fragment at equal depth passes, so something drawn later on the same surface still
        // shows. The flat view has no depth test, and there drawing order alone decides.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    // The box view counts clockwise triangles as front faces. With back faces culled, geometry
    // wound for the globe would vanish there, and the reverse.
    glFrontFace(m_dimension == GRAPHICS_3D_CUBE ? GL_CW : GL_CCW);
}

void mgral_opengl3::resetCameraPosition() { m_view.resetCameraPosition(); }

void mgral_opengl3::setupProjectionViewport(int width, int height) {
    m_uniforms.viewportWidth = static_cast<float>(width);
    glViewport(0, 0, width, height);
    m_view.setViewport(width, height);
    m_uniforms.projectionMatrix = m_view.camera.projection;
    // The model-view stays as it was, so the product is rebuilt here; otherwise drawing after a
    // resize would still use the old projection until the next updateMatrices().
    m_uniforms.mvpMatrix = m_view.camera.projection * m_uniforms.mvMatrix;
}

// Call after a change to the camera or the matrix stack. The model-view is stored first because
// the product is built from it, and the occluder is refreshed because it depends on the stack
// depth.
void mgral_opengl3::updateMatrices() {
    m_uniforms.mvMatrix = m_view.modelView();
    m_uniforms.mvpMatrix = m_view.camera.projection * m_uniforms.mvMatrix;
    updateOccluder();
}

// The globe is the unit sphere of the scene's model space; a pushed placement (a symbol, a
// text) has a space of its own.
void mgral_opengl3::updateOccluder() {
    // On the globe with an empty stack the radius is 1; with one pushed matrix, or in another
    // dimension, it is 0.
    m_uniforms.occluderRadius =
        m_dimension == GRAPHICS_3D_SPHERE && m_view.stack.depth() == 0 ? 1.0f : 0.0f;
}

void mgral_opengl3::setupModelView(float translateX, float translateY, float scaleX, float scaleY) {
    m_view.setupModelView(translateX, translateY, scaleX, scaleY);
    updateMatrices();
}

void mgral_opengl3::setupModelView3(float* q, float* scale, float* translation) {
    m_view.setupModelView3(q, scale, translation);
    updateMatrices();
}

void mgral_opengl3::getClipPlanes(float* left, float* right, float* bottom, float* top,
                                  float* nearPlane, float* farPlane) {
    *left = m_view.clipLeft;
    *right = m_view.clipRight;
    *bottom = m_view.clipBottom;
    *top = m_view.clipTop;
    *nearPlane = m_view.clipNear;
    *farPlane = m_view.clipFar;
}

// Fills four ints: x, y, width and height.
void mgral_opengl3::getViewport(int* viewport) { glGetIntegerv(GL_VIEWPORT, viewport); }

// Returns 0 with the frame as RGBA bytes, bottom row first, or 1 when memory runs out. The buffer
// is reused while the size matches and is otherwise freed and allocated anew, so *pixels must be
// null or come from malloc, and the caller frees it. An 800 by 600 viewport takes 1,920,000 bytes.
int mgral_opengl3::getFramePixels(int* width, int* height, unsigned char** pixels) {
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    if (*pixels == nullptr || *width != vp[2] || *height != vp[3]) {
        *width = vp[2];
        *height = vp[3];
        std::free(*pixels);
        *pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(vp[2]) * vp[3] * 4));
        if (!*pixels) return 1;
    }
    // Inside a multisampled frame the resolved picture is read.
    const bool multisampled = m_multisample && m_multisample->active();
    if (multisampled) m_multisample->resolve();
    glFlush();
    glFinish();
    // Read what is being drawn into: a bound framebuffer object's colour
    // attachment, else the window's back buffer.
    GLint drawFbo = 0, readFbo = 0, readBuffer = 0, doubleBuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    // Asked again after resolve(): the resolved framebuffer is read only if the target is still
    // active, else the one bound for drawing.
    if (multisampled && m_multisample->active())
        drawFbo = static_cast<GLint>(m_multisample->resolved());
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo);
    if (drawFbo != 0) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
        glReadBuffer(doubleBuffer ? GL_BACK : GL_FRONT);
    }
    // Rows are packed without padding, as the buffer size assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(vp[0], vp[1], vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, *pixels);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glReadBuffer(readBuffer);
    return 0;
}

void mgral_opengl3::enableDepthTest(bool on) {
    if (on) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
}

bool mgral_opengl3::depthTestEnabled() const { return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE; }

// The box's planes in model space, carried into clip space through the
// inverse of the current model-view-projection.
void mgral_opengl3::clipToBox(bool on, float xmin, float xmax, float ymin, float ymax) {
    if (!m_shaders) return;
    float inverse[16];
    if (!on || !mRender::invert_matrix(m_uniforms.mvpMatrix.m, inverse)) {
        m_shaders->SetClipPlanes(nullptr);
        return;
    }
    // Each row gives the signed distance to one side, positive inside the box: with xmin 10, a
    // point at x 12 gives 2 and one at x 7 gives -3.
    const float model[4][4] = {
        {1, 0, 0, -xmin}, {-1, 0, 0, xmax}, {0, 1, 0, -ymin}, {0, -1, 0, ymax}};
    float planes[16];
    for (int p = 0; p < 4; ++p)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            // A clip-space point times the inverse is the model-space point, so folding the
            // inverse into the plane gives the same distance straight from clip coordinates.
            for (int i = 0; i < 4; ++i) sum += model[p][i] * inverse[i * 4 + j];
            planes[p * 4 + j] = sum;
        }
    m_shaders->SetClipPlanes(planes);
}

void mgral_opengl3::enableStencilTest(bool on) {
    if (!on) {
        // Writes come back on even when no mask was applied, so that a mask
        // left half-built cannot blank every later drawing.
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_stencilApplied = false;
        return;
    }
    // Starts a mask: shapes drawn from here on write 1 into the stencil and leave colour and depth
    // untouched, until applyStencilTest().
    glClearStencil(0);
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    // The clear wipes the label boxes out of the stencil as well, so they count as not written.
    m_labelsWritten = false;
    glStencilFunc(GL_ALWAYS, 1, 1);
    // The second and third operations both replace, so a fragment that fails the depth test still
    // marks the mask.
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    m_stencilApplied = false;
}

void mgral_opengl3::applyStencilTest() {
    m_stencilApplied = true;
    // Only the lowest bit is compared, so bits used for other masks do not matter: a stencil value
    // of 3 passes just as 1 does, while 2 fails. The test itself was switched on by
    // enableStencilTest(true), which must come first.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void mgral_opengl3::foregroundColor3f(float r, float g, float b) {
    setVec4(m_uniforms.color, r, g, b, 1.0f);
    // A colour set during recording is also noted on the list being recorded; outside recording
    // only the uniform changes.
    if (m_recording && m_builder->currentList()) m_builder->currentList()->perItemColor = true;
}

void mgral_opengl3::foregroundColor4f(float r, float g, float b, float a) {
    setVec4(m_uniforms.color, r, g, b, a);
    if (m_recording && m_builder->currentList()) m_builder->currentList()->perItemColor = true;
}

void mgral_opengl3::backgroundColor(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
}

void mgral_opengl3::updateBackgroundColor() {
    GLbitfield bits = GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (m_dimension != GRAPHICS_2D_PLANE) bits |= GL_DEPTH_BUFFER_BIT;
    // glClear obeys the write masks, so between enableStencilTest(true) and applyStencilTest() it
    // would leave colour and depth as they are.
    glClear(bits);
    m_labelsWritten = false;
}

float mgral_opengl3::getPointSize() {
    // The negative start value shows whether the query wrote anything; if not, the size is
    // reported as 1.
    GLfloat size = -1.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    return size < 0.0f ? 1.0f : size;
}

void mgral_opengl3::setPointSize(float size) { glPointSize(size); }

float mgral_opengl3::getLineWidth() {
    GLfloat width = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

// A forward-compatible context refuses widths above 1: lines stay thin there
// rather than raising a GL error at every call.
void mgral_opengl3::setLineWidth(float width) {
    if (m_forwardCompatible && width > 1.0f) {
        // Static, so the message appears once per process, not once per toolkit.
        static bool told = false;
        if (!told)
            std::fprintf(stderr,
                         "mgral_opengl3::setLineWidth(): the context is forward-compatible; lines "
                         "stay 1 pixel wide\n");
        told = true;
        width = 1.0f;
    }
    glLineWidth(width);
}

// The pattern is drawn by the line shaders; the factor stretches each bit
// over that many pixels (at least one).
void mgral_opengl3::setLineStyle(int factor, unsigned short pattern) {
    // In the uniform, 0 stands for a solid line, so the patterns 0 and 0xFFFF end up the same.
    m_uniforms.linePattern = pattern;
    m_uniforms.lineFactor = factor < 1 ? 1 : factor;
    // A full pattern is a solid line.
    if (pattern == 0xFFFF) m_uniforms.linePattern = 0;
}

bool mgral_opengl3::getLighting() { return m_lighting; }

void mgral_opengl3::setLighting(bool on) {
    m_lighting = on;
    // Read once before the switch, so the tests below compare against the shader that was current
    // on entry. Flat pairs with default light, and texture replace with the textured point light;
    // another shader stays current, and only m_lighting changes.
    const int s = m_shaders->currentStockShader();
    if (on) {
        if (s == GLT_SHADER_FLAT) m_shaders->setCurrentStockShader(GLT_SHADER_DEFAULT_LIGHT);
        if (s == GLT_SHADER_TEXTURE_REPLACE)
            m_shaders->setCurrentStockShader(GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF);
    } else {
        if (s == GLT_SHADER_DEFAULT_LIGHT) m_shaders->setCurrentStockShader(GLT_SHADER_FLAT);
        if (s == GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF)
            m_shaders->setCurrentStockShader(GLT_SHADER_TEXTURE_REPLACE);
    }
}

// The counters are static members shared by every toolkit in the process; take the difference of
// two readings to measure one frame.
unsigned long mgral_opengl3::drawCallCount() { return glBatchListItem::drawCalls; }

unsigned long mgral_opengl3::drawnVertexCount() { return glBatchListItem::drawnVertices; }

void mgral_opengl3::executeBatchList(unsigned int list) { m_builder->glCallList(list); }

void mgral_opengl3::deleteBatchLists(unsigned int first, int count) {
    m_builder->glDeleteLists(first, count);
}

// Returns 0 when no list id is free, and then no recording starts. Otherwise recording lasts until
// endBatchList().
unsigned int mgral_opengl3::newBatchList() {
    unsigned int id = m_builder->glGenLists(1);
    if (id == 0) return 0;
    m_builder->glNewList(id, 0);
    m_recording = true;
    return id;
}

void mgral_opengl3::endBatchList() {
    m_builder->glEndList();
    m_recording = false;
    // Keeping symbols holds for one recording only, so it has to be asked for again in the next
    // list.
    m_keepSymbols = false;
}

// Takes effect only between newBatchList() and endBatchList(); at other times the flag is set to
// false.
void mgral_opengl3::keepSymbolsInBatchList() { m_keepSymbols = m_recording; }
