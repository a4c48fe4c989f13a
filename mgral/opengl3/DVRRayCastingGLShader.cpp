/*
 * Draws a volume brick by GPU ray casting in two passes. The first writes the brick's back faces
 * into an offscreen colour and depth texture, where rays end; the second draws the front faces
 * with the ray-casting effect, which gets both textures to find those ends. init prepares the
 * effect and the offscreen buffer once, Render checks and records the frame's viewport and target
 * before handing over to the base class, and renderBrick runs both passes for one brick. The box
 * and sphere classes supply the faces and their winding to the shared template, and the box class
 * also caps the hole cut by the near plane.
 */
#include "mgral/opengl3/DVRRayCastingGLShader.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "mgral/TextureBrick.h"
#include "mgral/mRenderMath.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/glUniformBuffer.h"
#include "util/tag_mpoint.h"

namespace {

// Texture units for the two exit textures. They stay clear of unit 0, which is the active one when
// a brick binds its volume texture.
const int kColorUnit = 3, kDepthUnit = 4;

// Builds the inverse transpose of the upper 3x3 part as cofactors divided by the determinant,
// which keeps normals perpendicular under uneven scaling. For a scale of (2, 1, 1) the determinant
// is 2 and the diagonal becomes 0.5, 1, 1.
mRender::mMatrix3x3<float> normalMatrixOf(const mRender::mMatrix4x4<float>& mv) {
    const float a = mv(0, 0), b = mv(0, 1), c = mv(0, 2), d = mv(1, 0), e = mv(1, 1), f = mv(1, 2),
                g = mv(2, 0), h = mv(2, 1), i = mv(2, 2);
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    mRender::mMatrix3x3<float> n{};
    // A singular matrix has no inverse, so the zero matrix is returned instead of dividing by
    // zero.
    if (det == 0.0f) return n;
    const float cof[9] = {e * i - f * h,    -(d * i - f * g), d * h - e * g,
                          -(b * i - c * h), a * i - c * g,    -(a * h - b * g),
                          b * f - c * e,    -(a * f - c * d), a * e - b * d};
    for (int k = 0; k < 9; ++k) n.m[k] = cof[k] / det;
    return n;
}

mRender::mVector3<float> rgb(const float* c) { return {c[0], c[1], c[2]}; }

// The current framebuffer, viewport and the state the two passes change.
struct SavedState {
    GLint framebuffer, depthFunc, frontFace, cullMode;
    GLboolean depthTest, cull, blend, depthMask;
    GLfloat clearColor[4];
    GLfloat clearDepth;
    // Reads the state from GL on construction, so the object has to exist before the passes change
    // anything.
    SavedState() {
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        blend = glIsEnabled(GL_BLEND);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        framebuffer = 0;
    }
    // Works for glEnable capabilities; the depth mask is not one of them and is restored by its
    // own call.
    static void set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
    void restore() const {
        glDepthFunc(GLenum(depthFunc));
        glFrontFace(GLenum(frontFace));
        glCullFace(GLenum(cullMode));
        set(GL_DEPTH_TEST, depthTest);
        set(GL_CULL_FACE, cull);
        set(GL_BLEND, blend);
        glDepthMask(depthMask);
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        glClearDepth(clearDepth);
    }
};

// Units available to the fragment stage, used when no textureUnitQuery is installed. Needs a
// current GL context.
int glTextureUnits() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    return units;
}

}  // namespace

// Replaces the GL query for the unit count when set. As a static member of a template it exists
// once per Base, so setting it for the box caster leaves the sphere caster unchanged.
template <class Base>
int (*DVRRayCaster<Base>::textureUnitQuery)() = nullptr;

