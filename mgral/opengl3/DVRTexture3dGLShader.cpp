/*
 * Draws volume bricks as view-aligned slices through a shader effect, on top of a core class that
 * owns the region, the bricks and the slice geometry. A new region picks the texel format and
 * makes bricks, and a new colour table is corrected for the current sampling rate and uploaded.
 * Each frame then computes the sampling, refreshes the table if the rate has drifted, and draws
 * the bricks. The slicing last decided on is kept in m_cut, whose generation number tells which
 * bricks must record their slices again. Everything that touches textures or effects needs a
 * current GL context.
 */
#include "mgral/opengl3/DVRTexture3dGLShader.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "mgral/RegularGrid.h"
#include "mgral/mRenderMath.h"
#include "mgral/opengl3/DVRTables.h"
#include "mgral/opengl3/TextureBrickGL.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/glUniformBuffer.h"

namespace {

const size_t kTableFloats = 256 * 256 * 4;

// A brick that counts its texture uploads.
class CountingBrick : public TextureBrickGL {
  public:
    CountingBrick(int bits, int components, bool missing, bool height, bool spherical,
                  glBatchListBuilder* builder, unsigned internalFormat, unsigned format,
                  unsigned type, unsigned long channels, unsigned* uploads)
        : TextureBrickGL(bits, components, missing, height, spherical, builder, internalFormat,
                         format, type, channels),
          m_uploads(uploads) {}
    // SetRegion compares this counter before and after the core's work to learn how many bricks
    // were filled.
    void loadTexture() override {
        ++*m_uploads;
        TextureBrickGL::loadTexture();
    }

  private:
    // Not owned: it points at a counter inside the renderer that made the brick, so the brick must
    // not load textures after that renderer is gone.
    unsigned* m_uploads;
};

// Normals need the inverse transpose to stay perpendicular to surfaces under unequal scaling: for
// a model-view that doubles x, the x entry becomes 1/2 while y and z keep 1. Only the upper 3 x 3
// part is read, and a singular one returns before the division.
mRender::mMatrix3x3<float> normalMatrix(const mRender::mMatrix4x4<float>& mv) {
    const float a = mv(0, 0), b = mv(0, 1), c = mv(0, 2), d = mv(1, 0), e = mv(1, 1), f = mv(1, 2),
                g = mv(2, 0), h = mv(2, 1), i = mv(2, 2);
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    mRender::mMatrix3x3<float> n{};
    if (det == 0.0f) return n;
    // The inverse's transpose: the cofactors over the determinant.
    const float cof[9] = {e * i - f * h,    -(d * i - f * g), d * h - e * g,
                          -(b * i - c * h), a * i - c * g,    -(a * h - b * g),
                          b * f - c * e,    -(a * f - c * d), a * e - b * d};
    for (int k = 0; k < 9; ++k) n.m[k] = cof[k] / det;
    return n;
}

mRender::mVector3<float> rgb(const float* c) { return {c[0], c[1], c[2]}; }

}  // namespace

// Plain members get their values before loadEffect and initTextures, which read them. A null
// effectName still leaves "DVR" as the name but defines nothing, and a null builder leaves the
// shader manager null, so that loadEffect fails without touching GL.
template <class Core>
void DVRShaderSlicer<Core>::init(glBatchListBuilder* builder, const char* effectName) {
    m_builder = builder;
    m_effectName = effectName ? effectName : "DVR";
    m_shaderManager = nullptr;
    m_internalFormat = GL_R8;
    m_format = GL_RED;
    m_type = GL_UNSIGNED_BYTE;
    m_texelComponents = 1;
    m_missingIndex = m_heightIndex = 0;
    m_volumeUnit = 0;
    m_colormapUnit = 1;
    m_coordmapUnit = 2;
    m_textures[0] = m_textures[1] = m_textures[2] = 0;
    m_tableBuffer = nullptr;
    m_tableLoaded = false;
    m_fixOpacity = false;
    m_tableRate = 0;
    m_bricksMade = 0;
    if (builder) m_shaderManager = builder->shaderManager();
    if (effectName) loadEffect();  // else the subclass defines its own
    // Textures and the table buffer exist whatever happened to the effect,
    // so that table changes always have somewhere to go.
    initTextures();
}

