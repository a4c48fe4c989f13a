/*
 * Closing an open list copies its geometry into batches and its id into m_sliceLists; m_openId 0
 * means none is open, so endProxyGeometry then does nothing.
 */
#include "mgral/capture_brick_support.h"

unsigned CaptureBrick::startProxyGeometry(unsigned mode) {
    if (refuseLists) return 0;
    clearProxy();
    m_proxyMode = mode;
    m_openId = m_nextId++;
    return m_openId;
}

void CaptureBrick::endProxyGeometry() {
    if (!m_openId) return;
    batches.push_back({m_openId, m_proxyMode, m_proxyPositions, m_proxyTexCoords, m_proxyIndices});
    m_sliceLists.push_back(m_openId);
    m_openId = 0;
}

void CaptureBrick::RemoveSlices() {
    batches.clear();
    m_sliceLists.clear();
}