template <class Base>
void DVRRayCaster<Base>::init(bool isosurface, bool lighting) {
    // The fields are cleared before the unit check because the destructor tests these names for
    // zero, also when init returns early.
    m_isosurface = isosurface;
    m_initialised = false;
    m_viewport[0] = m_viewport[1] = m_viewport[2] = m_viewport[3] = 0;
    m_bufferSize[0] = m_bufferSize[1] = 0;
    m_fbo = m_colorTexture = m_depthTexture = 0;
    m_returnFramebuffer = 0;
    m_isoValue = 0;
    m_isoColor[0] = m_isoColor[1] = m_isoColor[2] = m_isoColor[3] = 1;
    m_colorFormat = m_colorType = m_depthFormat = m_depthType = 0;
    m_nearPlaneList = 0;
    const int units = textureUnitQuery ? textureUnitQuery() : glTextureUnits();
    // With too few units the object stays unusable: kind keeps its slicing value, no GL objects
    // are made and Render returns -1.
    m_usable = units > 3;
    if (!m_usable) return;
    // This adds to the present value, so init may run once per object; a second run would turn 2
    // into 4.
    this->kind += 2;  // the slicing kinds 0 and 1 become 2 and 3
    this->lighting = lighting;
    this->m_fast = 1;
    this->m_effectName = isosurface ? "Isosurface" : "DVRRayCast";
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    m_returnFramebuffer = bound;
    GraphicsInit();
}

template <class Base>
DVRRayCaster<Base>::~DVRRayCaster() {
    // The GL names are deleted here, so a matching context must be current. If the offscreen
    // buffer is still bound, the default framebuffer is bound first.
    if (m_fbo || m_colorTexture || m_depthTexture) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (GLuint(bound) == m_fbo) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_colorTexture) glDeleteTextures(1, &m_colorTexture);
    if (m_depthTexture) glDeleteTextures(1, &m_depthTexture);
    // The list belongs to the builder and is released through it, so the builder must outlive this
    // object.
    if (m_nearPlaneList && this->m_builder) this->m_builder->glDeleteLists(m_nearPlaneList, 1);
}

template <class Base>
int DVRRayCaster<Base>::GraphicsInit() {
    // Stays false until both steps succeed, and while it is false Render and renderBrick draw
    // nothing. A later call loads the effect again but keeps an existing m_fbo, so its textures
    // are not created twice.
    m_initialised = false;
    if (this->loadEffect() != 0) return -1;
    if (!m_fbo && initFramebuffer() != 0) return -1;
    m_initialised = true;
    return 0;
}

template <class Base>
int DVRRayCaster<Base>::initFramebuffer() {
    GLint viewport[4] = {0, 0, 0, 0}, bound = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // A viewport without area still gives a 1x1 buffer, since a zero-sized attachment would make
    // the framebuffer incomplete.
    const int w = viewport[2] > 0 ? viewport[2] : 1, h = viewport[3] > 0 ? viewport[3] : 1;
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);

    glGenTextures(1, &m_colorTexture);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The textures have a single level, so the filter must be one without mipmaps; the GL default
    // would leave them incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Tried from most to least precise, since the second pass reads these values back. The last
    // choice, GL_RGBA8, leaves 256 steps per channel.
    const GLenum colors[3][2] = {
        {GL_RGBA32F, GL_FLOAT}, {GL_RGBA16F, GL_FLOAT}, {GL_RGBA8, GL_UNSIGNED_BYTE}};
    GLenum status = 0;
    for (const auto& c : colors) {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(c[0]), w, h, 0, GL_RGBA, c[1], nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture,
                               0);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            // The accepted format and type are kept because Resize must allocate the same kind of
            // storage again. A format of 0 means that no candidate was accepted.
            m_colorFormat = c[0];
            m_colorType = c[1];
            break;
        }
    }
    if (!m_colorFormat) {
        std::fprintf(stderr, "Failed to create OpenGL color frame buffer object : %d\n",
                     int(status));
        // The caller's framebuffer is put back on the failure path too, otherwise later drawing
        // would land offscreen.
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        glBindTexture(GL_TEXTURE_2D, 0);
        return -1;
    }
    glGenTextures(1, &m_depthTexture);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison off, the shader reads the stored depth itself and not the result of a depth
    // test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    const GLenum depths[3][2] = {{GL_DEPTH_COMPONENT32F, GL_FLOAT},
                                 {GL_DEPTH_COMPONENT24, GL_UNSIGNED_INT},
                                 {GL_DEPTH_COMPONENT16, GL_UNSIGNED_SHORT}};
    // Completeness is now checked with the colour attachment in place, so a depth format passes
    // when it works together with the chosen colour format.
    for (const auto& d : depths) {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(d[0]), w, h, 0, GL_DEPTH_COMPONENT, d[1], nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture,
                               0);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            m_depthFormat = d[0];
            m_depthType = d[1];
            break;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!m_depthFormat) {
        std::fprintf(stderr, "Failed to create OpenGL depth frame buffer object : %d\n",
                     int(status));
        return -1;
    }
    // Recorded after both attachments succeed; Resize compares against this size to skip needless
    // reallocation.
    m_bufferSize[0] = w;
    m_bufferSize[1] = h;
    return 0;
}