template <class Core>
DVRShaderSlicer<Core>::~DVRShaderSlicer() {
    // The three textures are generated together, so the first name stands for all of them.
    delete[] m_tableBuffer;
    m_tableBuffer = nullptr;
    if (m_textures[0]) glDeleteTextures(3, m_textures);
    releaseEffect();
}

// An empty key means that this renderer holds no effect. Clearing it makes a second call harmless
// and keeps one definition matched by one UndefineEffect.
template <class Core>
void DVRShaderSlicer<Core>::releaseEffect() {
    if (m_shaderManager && !m_effectKey.empty())
        m_shaderManager->UndefineEffect(m_effectKey.c_str());
    m_effectKey.clear();
}

template <class Core>
bool DVRShaderSlicer<Core>::effectDefined() const {
    return m_shaderManager && !m_effectKey.empty() && m_shaderManager->effect(effectKey()) != 0;
}

// Dereferences the builder without a test, so callers must know there is one; Render and SetCLUT
// check before they call.
template <class Core>
glUniformBuffer& DVRShaderSlicer<Core>::uniforms() const {
    return *m_builder->uniforms();
}

// Gives up the old effect before asking for the new one, so a failure leaves the key empty. With
// both options on and no sphere grid, the key for "DVR" is "DVR[LIGHTING;PREINTEGRATED]". The
// counter includes attempts that fail, but not calls without a shader manager.
template <class Core>
int DVRShaderSlicer<Core>::loadEffect() {
    if (!m_shaderManager) return -1;
    releaseEffect();
    ++m_counters.effectDefinitions;
    // Keyed by name and define list: renderers with other options keep their own program.
    const std::string defines =
        dvr::effectDefines(this->lighting, this->preintegration, sphereGrid() != 0);
    const std::string key = m_effectName + "[" + defines + "]";
    if (!m_shaderManager->DefineSharedEffect(key.c_str(), m_effectName.c_str(), defines.c_str(), 2,
                                             0, "vVertex", 3, "vTexCoord0"))
        return -1;
    m_effectKey = key;
    return 0;
}

// Defines the effect anew even if construction already did, while initTextures creates only what
// does not exist yet.
template <class Core>
int DVRShaderSlicer<Core>::GraphicsInit() {
    if (loadEffect() != 0) return -1;
    initTextures();
    return 0;
}

// Can be called repeatedly, since the buffer and the textures are each guarded on their own. If
// the allocation fails no textures are made either, and the result is still 0; the table functions
// test the buffer themselves.
template <class Core>
int DVRShaderSlicer<Core>::initTextures() {
    if (!m_tableBuffer) {
        m_tableBuffer = new (std::nothrow) float[kTableFloats];
        if (!m_tableBuffer) {
            std::fprintf(stderr, "DVRTexture3dGLShader::initTextures(): memory allocation error\n");
            return 0;
        }
        // The default table is white with opacity rising from 0 to 1. It fills only the first 256
        // texels, which is the whole 1D table but just the first row of the 256 x 256 one; the
        // other rows stay zero until a pre-integration table is built.
        std::memset(m_tableBuffer, 0, kTableFloats * sizeof(float));
        for (int i = 0; i < 256; ++i) {
            m_tableBuffer[4 * i] = m_tableBuffer[4 * i + 1] = m_tableBuffer[4 * i + 2] = 1;
            m_tableBuffer[4 * i + 3] = float(i) / 255.0f;
        }
    }
    if (m_textures[0]) return 0;
    // Float texels: opacities corrected for many slices are far below 1/255.
    glGenTextures(3, m_textures);
    glBindTexture(GL_TEXTURE_1D, m_textures[0]);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA32F, 256, 0, GL_RGBA, GL_FLOAT, m_tableBuffer);
    // Nearest filtering returns table entries unmixed, and clamping keeps coordinates at the ends
    // from wrapping round to the opposite entry.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, m_textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 256, 256, 0, GL_RGBA, GL_FLOAT, m_tableBuffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_1D, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFlush();
    return 0;
}

