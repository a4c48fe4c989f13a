// Many small marks in few draws: see glPrimitiveBatch.
#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/opengl3/glPrimitiveBatch.h"
#include "mgral/opengl3/mgral_opengl3.h"

namespace {

glPrimitiveBatch& collector() {
    static glPrimitiveBatch batch;
    return batch;
}

// A second collector, built with false, keeps text apart from other marks; the end calls tell the
// two apart by address.
glPrimitiveBatch& text_collector() {
    static glPrimitiveBatch batch(false);
    return batch;
}

}  // namespace

void mgral_opengl3::beginPrimitiveBatch() {
    // A begin made while any batch is open is dropped, so batches do not nest.
    if (m_dimension != GRAPHICS_2D_PLANE || m_recording || glPrimitiveBatch::active) return;
    glPrimitiveBatch::active = &collector();
}

void mgral_opengl3::endPrimitiveBatch() {
    if (glPrimitiveBatch::active != &collector()) return;
    // Cleared before the flush, so nothing run by flush finds a batch still open.
    glPrimitiveBatch::active = nullptr;
    collector().flush(m_shaders, m_uniforms.textureUnit);
}

void mgral_opengl3::beginTextBatch() {
    // Unlike beginPrimitiveBatch there is no dimension test: text is also gathered in 3D.
    if (glPrimitiveBatch::active || m_recording) return;
    glPrimitiveBatch::active = &text_collector();
}

void mgral_opengl3::endTextBatch() {
    if (glPrimitiveBatch::active != &text_collector()) return;
    glPrimitiveBatch::active = nullptr;
    text_collector().flush(m_shaders, m_uniforms.textureUnit);
}
