#include <GL/glew.h>

#include <algorithm>
#include <array>

#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/mgral_opengl3.h"

// The text boxes go into stencil bit 2; bit 1 stays the mask of the canvas or the province,
// so what is drawn over the texts keeps to that mask and leaves the texts' boxes out.

namespace {

const float kMargin = 2.5f;  // pixels kept clear about a text's glyphs

}  // namespace

void mgral_opengl3::recordTextBoxes(bool on) {
    if (on) m_textBoxes.clear();
    m_recordingTextBoxes = on;
}

void mgral_opengl3::maskTextBoxes(bool on) {
    if (on == m_textBoxesMasked || (on && m_textBoxes.empty())) return;
    if (on) stencilBoxes(m_textBoxes);
    else {
        clearBoxes();
        restoreStencilTest();
    }
    m_textBoxesMasked = on;
}

void mgral_opengl3::measureLabels(bool on) {
    if (on) m_labelBoxes.clear();
    m_measuringLabels = on;
    if (on && m_labelsWritten) clearBoxes();
}

// The boxes stay in the stencil until it is cleared (a layer's mask, the map's text boxes, the
// next frame): the lines of every isoline and layer after the first are masked by them for a
// change of the stencil test.
void mgral_opengl3::maskLabels(bool on) {
    if (on == m_labelsMasked || m_textBoxesMasked || m_labelBoxes.empty()) return;
    m_labelsMasked = on;
    if (!on) {
        restoreStencilTest();
        return;
    }
    if (!m_labelsWritten) {
        stencilBoxes(m_labelBoxes);
        m_labelsWritten = true;
        return;
    }
    glEnable(GL_STENCIL_TEST);
    if (m_stencilApplied) glStencilFunc(GL_EQUAL, 1, 3);
    else glStencilFunc(GL_EQUAL, 0, 2);
}

void mgral_opengl3::clearBoxes() {
    glStencilMask(2);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilMask(~0u);
    m_labelsWritten = false;
}

void mgral_opengl3::restoreStencilTest() {
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (m_stencilApplied) glStencilFunc(GL_EQUAL, 1, 1);
    else glDisable(GL_STENCIL_TEST);
}

void mgral_opengl3::stencilBoxes(const std::vector<float>& boxes) {
    std::vector<tag_mpoint> nodes;
    std::vector<unsigned int> triangles;
    for (size_t i = 0; i + 3 < boxes.size(); i += 4) {
        const float x0 = boxes[i] - kMargin, y0 = boxes[i + 1] - kMargin;
        const float x1 = boxes[i + 2] + kMargin, y1 = boxes[i + 3] + kMargin;
        const unsigned int n = static_cast<unsigned int>(nodes.size());
        nodes.push_back({x0, y0, 0});
        nodes.push_back({x1, y0, 0});
        nodes.push_back({x1, y1, 0});
        nodes.push_back({x0, y1, 0});
        for (unsigned int k : {0u, 1u, 2u, 0u, 2u, 3u}) triangles.push_back(n + k);
    }
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(2);
    glStencilFunc(GL_ALWAYS, 2, 2);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // Window pixels straight to clip space, no globe in front of them, no walls of the box.
    std::array<float, 16> planes{};
    const float* clip = m_shaders ? m_shaders->clipPlanes() : nullptr;
    if (clip) std::copy(clip, clip + 16, planes.begin());
    if (clip) m_shaders->SetClipPlanes(nullptr);
    const float w = static_cast<float>(std::max(m_view.viewportWidth, 1));
    const float h = static_cast<float>(std::max(m_view.viewportHeight, 1));
    mRender::mMatrix4x4<float> pixels = mRender::mMatrix4x4<float>::identity();
    pixels(0, 0) = 2 / w;
    pixels(0, 3) = -1;
    pixels(1, 1) = 2 / h;
    pixels(1, 3) = -1;
    m_uniforms.mvpMatrix = pixels;
    m_uniforms.mvMatrix = mRender::mMatrix4x4<float>::identity();
    m_uniforms.occluderRadius = 0;
    drawGeometricObject(4, nodes.data(), static_cast<int>(nodes.size()), triangles.data(),
                        static_cast<int>(triangles.size()));
    if (clip) m_shaders->SetClipPlanes(planes.data());
    updateMatrices();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    if (depth) glEnable(GL_DEPTH_TEST);
    glStencilMask(~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Inside the applied mask (bit 1 set) and outside the texts (bit 2 clear).
    if (m_stencilApplied) glStencilFunc(GL_EQUAL, 1, 3);
    else glStencilFunc(GL_EQUAL, 0, 2);
}
