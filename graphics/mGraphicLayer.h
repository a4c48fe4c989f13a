#ifndef GRAPHICS_MGRAPHICLAYER_H
#define GRAPHICS_MGRAPHICLAYER_H

#include <iosfwd>
#include <string>

#include "graphics/mGraphicCompositeComponent.h"
#include "graphics/mPageTitle.h"

class graphicsLayerManager;
class mGraphicContour;
class mGraphicLinesegment;
struct tag_graphics_layer;

// The base of every layer kept in the layer list: a composite with a name
// (normally the path of its data file).
class mGraphicLayer : public mGraphicCompositeComponent {
  public:
    explicit mGraphicLayer(const char* name);  // takes a new id; null gives an empty name
    ~mGraphicLayer() override;

    std::string filename() const override;        // the layer name
    virtual bool do_particles_rendering() const;  // true while it animates wind particles

    // Hooks of the layer list, so that it never has to cast by layer type code.
    // The inner list of sub-layers of a model layer; null for other layers.
    virtual graphicsLayerManager* sub_layers();
    // The page title: what the layer shows; by default its name alone.
    virtual tagPageTitle page_title() const;
    // The page title of one of its sub-layers; by default that layer's own.
    virtual tagPageTitle sub_layer_title(const tag_graphics_layer& entry) const;
    // Takes the display settings of the layer it replaces in an entry of that
    // type code (old may be this very layer); nothing by default.
    virtual void carry_settings_from(mGraphicLayer* old, int layer_type);
    // Whether one of its contour entries is shaded (sorts a grid with the images).
    virtual bool has_shaded_contours() const;
    // The contour component whose colour bar is the page legend: that of the
    // first shown entry with a shading scheme; null by default.
    virtual mGraphicContour* legend_contour();
    virtual void IncreContourShadeCount();
    virtual void DecreContourShadeCount();
    // Writes the session blocks of the layer kind stored under that type code.
    virtual void write_session_blocks(std::ostream& out, int layer_type) const;
    // An edit inside one of its elements (move, reshape) changed the layer; nothing by default.
    virtual void mark_changed();
    // A cross-section layer takes a new cross line (owning it) and returns true;
    // any other layer leaves it to the caller and returns false.
    virtual bool take_cross_line(mGraphicLinesegment* line);
    // Takes the screen rectangles it must show whatever else is placed, first in each round
    // of placing labels (mCanvasLabels); nothing by default.
    virtual void reserve_labels();

    // Clipping by the base map's mask, when asked for and a map is known.
    void ApplyMask(bool on);

    std::string layer_name;
    bool apply_mask;
};

// The session form: the name, or the decimal id when the name is empty.
std::ostream& operator<<(std::ostream& out, const mGraphicLayer& layer);
// Reads nothing: the layer's own block follows.
std::istream& operator>>(std::istream& in, mGraphicLayer& layer);

#endif
