#ifndef GRAPHICS_MGRAPHICIMAGE2D_H
#define GRAPHICS_MGRAPHICIMAGE2D_H

#include <memory>
#include <vector>

#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicSubImage.h"

// An RGBA picture on the chart, drawn as at most two textured meshes cut at
// the seam longitude. Placement kinds: 1 longitude/latitude box, 2 per-pixel
// longitude and latitude arrays, 3 rectangle in image coordinates, 4 rectangle
// in device pixels. Copies share pixels, arrays and textures.
class mGraphicImage2D : public mGraphicComponent {
  public:
    // Kinds 1, 3, 4: x0..x1, y0..y1 as the kind says; edge: kind 1 bounds are
    // the outer pixel edges (else the centres of the outer pixels).
    mGraphicImage2D(int kind, int width, int height, const unsigned char* rgba, float x0, float x1,
                    float y0, float y1, bool edge);
    // Kind 2: nx x ny longitudes and latitudes (degrees), row after row.
    mGraphicImage2D(int kind, int width, int height, const unsigned char* rgba, int nx, int ny,
                    const float* lons, const float* lats);
    mGraphicImage2D(const mGraphicImage2D& other);
    mGraphicImage2D& operator=(const mGraphicImage2D& other);
    ~mGraphicImage2D() override;

    mGraphicComponent* Clone() const override;
    void Draw() override;
    void DrawAlwaysOn() override;  // kind 4 only
    void OnProjChange() override;  // GenBatchList
    void GenBatchList() override;  // rebuilds both parts for the current view
    bool PointOnObject(float x, float y, float tolerance) const override;  // degrees
    void OffsetPosition(float dx, float dy, float dz) override;            // degrees

    void init(const unsigned char* rgba);              // new pixels, parts rebuilt
    const mGraphicSubImage& GetSubImage(int i) const;  // 2 or more: part 0
    int size() const;                                  // approximate bytes
    int placement() const { return kind; }
    bool edge_bounds() const { return edge; }
    const std::vector<unsigned char>* pixel_data() const { return pixels.get(); }  // null: none

    int width, height;
    float x0, x1, y0, y1;
    int nx, ny;

  private:
    void build_parts();
    void build_part(mGraphicSubImage& part, float from, float to, bool whole);
    void fill_regular_mesh(mGraphicSubImage& part, float from, float to);
    void fill_array_mesh(mGraphicSubImage& part, int first, int last);
    bool corners_in_image(float& ax, float& ay, float& bx, float& by) const;
    void draw_quad();

    std::shared_ptr<std::vector<float>> longitudes, latitudes;
    std::shared_ptr<std::vector<unsigned char>> pixels;
    mGraphicSubImage part[2];
    int kind;
    bool edge;
};

#endif
