/*
 * Draws one value of a volume field as a surface in a single colour, on top of the grid, bounding
 * box and transfer function of the volume layer. Draw creates the grid and box list when they are
 * absent and then passes the surface value and colour to the renderer. The settings travel as two
 * consecutive blocks, the volume parameters and then the surface parameters, so reading and
 * writing must keep that order.
 */
#include "volume/mGraphicLayerIsosurface.h"

#include <istream>
#include <ostream>

#include "graphics/layerTypes.h"
#include "mgral/mgral.h"
#include "util/mColor.h"

mGraphicLayerIsosurface::mGraphicLayerIsosurface(const char* name) : mGraphicLayerVolume(name) {
    param.rendererType = 2;
    param.lighting = true;
}

mGraphicLayerIsosurface::~mGraphicLayerIsosurface() {}

const char* mGraphicLayerIsosurface::dataless_name() const { return "isosurface layer (dataless)"; }

unsigned int mGraphicLayerIsosurface::color() const {
    return mcolor_set_norm_component(isoParam.red, isoParam.green, isoParam.blue, isoParam.alpha);
}

void mGraphicLayerIsosurface::create_tex_image() {}

void mGraphicLayerIsosurface::createVolumeGrid() {
    mGraphicLayerVolume::createVolumeGrid();
    // Set again after the base call, so renderer type 2 holds whatever the base class left there.
    param.rendererType = 2;
}

void mGraphicLayerIsosurface::Draw() {
    if (dimension == GRAPHICS_2D_PLANE) return;
    follow_view();
    if (!volumeGrid) createVolumeGrid();
    if (!boundingBoxList) createBoundingBoxList();
    // Checked a second time because createVolumeGrid can leave no grid, for instance without data.
    if (!volumeGrid) return;
    if (param.showBoundingBox && boundingBoxList) {
        mgral::foregroundColor3f(1, 1, 1);
        mgral::executeBatchList(boundingBoxList);
    }
    float bounds[2] = {param.transferFunction.dataMin, param.transferFunction.dataMax};
    float rgba[4] = {isoParam.red, isoParam.green, isoParam.blue, isoParam.alpha};
    mgral::isosurfaceRendering(enumDVRType(param.rendererType), volumeGrid, bounds,
                               isoParam.isoValue, rgba, param.lighting, colorTable,
                               param.bitsPerVoxel, 1);
}

bool mGraphicLayerIsosurface::read_settings_block(std::istream& in) {
    // Both blocks are read into locals first, so a stream that breaks off in the second block
    // leaves the layer's settings untouched.
    tagGraphicVolumeParam p;
    tagGraphicIsosurfaceParam iso;
    if (!(in >> p >> iso)) return false;
    setVolumeParam(p);
    isoParam = iso;
    return true;
}

void mGraphicLayerIsosurface::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_ISOSURFACE)) out << *this;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerIsosurface& layer) {
    return out << layer.param << layer.isoParam;
}

std::istream& operator>>(std::istream& in, mGraphicLayerIsosurface& layer) {
    tagGraphicVolumeParam p;
    tagGraphicIsosurfaceParam iso;
    if (in >> p >> iso) {
        layer.param = p;
        layer.isoParam = iso;
    }
    return in;
}