template <class Base>
void DVRRayCaster<Base>::Resize(int width, int height) {
    // Does nothing without both textures, for an empty size or for the present size. renderBrick
    // leaves the viewport alone, so the buffer must be at least as large as the viewport, or
    // pixels beyond its edge get no exit.
    if (!m_colorTexture || !m_depthTexture || width <= 0 || height <= 0) return;
    if (width == m_bufferSize[0] && height == m_bufferSize[1]) return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glActiveTexture(GL_TEXTURE0 + kColorUnit);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    // New storage is given to the same texture name, so the attachment to m_fbo remains valid and
    // no new framebuffer is needed. The old contents are lost, which is harmless because
    // renderBrick clears before drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(m_colorFormat), width, height, 0, GL_RGBA, m_colorType,
                 nullptr);
    glActiveTexture(GL_TEXTURE0 + kDepthUnit);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(m_depthFormat), width, height, 0, GL_DEPTH_COMPONENT,
                 m_depthType, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + kColorUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    m_bufferSize[0] = width;
    m_bufferSize[1] = height;
}

template <class Base>
void DVRRayCaster<Base>::SetIsoValueColor(float value, const float* rgba) {
    // A null colour keeps the earlier one, which init sets to opaque white. A NaN or infinite
    // value makes Render skip the isosurface.
    m_isoValue = value;
    if (rgba)
        for (int c = 0; c < 4; ++c) m_isoColor[c] = rgba[c];
}

template <class Base>
int DVRRayCaster<Base>::Render() {
    // Returns -1 when the hardware check failed and 0 when there is nothing to draw yet; otherwise
    // the result is that of the base class.
    if (!m_usable) return -1;
    // Without effect or exit buffer a back-face pass would paint the screen.
    if (!m_initialised || !this->effectDefined()) return 0;
    // setShaderVariables later passes the width and height of this viewport to the lighting code
    // as winsize.
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    // Read at every frame: tests, benchmarks and exports draw elsewhere.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_returnFramebuffer);
    if (m_isosurface && !std::isfinite(m_isoValue)) return 0;
    return Base::Render();
}

template <class Base>
void DVRRayCaster<Base>::renderBrick(TextureBrick* brick, const mat4& modelView,
                                     const mat4& inverseModelView) {
    if (!brick || !m_initialised) return;
    // Taken before the first state change, so that restore returns to what the caller had.
    SavedState saved;
    // Exits: the nearest back face of a cleared buffer (the shell is not convex).
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    // glClear obeys the depth mask, so writing must be enabled first or old depths would survive.
    // The clear also removes the exits of a brick drawn earlier.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Together with the clear depth of 1 this keeps the nearest back face: of two at depths 0.4
    // and 0.7, the one at 0.4 remains whatever the drawing order.
    glDepthFunc(GL_LESS);
    renderBackface(brick);

    // Entries, marched to the exits into the frame's own framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_returnFramebuffer));
    // renderBackface turned blending off. Culling and the front-face winding are still as it left
    // them, so switching the culled side to GL_BACK is enough to get the entry faces; the passes
    // cannot be swapped without setting these again.
    glEnable(GL_BLEND);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    // A translucent volume follows the caller's choice of depth testing. An isosurface keeps the
    // test on because GL writes no depth while it is disabled.
    if (!saved.depthTest && !m_isosurface) glDisable(GL_DEPTH_TEST);
    glDepthMask(m_isosurface ? GL_TRUE : GL_FALSE);
    raycastingPass(brick, modelView, inverseModelView);
    // The framebuffer is not part of the restored state; m_returnFramebuffer simply stays bound.
    saved.restore();
    if (!m_isosurface) glDepthMask(GL_FALSE);  // the base restores the mask after all bricks
}

