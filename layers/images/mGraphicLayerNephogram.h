#ifndef LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAM_H
#define LAYERS_IMAGES_MGRAPHICLAYERNEPHOGRAM_H

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "graphics/mGraphicColorbar.h"
#include "graphics/mGraphicImage2D.h"
#include "graphics/mGraphicLayer.h"
#include "layers/images/tagGraphicNephogramParam.h"

// A layer that shows one raster record as one picture with one palette
// choice. Subclasses build the picture in create_tex_image: select the
// palette, colour an RGBA buffer, wrap it for the current projection and view.
class mGraphicLayerNephogram : public mGraphicLayer {
  public:
    explicit mGraphicLayerNephogram(const char* name);
    ~mGraphicLayerNephogram() override;

    void OnProjChange() override;        // GenBatchList
    void OnDimensionChanged() override;  // GenBatchList
    void GenBatchList() override;        // the picture is built again
    virtual void create_tex_image() = 0;

    // Takes the other layer's palette choice and rebuilds, unless it is the same.
    void update_graph_param(const mGraphicLayerNephogram* other);
    void carry_settings_from(mGraphicLayer* old, int layer_type) override;
    void write_session_blocks(std::ostream& out, int layer_type) const override;  // 13, 100, 101

    const mGraphicImage2D* image() const { return picture; }
    // The legend of a picture whose colours carry values; count 0 when they carry none.
    const mGraphicColorbar& colour_bar() const { return legend; }

    tagGraphicNephogramParam param;

  protected:
    void draw_picture();
    // Selects the palette of param; false (message printed) when it is out of range.
    bool select_palette() const;
    // Wraps the buffer into the new picture (placement kinds 1, 3 or 4).
    void set_picture(int kind, int width, int height, const std::vector<unsigned char>& rgba,
                     float x0, float x1, float y0, float y1);
    void set_picture(mGraphicImage2D* fresh);
    void delete_picture();
    // About ten boxes at round values from lo to hi, each in the colour the picture gives
    // that value; called while the layer's palette is selected.
    void set_colour_bar(double lo, double hi, const std::function<unsigned int(double)>& colour,
                        const std::string& unit);
    // Hands the bar to the page, which draws it with the others at the end of the frame.
    void post_colour_bar();

    mGraphicColorbar legend;

    mGraphicImage2D* picture;  // owned; null until built or after a failure
};

#endif
