#ifndef GRAPHICS_MGRAPHICTHUMBNAIL_H
#define GRAPHICS_MGRAPHICTHUMBNAIL_H

#include "graphics/mGraphicComponent.h"

class mGraphicImage2D;

// A small titled picture of one view, owned by the layer list. It keeps a
// copy of the view's pixels: rows reversed (the caller's last row first), opaque,
// shown as a picture on its rectangle of the flat map.
class mGraphicThumbnail : public mGraphicComponent {
  public:
    // rgba: width * height * 4 bytes; (x0, y0), (x1, y1): opposite corners in image coordinates.
    mGraphicThumbnail(const char* title, const unsigned char* rgba, int width, int height, float x0,
                      float y0, float x1, float y1);
    ~mGraphicThumbnail() override;
    mGraphicThumbnail(const mGraphicThumbnail&) = delete;
    mGraphicThumbnail& operator=(const mGraphicThumbnail&) = delete;

    void Draw() override;
    void OnProjChange() override;  // regenerates
    void GenBatchList() override;
    std::string name() const override;  // the title

    void set_show_title(bool on) { show_title = on; }
    bool get_show_title() const { return show_title; }
    const unsigned char* pixel_copy() const { return pixels; }
    const mGraphicImage2D* picture_image() const { return picture; }

  private:
    bool show_title;
    float x0, y0, x1, y1;
    int width, height;
    char title[128];
    unsigned char* pixels;     // malloc'ed
    mGraphicImage2D* picture;  // owned; built from the pixel copy
};

#endif