template <class Base>
void DVRRayCaster<Base>::renderBackface(TextureBrick* brick) {
    // The brick's far faces into whatever buffer and depth test are set.
    glEnable(GL_CULL_FACE);
    // The winding is set so that GL_FRONT means the outer side of the solid; culling it leaves the
    // far faces. Winding and culling are not put back here, as the caller relies on them and
    // restores them later.
    glFrontFace(outsideWinding());
    glCullFace(GL_FRONT);
    glDisable(GL_BLEND);
    glShaderManager* shaders = this->m_shaderManager;
    // The stock shader selection is shared through the shader manager, so it is remembered and put
    // back after the faces are drawn.
    const int stock = shaders->currentStockShader();
    shaders->setCurrentStockShader(GLT_SHADER_SHADED);
    drawFaces(brick);
    shaders->setCurrentStockShader(stock);
}

template <class Base>
float DVRRayCaster<Base>::nearDistance() const {
    const mat4& p = this->uniforms().projectionMatrix;
    // Perspective: z_clip = m10 z + m11, w = -z; orthographic: w = 1.
    if (p.m[14] != 0.0f) {
        // The near plane is where z_clip = -w, which gives the distance m11 / (m10 - 1). With near
        // 1 and far 3, m10 is -2 and m11 is -3, so -3 / -3 = 1.
        float d = p.m[10] - 1.0f;
        return d != 0.0f ? std::fabs(p.m[11] / d) : 0.01f;
    }
    // With w = 1 the same condition gives (1 + m11) / m10. For near 1 and far 3, m10 is -1 and m11
    // is -2, so -1 / -1 = 1. A zero m10 falls back to 0.01.
    return p.m[10] != 0.0f ? (1.0f + p.m[11]) / p.m[10] : 0.01f;
}

template <class Base>
int DVRRayCaster<Base>::raycastingPass(TextureBrick* brick, const mat4& modelView,
                                       const mat4& inverseModelView) {
    glShaderManager* shaders = this->m_shaderManager;
    const unsigned program = shaders->UseEffect(this->effectKey());
    // Without a program nothing is drawn and 0 is returned, before any texture binding has
    // changed.
    if (!program) return 0;
    glActiveTexture(GL_TEXTURE0 + kColorUnit);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    glActiveTexture(GL_TEXTURE0 + kDepthUnit);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    // Unit 0 is made active again before the brick binds its texture, so the exit texture bindings
    // are not touched; the 3D texture is unbound from that unit at the end.
    glActiveTexture(GL_TEXTURE0);
    brick->bindTexture();
    setShaderVariables();
    this->setTexMatrix(brick);
    shaders->SetEffectData(
        this->effectKey(), "dimensions",
        mRender::mVector3<float>{float(brick->textureSize[0]), float(brick->textureSize[1]),
                                 float(brick->textureSize[2])});
    // Faces and cap are drawn under the same effect and uniforms, so rays starting on the cap are
    // marched like those starting on a face.
    drawFaces(brick);
    drawNearCap(brick, modelView, inverseModelView);
    shaders->UnuseEffect(this->effectKey());
    // The exit textures are released because the next back-face pass renders into them, and
    // sampling a texture that is also the render target is undefined in GL.
    glActiveTexture(GL_TEXTURE0 + kDepthUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + kColorUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, 0);
    return int(program);
}