// Lighting is a compile-time define of the effect, so a change needs another program; an unchanged
// value returns early to avoid that cost.
template <class Core>
void DVRShaderSlicer<Core>::EnableLighting(bool on) {
    if (on == this->lighting) return;
    this->lighting = on;
    loadEffect();
}

template <class Core>
void DVRShaderSlicer<Core>::EnablePreintegration(bool on) {
    if (on == this->preintegration) return;
    this->preintegration = on;
    // The next table counts as a change and builds the table of the new mode.
    std::memset(this->m_clut, 0, sizeof this->m_clut);
    // Stops Render from rebuilding the table out of the entries just cleared, should the sampling
    // rate change before the next SetCLUT.
    m_tableLoaded = false;
    m_cut.valid = false;  // the slice count depends on the mode
    loadEffect();
}

template <class Core>
int DVRShaderSlicer<Core>::SetRegion(const RegularGrid* grid, float* tfBounds) {
    if (!grid || !tfBounds) return -1;
    // Works out which texel channel holds the missing flag and which the height, 0 standing for
    // none. A lone extra channel follows the data, so it has index 1 for one component; when both
    // are present they take 1 and 2.
    if (grid->hasMissingData && grid->multiLevel) {
        m_missingIndex = 1;
        m_heightIndex = 2;
    } else if (grid->hasMissingData) {
        m_missingIndex = this->m_components;
        m_heightIndex = 0;
    } else if (grid->multiLevel) {
        m_missingIndex = 0;
        m_heightIndex = this->m_components;
    } else {
        m_missingIndex = m_heightIndex = 0;
    }
    // Must precede the core's SetRegion: besides the size, maxTextureSize sets the format members
    // that CreateTextureBrick hands to each new brick.
    if (this->m_maxTextureDim == 0)
        this->m_maxTextureDim = maxTextureSize(grid, this->m_bits, this->m_components);
    const unsigned uploads = m_counters.textureUploads, made = m_bricksMade;
    int result = Core::SetRegion(grid, tfBounds);
    // Every fill or refill of the core is followed by its upload.
    m_counters.brickFills += m_counters.textureUploads - uploads;
    // m_brickCut is keyed by brick address, and a new brick may be allocated where a deleted one
    // was. Without the clearing it could pass for a brick whose slices are already recorded.
    if (m_bricksMade != made) {  // new bricks: the old cut belongs to another volume
        m_cut.valid = false;
        m_brickCut.clear();
    }
    return result;
}

// Starts from the uncorrected m_clut every time, so that repeated uploads at different rates do
// not compound the opacity correction. The rate is remembered at the end for Render to compare
// with.
template <class Core>
void DVRShaderSlicer<Core>::uploadTable() {
    if (this->preintegration) {
        SetPreIntegrationTable(this->m_clut, m_fixOpacity);
    } else if (m_tableBuffer) {
        std::memcpy(m_tableBuffer, this->m_clut, sizeof this->m_clut);
        if (m_fixOpacity)
            for (int i = 0; i < 256; ++i)
                m_tableBuffer[4 * i + 3] =
                    dvr::correctedOpacity(m_tableBuffer[4 * i + 3], this->m_samplingRate);
        if (m_textures[0]) {
            glBindTexture(GL_TEXTURE_1D, m_textures[0]);
            glTexSubImage1D(GL_TEXTURE_1D, 0, 0, 256, GL_RGBA, GL_FLOAT, m_tableBuffer);
            glBindTexture(GL_TEXTURE_1D, 0);
            glFlush();
        }
        ++m_counters.colorMapUploads;
    }
    m_tableLoaded = true;
    m_tableRate = this->m_samplingRate;
}

