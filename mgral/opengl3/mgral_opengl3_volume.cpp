#include <GL/glew.h>

#include <cmath>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/RegularGrid.h"
#include "mgral/opengl3/DVRRayCastingGLShader.h"
#include "mgral/opengl3/DVRTexture3dGLShader.h"
#include "mgral/opengl3/IsosurfaceMeshGL.h"
#include "mgral/opengl3/VolumeRendererCache.h"
#include "mgral/opengl3/glReducedTarget.h"
#include "mgral/opengl3/mgral_opengl3.h"

// The volume and isosurface entries: renderers kept from frame to frame in
// small caches, fed the frame's settings, then drawn.

namespace {

const size_t kVolumeRenderers = 3, kIsosurfaceRenderers = 2;

// Box renderers follow the view; shell renderers are always on the globe.
void followView(DVRBase* r, bool globe) {
    if (auto* box = dynamic_cast<DVRTexture3dGLShader*>(r)) box->setGlobe(globe);
}

// Fewer samples in the frames of a moving view.
void sampleQuickly(DVRBase* r, bool quick) {
    if (auto* box = dynamic_cast<DVRShaderSlicer<DVRTexture3d>*>(r)) box->setQuickSampling(quick);
    if (auto* shell = dynamic_cast<DVRShaderSlicer<DVRTexture3dSphere>*>(r))
        shell->setQuickSampling(quick);
}

void resize(DVRBase* r, int width, int height) {
    if (auto* box = dynamic_cast<DVRRayCastingGLShader*>(r)) box->Resize(width, height);
    if (auto* shell = dynamic_cast<DVRRayCastingSphereGLShader*>(r)) shell->Resize(width, height);
}

}  // namespace

void mgral_opengl3::volumeRendering(enumDVRType type, RegularGrid* grid, float* tfBounds,
                                    bool lighting, bool preintegration, float* clut, int bits,
                                    int components) {
    if (int(type) < 0 || int(type) > 3 || !grid || !tfBounds || !clut || !m_builder) return;
    if (!m_volumeRenderers) m_volumeRenderers = new VolumeRendererCache(kVolumeRenderers);
    const bool globe = getDimension() == GRAPHICS_3D_SPHERE;
    glBatchListBuilder* builder = m_builder;
    DVRBase* r = m_volumeRenderers->get(
        {int(type), bits, components, false}, grid->GetSerialNumber(), [&]() -> DVRBase* {
            switch (type) {
                case DVR_TEXTURE3D:
                    return new DVRTexture3dGLShader(bits, components, globe, builder);
                case DVR_TEXTURE3D_SPHERE:
                    return new DVRTexture3dSphereGLShader(bits, components, builder);
                case DVR_RAYCASTING:
                    return new DVRRayCastingGLShader(bits, components, globe, builder, false,
                                                     false);
                default:
                    return new DVRRayCastingSphereGLShader(bits, components, builder, false, false);
            }
        });
    if (!r) return;
    if (type == DVR_TEXTURE3D || type == DVR_RAYCASTING) followView(r, globe);
    r->EnableLighting(lighting);
    r->EnablePreintegration(preintegration);
    r->SetRegion(grid, tfBounds);
    sampleQuickly(r, m_viewMoving);
    // Every kind gets the opacity correction: the table means two samples
    // per voxel whatever the renderer's rate.
    r->SetCLUT(clut, true);
    // While the view moves, an eighth of the work: half the samples, at half the resolution.
    if (m_viewMoving && !m_reduced) m_reduced = new glReducedTarget(m_shaders);
    const bool reduced = m_viewMoving && m_reduced->begin();
    if (type == DVR_RAYCASTING || type == DVR_RAYCASTING_SPHERE) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        resize(r, viewport[2], viewport[3]);
    }
    r->Render();
    if (reduced) m_reduced->end();
}

void mgral_opengl3::isosurfaceRendering(enumDVRType type, RegularGrid* grid, float* tfBounds,
                                        float isoValue, float* colour, bool lighting, float*,
                                        int bits, int components) {
    if (type != DVR_RAYCASTING || !grid || !tfBounds || !m_builder) return;
    // Bricks hold (v - lo) / (hi - lo): so must the iso value. No range, no surface.
    const double span = double(tfBounds[1]) - double(tfBounds[0]);
    const double level = (double(isoValue) - double(tfBounds[0])) / span;
    if (span == 0.0 || !std::isfinite(level)) return;
    const bool globe = getDimension() == GRAPHICS_3D_SPHERE;
    if (!globe) {
        // In the box the surface is extracted once per grid and level and drawn as triangles.
        if (!m_isosurfaceMeshes)
            m_isosurfaceMeshes = new IsosurfaceMeshCache(m_shaders, kIsosurfaceRenderers);
        m_isosurfaceMeshes->get(*grid, isoValue)->draw(m_uniforms, colour, lighting);
        return;
    }
    if (!m_isosurfaceRenderers)
        m_isosurfaceRenderers = new VolumeRendererCache(kIsosurfaceRenderers);
    glBatchListBuilder* builder = m_builder;
    // On the globe the volume is a shell sector: the shell caster follows its curved faces.
    DVRBase* r = m_isosurfaceRenderers->get(
        {int(DVR_RAYCASTING_SPHERE), bits, components, lighting}, grid->GetSerialNumber(),
        [&]() -> DVRBase* {
            return new DVRRayCastingSphereGLShader(bits, components, builder, true, lighting);
        });
    auto* shell = dynamic_cast<DVRRayCastingSphereGLShader*>(r);
    if (!shell) return;
    shell->SetRegion(grid, tfBounds);
    resize(shell, m_view.viewportWidth, m_view.viewportHeight);
    shell->SetIsoValueColor(float(level), colour);
    shell->Render();
}
