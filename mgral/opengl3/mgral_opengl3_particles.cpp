/*
 * Hands wind particle calls to m_particles and replays flow-line lists through a flow renderer.
 * Particle calls do nothing while there is no particle system.
 */
#include "mgral/opengl3/FlowRenderer.h"
#include "mgral/opengl3/ParticleSystem.h"
#include "mgral/opengl3/mgral_opengl3.h"

// Wind particles and flow-line replay.

void mgral_opengl3::particleSystemUpdate(float time, float step) {
    if (!m_particles) return;
    // View and projection are read from the camera on each update, and the model matrix from the
    // stack top, so both must be set for the frame beforehand.
    mRender::mMatrix4x4<float> view, projection;
    m_view.camera.GetViewMatrix(&view);
    m_view.camera.GetProjectionMatrix(&projection);
    m_particles->Update(time, step, m_view.stack.top(), view, projection);
}

void mgral_opengl3::particleSystemRender(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    if (m_particles) m_particles->Render(type, id);
}

void mgral_opengl3::particleSystemAdd(PARTICLE_SYSTEM_TYPE type, unsigned long id,
                                      const void* data) {
    if (m_particles) m_particles->AddSystem(type, id, data);
}

void mgral_opengl3::particleSystemRemove(PARTICLE_SYSTEM_TYPE type, unsigned long id) {
    if (m_particles) m_particles->RemoveSystem(type, id);
}

void mgral_opengl3::flowRendering(unsigned int list, int style, bool lighting, bool singleColor,
                                  float* colour, float size) {
    if (!m_builder || !m_shaders) return;
    // Made on the first call and kept; the test above ensures that builder and shaders exist by
    // then.
    if (!m_flowRenderer) m_flowRenderer = new FlowRendererGLShader(this);
    m_flowRenderer->Render(list, style, lighting, singleColor, colour, size);
}