// Uploads only when the core's SetCLUT returns true. With fixOpacity the sampling has to be
// computed before uploadTable, which reads m_samplingRate; this may also start a new cut.
template <class Core>
bool DVRShaderSlicer<Core>::SetCLUT(float* clut, bool fixOpacity) {
    if (!clut || !Core::SetCLUT(clut, fixOpacity)) return false;
    m_fixOpacity = fixOpacity;
    // The correction belongs to the rate of the view about to be drawn.
    if (fixOpacity && m_builder) CalculateSampling(uniforms().mvMatrix);
    uploadTable();
    return true;
}

// Overwrites the same buffer that the 1D table uses, so the buffer holds the table of one mode at
// a time.
template <class Core>
void DVRShaderSlicer<Core>::SetPreIntegrationTable(const float* clut, bool fixOpacity) {
    if (!clut || !m_tableBuffer) return;
    dvr::buildPreIntegrationTable(clut, fixOpacity, this->m_samplingRate, m_tableBuffer);
    if (m_textures[1]) {
        glBindTexture(GL_TEXTURE_2D, m_textures[1]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 256, GL_RGBA, GL_FLOAT, m_tableBuffer);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFlush();
    }
    ++m_counters.colorMapUploads;
}

// Voxels crossed by a unit of length along the view direction: the grid's
// cells in volume coordinates (on the globe those at the volume's centre,
// along east, north and up).
template <class Core>
double DVRShaderSlicer<Core>::voxelsPerUnit() const {
    // Each axis contributes the cells crossed along it, and the three combine as a vector length.
    // A view direction of (0.6, 0.8, 0) over cells of 0.5 and 0.25 gives 1.2 and 3.2, hence
    // sqrt(11.68), about 3.4 voxels per unit.
    const vec4& v = this->m_viewDir;
    const vec3& lo = this->m_volumeMin;
    const vec3& hi = this->m_volumeMax;
    const int* n = this->m_volumeDims;
    double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Spacing between grid points, so n points make n - 1 cells. An axis with a single point gets
    // 0 and is left out of the sum.
    double cells[3] = {n[0] > 1 ? (hi.x - lo.x) / (n[0] - 1) : 0.0,
                       n[1] > 1 ? (hi.y - lo.y) / (n[1] - 1) : 0.0,
                       n[2] > 1 ? (hi.z - lo.z) / (n[2] - 1) : 0.0};
    if (this->m_globe) {
        // Globe coordinates are degrees and a distance from the globe's centre, scaled here so
        // that the earth's radius is 1.
        const double radian = 3.14159265358979 / 180, earth = 6371110.0;
        const double lon = (lo.x + hi.x) / 2 * radian, lat = (lo.y + hi.y) / 2 * radian;
        const double r = (lo.z + hi.z) / 2 / earth;
        // At longitude and latitude 0 these are the x, y and z axes in turn: east (1, 0, 0), north
        // (0, 1, 0) and up (0, 0, 1).
        const double east[3] = {std::cos(lon), 0, -std::sin(lon)};
        const double north[3] = {-std::sin(lat) * std::sin(lon), std::cos(lat),
                                 -std::sin(lat) * std::cos(lon)};
        const double up[3] = {std::cos(lat) * std::sin(lon), std::sin(lat),
                              std::cos(lat) * std::cos(lon)};
        for (int c = 0; c < 3; ++c) {
            axes[0][c] = east[c];
            axes[1][c] = north[c];
            axes[2][c] = up[c];
        }
        // Degrees become arc lengths at the centre's radius, and a degree of longitude shrinks
        // with the cosine of the latitude.
        cells[0] *= radian * r * std::cos(lat);
        cells[1] *= radian * r;
        cells[2] /= earth;
    }
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        const double along = v.x * axes[a][0] + v.y * axes[a][1] + v.z * axes[a][2];
        // The absolute value lets bounds run downwards, and a zero cell is skipped rather than
        // divided by. If all three are zero the result is 0, and CalculateSampling keeps the
        // core's rate.
        if (std::fabs(cells[a]) > 0) sum += (along / cells[a]) * (along / cells[a]);
    }
    return std::sqrt(sum);
}

