/*
 * Draws the canvas frame and limits later drawing to the canvas through a stencil mask. The mask
 * is a rectangle kept in a batch list that the object owns: it is recorded when the size is set,
 * when the canvas is copied and again each time the mask is switched on, and the destructor frees
 * it. Frame and mask both take their corners from corners(), which converts device pixels under
 * the current view.
 */
#include "graphics/mGraphicCanvas.h"

#include "mgral/mgral.h"

mGraphicCanvas::mGraphicCanvas() : mask_list(0), x(0), y(0), width(0), height(0) {}

mGraphicCanvas::mGraphicCanvas(const mGraphicCanvas& other)
    : mGraphicComponent(other),
      mask_list(0),
      x(other.x),
      y(other.y),
      width(other.width),
      height(other.height) {
    // The source's list is not shared, since both destructors would then free the same one.
    create_mask_list();
}

mGraphicCanvas& mGraphicCanvas::operator=(const mGraphicCanvas& other) {
    if (this == &other) return *this;
    delete_mask_list();
    mGraphicComponent::operator=(other);
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    create_mask_list();
    return *this;
}

mGraphicCanvas::~mGraphicCanvas() { delete_mask_list(); }

void mGraphicCanvas::SetCanvasSize(int cx, int cy, int w, int h) {
    x = cx;
    y = cy;
    width = w;
    height = h;
    delete_mask_list();
    create_mask_list();
}

void mGraphicCanvas::create_mask_list() {
    mask_list = 0;
    if (!mgral::_instance) return;  // a page laid out before the toolkit exists
    mask_list = mgral::newBatchList();
    // Without a list, ApplyMask draws the mask directly.
    if (!mask_list) return;
    draw_mask();
    mgral::endBatchList();
}

void mGraphicCanvas::delete_mask_list() {
    if (mask_list) mgral::deleteBatchLists(mask_list, 1);
    // Zero marks the list as gone, so a second call deletes nothing.
    mask_list = 0;
}

void mGraphicCanvas::corners(tag_mpoint out[4], int shift) const {
    const int px[4] = {x + shift, x + width + shift, x + width + shift, x + shift};
    const int py[4] = {y + shift, y + shift, y + height + shift, y + height + shift};
    for (int i = 0; i < 4; ++i) {
        // z keeps the 0 set here, as the conversion is given no place to write it.
        out[i] = {0, 0, 0};
        convertCoordDev2Image(px[i], py[i], &out[i].x, &out[i].y, nullptr, PICKINGRAY_SCENE_OBJECT,
                              0);
    }
}

// The frame runs through pixel centres: a line along pixel edges would be
// spread over two rows at half strength by the multisampled frame.
void mGraphicCanvas::Draw() {
    tag_mpoint p[4], next[4];
    corners(p);
    corners(next, 1);
    // A corner at pixel 10 averaged with its neighbour at 11 lands at 10.5, the middle of the
    // pixel.
    for (int i = 0; i < 4; ++i) {
        p[i].x = (p[i].x + next[i].x) / 2;
        p[i].y = (p[i].y + next[i].y) / 2;
    }
    float width_before = mgral::getLineWidth();
    mgral::setLineWidth(1);
    mgral::drawGeometricObject(2, p, 4);
    mgral::setLineWidth(width_before);
}

void mGraphicCanvas::draw_mask() const {
    tag_mpoint p[4];
    corners(p);
    mgral::foregroundColor4f(1, 1, 1, 0);
    mgral::drawGeometricObject(7, p, 4);
}

void mGraphicCanvas::ApplyMask(bool on) {
    if (!on) {
        mgral::enableStencilTest(false);
        return;
    }
    // The corners follow the view's offsets and scale, so the list is recorded again.
    delete_mask_list();
    create_mask_list();
    mgral::enableStencilTest(true);
    if (mask_list) mgral::executeBatchList(mask_list);
    else draw_mask();
    mgral::applyStencilTest();
}
