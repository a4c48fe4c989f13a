/*
 * Supplies the neutral behaviour a toolkit inherits when it has no use for an optional operation:
 * empty bodies, null handles and zero results. Only the font slot and the dimension are really
 * stored here.
 */
#include "mgral/mgral_toolkit.h"

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mgral_resource.h"

mgral_toolkit::mgral_toolkit() : m_resource(nullptr), m_font(0), m_dimension(GRAPHICS_3D_SPHERE) {}

// Deleting null does nothing, so a toolkit that never made a resource is fine.
mgral_toolkit::~mgral_toolkit() { delete m_resource; }

void mgral_toolkit::setDimension(int dimension) {
    // The cast turns negative values into huge ones, so one comparison rejects both -1 and 3 and
    // the old dimension stays.
    if (static_cast<unsigned>(dimension) <= 2u) m_dimension = dimension;
}

int mgral_toolkit::cameraObjectTangentPoints(unsigned int, tag_mpoint*) { return 0; }

int mgral_toolkit::rayIntersectObject(float*, unsigned int, float*, float*) { return 0; }

void mgral_toolkit::preDraw() {}
void mgral_toolkit::postDraw() {}
void mgral_toolkit::setMultisampling(bool) {}
void mgral_toolkit::setViewMoving(bool) {}
void mgral_toolkit::keepSymbolsInBatchList() {}
void mgral_toolkit::setDC(const void*) {}
const void* mgral_toolkit::getDC() { return nullptr; }
void mgral_toolkit::setRenderingContext(const void*) {}
const void* mgral_toolkit::getRenderingContext() { return nullptr; }
void mgral_toolkit::setFont(int slot) { m_font = slot; }
int mgral_toolkit::getFont() { return m_font; }

void mgral_toolkit::beginPrimitiveBatch() {}
void mgral_toolkit::endPrimitiveBatch() {}
void mgral_toolkit::beginTextBatch() {}
void mgral_toolkit::endTextBatch() {}