// Lets the core choose direction, slice count and spacing, adjusts them, then either falls back on
// the stored cut or stores the new one. Callers therefore see the values of the slices that will
// really be drawn.
template <class Core>
void DVRShaderSlicer<Core>::CalculateSampling(mat4 modelView) {
    Core::CalculateSampling(modelView);
    // Quick mode halves the slices over the same depth: 100 slices at spacing 1 span 99 and become
    // 50 at 99/49, about 2.02. Requiring more than 3 leaves at least 2 slices, so the divisor is
    // never zero.
    if (m_quick && this->m_numSlices > 3) {
        const double span = double(this->m_sliceSpacing) * (this->m_numSlices - 1);
        this->m_numSlices /= 2;
        this->m_sliceSpacing = float(span / (this->m_numSlices - 1));
    }
    // Slices per voxel along the view, voxels counted in the grid's own cells
    // (the core counts them in an index box turned by the model-view, which
    // differs for unequal cells and on the globe).
    const double depth = double(this->m_sliceSpacing) * (this->m_numSlices - 1);
    const double voxels = depth * voxelsPerUnit();
    // For example, 200 slices through 100 voxels give a rate of 2, at which opacities stay as they
    // are. Below one voxel the quotient could grow without bound, so the core's rate stands.
    if (voxels >= 1.0) this->m_samplingRate = float(this->m_numSlices / voxels);
    const vec4& d = this->m_viewDir;
    // The dot product is the cosine of the turn, given unit directions. It is measured from the
    // direction of the stored cut and not from the last frame, so many small turns add up until
    // they pass the limit.
    const float turn = d.x * m_cut.viewDir.x + d.y * m_cut.viewDir.y + d.z * m_cut.viewDir.z;
    const float limit = std::cos(kRecutDegrees * 3.14159265f / 180.0f);
    if (m_cut.valid && m_cut.preintegration == this->preintegration && m_cut.quick == m_quick &&
        turn >= limit) {
        // Nearly the same direction: keep the slices and their sampling.
        this->m_viewDir = m_cut.viewDir;
        this->m_farVertex = m_cut.farVertex;
        this->m_numSlices = m_cut.numSlices;
        this->m_sliceSpacing = m_cut.sliceSpacing;
        this->m_samplingRate = m_cut.samplingRate;
        return;
    }
    m_cut.valid = true;
    m_cut.preintegration = this->preintegration;
    m_cut.quick = m_quick;
    // Makes the recorded slices of all bricks outdated at once, without visiting them; each is
    // recorded again when it is next drawn.
    ++m_cut.generation;
    m_cut.viewDir = this->m_viewDir;
    m_cut.farVertex = this->m_farVertex;
    m_cut.numSlices = this->m_numSlices;
    m_cut.sliceSpacing = this->m_sliceSpacing;
    m_cut.samplingRate = this->m_samplingRate;
}

template <class Core>
int DVRShaderSlicer<Core>::Render() {
    if (!m_builder) return 0;
    // A copy, so one matrix serves both the sampling and the bricks throughout the frame.
    const mat4 modelView = uniforms().mvMatrix;
    CalculateSampling(modelView);
    // The opacity correction follows the sampling rate of the slices drawn.
    if (m_tableLoaded && m_fixOpacity &&
        std::fabs(this->m_samplingRate - m_tableRate) > kRateTolerance * m_tableRate)
        uploadTable();
    // Bound after a possible uploadTable, because that ends by unbinding the texture it wrote.
    // Unit 0 is made active again afterwards for the brick textures.
    glActiveTexture(GL_TEXTURE0 + m_colormapUnit);
    if (this->preintegration) glBindTexture(GL_TEXTURE_2D, m_textures[1]);
    else glBindTexture(GL_TEXTURE_1D, m_textures[0]);
    glActiveTexture(GL_TEXTURE0);
    // Slices are tested against the depth of what is already drawn but do not write their own,
    // which would let one translucent slice hide another. The caller's mask is saved here and put
    // back after the bricks.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDepthMask(GL_FALSE);
    glDisable(GL_DITHER);

    this->renderBricks(modelView);

    // Both targets are unbound because the mode decides which of the two was used.
    glActiveTexture(GL_TEXTURE0 + m_colormapUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_1D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, 0);
    glDepthMask(depthMask);
    glEnable(GL_DITHER);
    glFlush();
    return 0;
}

