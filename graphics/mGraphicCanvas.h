#ifndef GRAPHICS_MGRAPHICCANVAS_H
#define GRAPHICS_MGRAPHICCANVAS_H

#include "graphics/mGraphicComponent.h"

// The canvas rectangle of the page: its frame, and the stencil mask that keeps
// the map and the layers inside it while the page view is on.
class mGraphicCanvas : public mGraphicComponent {
  public:
    mGraphicCanvas();
    mGraphicCanvas(const mGraphicCanvas& other);  // records a mask list of its own
    mGraphicCanvas& operator=(const mGraphicCanvas& other);
    ~mGraphicCanvas() override;  // frees the mask list

    void SetCanvasSize(int x, int y, int width, int height);  // device pixels
    void create_mask_list();
    void delete_mask_list();

    void Draw() override;  // the frame, in the current colour
    void OnProjChange() override {}
    std::string name() const override { return "canvas"; }
    void ApplyMask(bool on);  // later drawing shows only inside the canvas

    unsigned int mask_list;  // 0: none
    int x, y, width, height;

  private:
    // Image coordinates, z 0, of the corners moved by shift device pixels right and down.
    void corners(tag_mpoint out[4], int shift = 0) const;
    void draw_mask() const;
};

#endif