template <class Base>
void DVRRayCaster<Base>::setShaderVariables() {
    glShaderManager& s = *this->m_shaderManager;
    const glUniformBuffer& u = this->uniforms();
    const char* e = this->effectKey();
    s.SetEffectData(e, "mvpMatrix", u.mvpMatrix);
    // Derived from the model-view matrix for each call, as is the projection inverse below, so
    // both follow the current uniforms.
    s.SetEffectData(e, "normalMatrix", normalMatrixOf(u.mvMatrix));
    s.SetEffectData(e, "projectionMatrix", u.projectionMatrix);
    s.SetEffectData(e, "projectionMatrixInverse", mRender::inv(u.projectionMatrix));
    s.SetEffectData(e, "colorBufferTexture", kColorUnit);
    s.SetEffectData(e, "depthBufferTexture", kDepthUnit);
    // An isosurface needs one value and one colour, while a volume needs the units of its colour
    // and coordinate maps; each effect gets just its own set.
    if (m_isosurface) {
        s.SetEffectData(e, "isovalue", m_isoValue);
        s.SetEffectData(
            e, "isocolor",
            mRender::mVector4<float>{m_isoColor[0], m_isoColor[1], m_isoColor[2], m_isoColor[3]});
    } else {
        s.SetEffectData(e, "colormap", this->m_colormapUnit);
        s.SetEffectData(e, "coordmap", this->m_coordmapUnit);
    }
    s.SetEffectData(e, "volumeTexture", this->m_volumeUnit);
    s.SetEffectData(e, "zidx", this->m_heightIndex);
    s.SetEffectData(e, "midx", this->m_missingIndex);
    s.SetEffectData(e, "fast", this->m_fast);
    s.SetEffectData(e, "sampleCount", this->m_numSlices);
    s.SetEffectData(e, "samplingRate", this->m_samplingRate);
    s.SetEffectData(e, "sphereGrid", this->sphereGrid());
    if (this->lighting) {
        s.SetEffectData(e, "ambientColor", rgb(u.ambientColor));
        s.SetEffectData(e, "diffuseColor", rgb(u.diffuseColor));
        s.SetEffectData(e, "specularColor", rgb(u.specularColor));
        s.SetEffectData(e, "specularPower", u.shininess);
        // The stored light position is negated to point from the light towards the scene: a light
        // at (0, 0, 1) gives the direction (0, 0, -1).
        s.SetEffectData(e, "lightDirection",
                        mRender::mVector3<float>{-u.lightPosition[0], -u.lightPosition[1],
                                                 -u.lightPosition[2]});
        s.SetEffectData(e, "winsize",
                        mRender::mVector3<float>{float(m_viewport[2]), float(m_viewport[3]), 1});
    }
}

// The template bodies live in this source file, so other files can link against these two
// instantiations; a further Base needs its own line here.
template class DVRRayCaster<DVRTexture3dGLShader>;
template class DVRRayCaster<DVRTexture3dSphereGLShader>;

// The two flags go to the ray caster and the remaining arguments on to the slicing base.
DVRRayCastingGLShader::DVRRayCastingGLShader(int bits, int components, bool globe,
                                             glBatchListBuilder* builder, bool isosurface,
                                             bool lighting)
    : DVRRayCaster<DVRTexture3dGLShader>(isosurface, lighting, bits, components, globe, builder) {}

void DVRRayCastingGLShader::drawFaces(TextureBrick* brick) { brick->drawVolumeFaces(); }

// Draws nothing, because the faces of this class come from drawFaces, which asks the brick for
// them.
void DVRRayCastingGLShader::drawVolumeFaces(const BBox&, const BBox&, int) {}

// Box faces run counter-clockwise seen from outside. Both passes depend on this value: the wrong
// one would swap entries and exits.
unsigned DVRRayCastingGLShader::outsideWinding() const { return GL_CCW; }

void DVRRayCastingGLShader::drawNearCap(TextureBrick* brick, const mat4& modelView,
                                        const mat4& inverseModelView) {
    if (m_globe) return;  // spherified faces are not planar: no cap
    drawFrontPlane(brick->volumeBox(), BBox(brick->textureMin, brick->textureMax), modelView,
                   inverseModelView);
}