// Binds the brick's texture to the active unit, which Render has set to 0 to match m_volumeUnit. A
// brick is skipped if its effect cannot be used; otherwise the uniforms are set before the slices
// are drawn.
template <class Core>
void DVRShaderSlicer<Core>::renderBrick(TextureBrick* brick, const mat4& modelView,
                                        const mat4& inverseModelView) {
    if (!brick || !m_shaderManager) return;
    brick->bindTexture();
    if (!m_shaderManager->UseEffect(effectKey())) return;
    m_shaderManager->SetEffectData(effectKey(), "dimensions",
                                   vec3{float(brick->textureSize[0]), float(brick->textureSize[1]),
                                        float(brick->textureSize[2])});
    setShaderVariables();
    drawViewAlignedSlices(brick, modelView, inverseModelView);
    m_shaderManager->UnuseEffect(effectKey());
}

// For boxes this is a real matrix, scaling and shifting each axis from volume to texture
// coordinates. A volume range of 10 to 20 and a texture range of 0.25 to 0.75 give scale 0.05 and
// offset -0.25, so 20 maps to 0.75.
template <class Core>
void DVRShaderSlicer<Core>::setTexMatrix(TextureBrick* b) {
    mat4 t = mat4::identity();
    if (sphereGrid() == 0) {
        const float lo[3] = {b->volumeMin.x, b->volumeMin.y, b->volumeMin.z};
        const float hi[3] = {b->volumeMax.x, b->volumeMax.y, b->volumeMax.z};
        const float tlo[3] = {b->textureMin.x, b->textureMin.y, b->textureMin.z};
        const float thi[3] = {b->textureMax.x, b->textureMax.y, b->textureMax.z};
        for (int a = 0; a < 3; ++a) {
            // A flat axis maps onto its one texture coordinate.
            float s = hi[a] != lo[a] ? (thi[a] - tlo[a]) / (hi[a] - lo[a]) : 0.0f;
            t(a, a) = s;
            t(a, 3) = tlo[a] - s * lo[a];
        }
    } else {
        // On a sphere grid the matrix only carries 16 packed numbers: bounds, texture size and
        // texture range. It must not be multiplied with a position, and the effect has to unpack
        // the entries in exactly this order.
        const float rows[16] = {b->volumeMin.x,
                                b->volumeMax.x,
                                b->volumeMin.y,
                                b->volumeMax.y,
                                float(b->textureSize[0] - 1),
                                float(b->textureSize[1] - 1),
                                float(b->textureSize[2] - 1),
                                b->volumeMin.z,
                                b->textureMin.x,
                                b->textureMin.y,
                                b->textureMin.z,
                                b->volumeMax.z,
                                b->textureMax.x,
                                b->textureMax.y,
                                b->textureMax.z,
                                1.0f};
        std::memcpy(t.m, rows, sizeof rows);
    }
    m_shaderManager->SetEffectData(effectKey(), "texMatrix", t);
}

// A brick is outdated if it has no recording yet or if its recording belongs to an earlier cut.
template <class Core>
bool DVRShaderSlicer<Core>::slicesOutdated(TextureBrick* brick, const mat4&) {
    auto it = m_brickCut.find(brick);
    return it == m_brickCut.end() || it->second != m_cut.generation;
}

