#ifndef GRAPHICS_CHART_MGRAPHICISOLINE_H
#define GRAPHICS_CHART_MGRAPHICISOLINE_H

#include <string>
#include <vector>

#include "graphics/mGraphicCompositeComponent.h"
#include "graphics/mLineLabels.h"

// A chart line with labels: its first child is the mGraphicLinestrip that
// draws the line, the further children are its label texts. Code 156 is an
// isoline, 150 a closed isoline, any other code a line symbol with its own
// colour, width and style. The labels of isolines and closed isolines are
// drawn along the line on screen, one every so many pixels, with the text of
// the last label (the line's value); the label children keep their places for
// editing and writing.
class mGraphicIsoline : public mGraphicCompositeComponent {
  public:
    // The line takes the default style of the code.
    mGraphicIsoline(int code, int count, const float* lon, const float* lat);
    mGraphicIsoline(int code, int count, const float* lon, const float* lat, unsigned int colour,
                    int width, int style);

    mGraphicComponent* Clone() const override;  // children cloned, ids kept
    unsigned int color() const override;        // the line's; 0 without one
    std::string name() const override;          // "isoline", "closed_isoline" or "isolinex"
    void Draw() override;  // in the box and on the globe the line breaks under the labels
    void MeasureLabels() override;

    bool labels_along_line() const;  // an isoline or closed isoline with a label
    std::string value_text() const;  // the text of its last label

    // A label placed along the line for the canvas's round of placing.
    struct tagPlacedLabel {
        float lon, lat;
        mScreenBox box;      // device pixels
        tag_mpoint halo[4];  // the box's corners in image coordinates (flat chart)
        float size;          // the scene text's size in the 3D views
    };
    std::vector<tagPlacedLabel> placed_labels;
    unsigned int label_round = 0;
    // A chart draws the halos of all its isolines in one mesh after their lines.
    bool own_halos = true;
    void add_halos(mLabelHalos& all) const;

    int code;  // drawing tool code

  private:
    void place_labels();
    void draw_labels();
    void draw_label_texts();
    unsigned int label_color() const;
    mLabelHalos halos;
};

#endif
