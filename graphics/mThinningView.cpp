#include "graphics/mThinningView.h"

#include <algorithm>

#include "graphics/mGraphicComponent.h"
#include "mgral/mgral.h"

mThinningView mThinningView::current() {
    mThinningView v;
    v.dimension = int(mGraphicComponent::dimension);
    v.scale = mGraphicComponent::scale;
    v.offset[0] = mGraphicComponent::offsetx;
    v.offset[1] = mGraphicComponent::offsety;
    v.offset[2] = mGraphicComponent::offsetz;
    // The flat view has no turn; whatever the 3D view holds does not move it.
    if (v.dimension != int(GRAPHICS_2D_PLANE))
        std::copy(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, v.rotation);
    if (mgral::_instance) mgral::getViewport(v.viewport);
    return v;
}

bool mThinningView::replaces(const mThinningView& last) const {
    if (dimension != last.dimension || scale != last.scale ||
        !std::equal(viewport, viewport + 4, last.viewport))
        return true;
    const bool moved = !std::equal(offset, offset + 3, last.offset) ||
                       !std::equal(rotation, rotation + 4, last.rotation);
    return moved && mGraphicComponent::update_content;
}

bool mThinningView::operator==(const mThinningView& o) const {
    return dimension == o.dimension && scale == o.scale &&
           std::equal(offset, offset + 3, o.offset) &&
           std::equal(rotation, rotation + 4, o.rotation) &&
           std::equal(viewport, viewport + 4, o.viewport);
}