// Recording and drawing are separate, so while the cut holds a frame merely replays the stored
// slices. Old slices are removed before the core records new ones, and the generation is noted so
// that the next frame can skip the work.
template <class Core>
void DVRShaderSlicer<Core>::drawViewAlignedSlices(TextureBrick* brick, const mat4& modelView,
                                                  const mat4& inverseModelView) {
    if (this->preintegration || sphereGrid()) setTexMatrix(brick);
    const bool outdated = slicesOutdated(brick, modelView);  // keeps the brick's centre current
    if (brick->getNumberSlices() == 0 || outdated) {
        brick->RemoveSlices();
        Core::drawViewAlignedSlices(brick, modelView, inverseModelView);
        m_brickCut[brick] = m_cut.generation;
        ++m_counters.sliceRecordings;
    }
    brick->drawSlices();
    glFlush();
}

template <class Core>
void DVRShaderSlicer<Core>::setShaderVariables() {
    glShaderManager& s = *m_shaderManager;
    const glUniformBuffer& u = uniforms();
    // The inverse takes eye space back to volume space. Its third column, negated, is the viewing
    // direction and its fourth the eye's position: for a model-view that shifts by -5 in z they
    // are (0, 0, -1) and (0, 0, 5).
    const mat4 inverse = mRender::inv(u.mvMatrix);
    if (this->preintegration) {
        s.SetEffectData(effectKey(), "slabDistance", this->m_sliceSpacing);
        s.SetEffectData(effectKey(), "vDir",
                        vec4{-inverse.m[2], -inverse.m[6], -inverse.m[10], -inverse.m[14]});
        s.SetEffectData(effectKey(), "vPosition",
                        vec4{inverse.m[3], inverse.m[7], inverse.m[11], inverse.m[15]});
    }
    // Always: on the globe the effect finds texture coordinates, the shell's
    // bounds and the gradient's axes (east, north, up) from the position.
    s.SetEffectData(effectKey(), "sphereGrid", sphereGrid());
    if (this->lighting) {
        s.SetEffectData(effectKey(), "normalMatrix", normalMatrix(u.mvMatrix));
        s.SetEffectData(effectKey(), "ambientColor", rgb(u.ambientColor));
        s.SetEffectData(effectKey(), "diffuseColor", rgb(u.diffuseColor));
        s.SetEffectData(effectKey(), "specularColor", rgb(u.specularColor));
        s.SetEffectData(effectKey(), "specularPower", u.shininess);
        // The negated position points from the light towards the origin.
        s.SetEffectData(effectKey(), "lightDirection",
                        vec3{-u.lightPosition[0], -u.lightPosition[1], -u.lightPosition[2]});
    }
    s.SetEffectData(effectKey(), "mvMatrix", u.mvMatrix);
    s.SetEffectData(effectKey(), "mvpMatrix", u.mvpMatrix);
    // Samplers take the number of a texture unit, not a texture name, so these must agree with the
    // units bound in Render and renderBrick.
    s.SetEffectData(effectKey(), "colormap", m_colormapUnit);
    s.SetEffectData(effectKey(), "coordmap", m_coordmapUnit);
    s.SetEffectData(effectKey(), "volumeTexture", m_volumeUnit);
    s.SetEffectData(effectKey(), "zidx", m_heightIndex);
    s.SetEffectData(effectKey(), "midx", m_missingIndex);
    s.SetEffectData(effectKey(), "fast", this->m_fast);
}

template <class Core>
int DVRShaderSlicer<Core>::getTexImageParams(int bits, int components, bool missing, bool height,
                                             unsigned& internalFormat, unsigned& format,
                                             unsigned& type, unsigned long& texelComponents) {
    return dvr::texImageParams(bits, components, missing, height, internalFormat, format, type,
                               texelComponents);
}