// Where the near plane cuts the brick, rays start on a cap just past it (its
// front faces there are clipped away).
void DVRRayCastingGLShader::drawFrontPlane(const BBox& volumeBox, const BBox& textureBox,
                                           const mat4& modelView, const mat4& inverseModelView) {
    BBox eyeBox = volumeBox;
    eyeBox.transform(modelView);
    // Slightly beyond the near plane, so that rounding does not clip the cap: a near distance of 1
    // gives 1.001. The negated test below also turns a NaN or negative distance into 0.01.
    float distance = nearDistance() * 1.001f;
    if (!(distance > 0.01f)) distance = 0.01f;
    vec4 point = mRender::transformed(inverseModelView, vec4{0, 0, -distance, 1});
    // The third row of the model-view matrix is the eye's z axis expressed in object space, which
    // is the normal of a plane parallel to the near plane. A near-zero row is left as it is to
    // avoid dividing by zero.
    vec4 normal{modelView.m[8], modelView.m[9], modelView.m[10], 0};
    float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length >= 1.1920929e-7f) {
        normal.x /= length;
        normal.y /= length;
        normal.z /= length;
    }
    // Six entries suffice because a plane cuts a box in at most six corners.
    vec4 verts[6] = {}, texVerts[6] = {}, eyeVerts[6] = {};
    int order[6] = {0, 1, 2, 3, 4, 5};
    const int count = DVRTexture3d::intersect(point, normal, volumeBox, verts, textureBox, texVerts,
                                              eyeBox, eyeVerts);
    // Fewer than three points span no area, as when the plane misses the brick or touches it at a
    // corner or edge.
    if (count < 3) return;
    // The fan below joins neighbouring entries, so the corners must run round the polygon; an
    // unsorted order would give overlapping triangles and gaps.
    DVRTexture3d::findVertexOrder(eyeVerts, order, count);
    // The cap depends on the view and the brick, so the list is rebuilt on each call. One list is
    // held at a time, and 0 means none.
    if (m_nearPlaneList) m_builder->glDeleteLists(m_nearPlaneList, 1);
    m_nearPlaneList = m_builder->glGenLists(1);
    if (!m_nearPlaneList) return;
    std::vector<tag_mpoint> positions(count + 1), texCoords(count + 1);
    tag_mpoint mean{0, 0, 0}, meanTex{0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const vec4& v = verts[order[i]];
        const vec4& t = texVerts[order[i]];
        positions[i + 1] = {v.x, v.y, v.z};
        texCoords[i + 1] = {t.x, t.y, t.z};
        mean.x += v.x / count;
        mean.y += v.y / count;
        mean.z += v.z / count;
        meanTex.x += t.x / count;
        meanTex.y += t.y / count;
        meanTex.z += t.z / count;
    }
    // Vertex 0 is the average of the corners, which lies inside the convex polygon, and the
    // corners follow from index 1.
    positions[0] = mean;
    texCoords[0] = meanTex;
    std::vector<unsigned> indices;
    for (int i = 0; i < count; ++i) {
        indices.push_back(0);
        indices.push_back(unsigned(1 + i));
        // The modulo closes the fan. Four corners give (0,1,2), (0,2,3), (0,3,4) and (0,4,1),
        // which makes 12 indices.
        indices.push_back(unsigned(1 + (i + 1) % count));
    }
    // Recording the cap selects another list in the builder, so the caller's current list is
    // remembered and set again afterwards.
    glBatchList* current = m_builder->currentList();
    m_builder->glNewList(m_nearPlaneList, 0);
    m_builder->glNewListItem(GL_TRIANGLES, positions.data(), texCoords.data(), count + 1,
                             indices.data(), int(indices.size()));
    m_builder->glEndList();
    m_builder->setCurrentList(current);
    // The fan faces the eye whichever way the order ran.
    GLboolean cull = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    m_builder->glCallList(m_nearPlaneList);
    if (cull) glEnable(GL_CULL_FACE);
}

DVRRayCastingSphereGLShader::DVRRayCastingSphereGLShader(int bits, int components,
                                                         glBatchListBuilder* builder,
                                                         bool isosurface, bool lighting)
    : DVRRayCaster<DVRTexture3dSphereGLShader>(isosurface, lighting, bits, components, builder) {}

// Uses the brick's curved shell in both passes, so entries and exits lie on the same surface.
void DVRRayCastingSphereGLShader::drawFaces(TextureBrick* brick) {
    brick->drawSphericalShellFaces();
}

// Shell triangles run counter-clockwise seen from inside the solid.
unsigned DVRRayCastingSphereGLShader::outsideWinding() const { return GL_CW; }
