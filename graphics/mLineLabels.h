#ifndef GRAPHICS_MLINELABELS_H
#define GRAPHICS_MLINELABELS_H

#include <string>
#include <vector>

#include "graphics/mLabelPlacer.h"

// How the labels of lines (isolines of grids, isobars of charts) are sized, boxed and drawn
// in each view: centred on their point on the flat chart, facing the viewer at the flat
// chart's size in the box and on the globe.

const float kLineLabelSpacing = 320;     // pixels of line between labels of one line
const float kLineLabelGap = 6;           // pixels kept clear around a label
const float kLineLabelCharWidth = 7.5f;  // pixels per digit of the flat chart's label font

// The label's box on screen for a text of n characters at the drawn point (dx, dy on
// screen), and the scene text's size in the 3D views; false when that cannot be measured.
bool line_label_box(const tag_mpoint& drawn, float dx, float dy, size_t characters, mScreenBox* box,
                    float* size);
// The corners of a box on screen in the flat chart's image coordinates.
void device_box_to_image(const mScreenBox& box, tag_mpoint* corners);
// The halos, two meshes of quads: [0] light ones under dark labels, [1] dark ones under light.
struct mLabelHalos {
    std::vector<tag_mpoint> nodes[2];
    std::vector<unsigned int> triangles[2];
    void clear();
    void add(const tag_mpoint* quad, unsigned int text_color);
    void draw(float alpha);
};
// One label at its drawn point, in the current colour (the font of line labels set around
// it by the caller); given that colour, in the box and on the globe it is outlined in the
// other lightness.
void draw_line_label(const char* text, const tag_mpoint& drawn, float size,
                     unsigned int colour = 0);
// Where the four copies of a text's outline stand about its scene point p in the box and on
// the globe: a pixel up, down, left and right on screen (a little nearer the floor in the
// box); false when the view cannot say.
bool outline_points(const tag_mpoint& p, tag_mpoint* at);
// The outline's colour: the other lightness than the text's.
void select_outline_colour(unsigned int text_colour, float alpha);
// The outline draw_line_label gives a label in the box and on the globe, for a facing text
// at the scene point p in colour (0: none).
void draw_facing_outline(const char* text, const tag_mpoint& p, float size, unsigned int colour);
// The font of line labels while alive; on the globe without the depth test, as labels on the
// far side were left out and none is cut by the near side.
struct mLineLabelFont {
    mLineLabelFont();
    ~mLineLabelFont();
    int saved;
};
// A run of line labels in their font, drawn in a few draws: on the flat chart each in the
// current colour as it is added; in the box and on the globe each in its colour and outlined
// as draw_line_label does, the whole run when it ends.
class mLineLabelRun {
  public:
    mLineLabelRun();
    ~mLineLabelRun();
    void add(const char* text, const tag_mpoint& drawn, float size, unsigned int colour);

  private:
    struct Label {
        std::string text;
        tag_mpoint drawn;
        float size;
        unsigned int colour;
    };
    mLineLabelFont font;
    std::vector<Label> kept;
};

#endif