// Also stores the texel format for this grid in the members, which the bricks made later depend
// on. An unsupported combination leaves the former format in place and gives 128 without probing.
template <class Core>
int DVRShaderSlicer<Core>::maxTextureSize(const RegularGrid* grid, int bits, int components) {
    GLint glMaximum = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &glMaximum);
    const bool missing = grid && grid->hasMissingData, height = grid && grid->multiLevel;
    if (dvr::texImageParams(bits, components, missing, height, m_internalFormat, m_format, m_type,
                            m_texelComponents) != 0)
        return 128;
    return dvr::probeTextureSize(glMaximum, [this](int edge) {
        // A proxy texture allocates nothing; GL reports its width, height and depth as zero when a
        // texture of that size and format cannot be had.
        glTexImage3D(GL_PROXY_TEXTURE_3D, 0, GLint(m_internalFormat), edge, edge, edge, 0, m_format,
                     m_type, nullptr);
        GLint w = 0, h = 0, d = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &d);
        return w != 0 && h != 0 && d != 0;
    });
}

// The count of bricks made is how SetRegion notices that the core has replaced its bricks. The
// format members must already be set, and a null grid yields null without being counted.
template <class Core>
TextureBrick* DVRShaderSlicer<Core>::CreateTextureBrick(const RegularGrid* grid) {
    if (!grid) return nullptr;
    ++m_bricksMade;
    return new CountingBrick(this->m_bits, this->m_components, grid->hasMissingData,
                             grid->multiLevel, this->m_globe, m_builder, m_internalFormat, m_format,
                             m_type, m_texelComponents, &m_counters.textureUploads);
}

// The member templates are defined in this source file, so another core class needs its own
// instantiation here before other sources can link against it.
template class DVRShaderSlicer<DVRTexture3d>;
template class DVRShaderSlicer<DVRTexture3dSphere>;

DVRTexture3dGLShader::DVRTexture3dGLShader(int bits, int components, bool globe,
                                           glBatchListBuilder* builder)
    : DVRShaderSlicer<DVRTexture3d>(builder, "DVR", bits, components, globe) {}

// The extra null argument picks construction without an effect, for subclasses such as the ray
// casters that load a different one. Textures and tables are still set up.
DVRTexture3dGLShader::DVRTexture3dGLShader(int bits, int components, bool globe,
                                           glBatchListBuilder* builder, std::nullptr_t)
    : DVRShaderSlicer<DVRTexture3d>(builder, nullptr, bits, components, globe) {}

void DVRTexture3dGLShader::setGlobe(bool globe) {
    if (globe == m_globe) return;
    m_globe = globe;
    // The bricks were made for the other geometry: build them again.
    m_regionState = RegionState();
    m_cut.valid = false;
    // An empty key means no effect is defined now, and a later loadEffect will pick up the new
    // setting by itself.
    if (!m_effectKey.empty()) loadEffect();  // the effect's globe switch follows
}

bool DVRTexture3dGLShader::slicesOutdated(TextureBrick* brick, const mat4& modelView) {
    // Also when the brick's centre moved in eye space (checked every frame,
    // so that the stored centre follows the view).
    brick->volumeBox();
    const bool moved = brick->centerPositionChanged(modelView);
    // The centre test has already run on its own line; placed directly in this expression, it
    // would be skipped whenever the first operand is true and the stored centre would fall behind.
    return DVRShaderSlicer<DVRTexture3d>::slicesOutdated(brick, modelView) || moved;
}

// Takes no globe flag, unlike the box renderer, and relies on the shared slicesOutdated, so a
// brick's slices depend on the cut alone and not on movement of its centre.
DVRTexture3dSphereGLShader::DVRTexture3dSphereGLShader(int bits, int components,
                                                       glBatchListBuilder* builder)
    : DVRShaderSlicer<DVRTexture3dSphere>(builder, "DVR", bits, components) {}

DVRTexture3dSphereGLShader::DVRTexture3dSphereGLShader(int bits, int components,
                                                       glBatchListBuilder* builder, std::nullptr_t)
    : DVRShaderSlicer<DVRTexture3dSphere>(builder, nullptr, bits, components) {}
