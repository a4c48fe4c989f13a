/*
 * Draws KML coordinate lists through the shared vector overlay, supplying its own default line
 * colour and answers to the overlay's drawing questions.
 */
#ifndef MAP_VECTOR_MGRAPHICLAYERGOOGLEKML_H
#define MAP_VECTOR_MGRAPHICLAYERGOOGLEKML_H

#include <istream>
#include <ostream>

#include "map/vector/mGraphicLayerVectorOverlay.h"
#include "map/vector/mKmlReader.h"

struct tagGraphicGoogleKmlParam : tagGraphicVectorStyle {
    // Changes only the line colour; the other values keep the base defaults. init() copies this
    // style into the layer.
    tagGraphicGoogleKmlParam() { line_color = 0xFFFF0000; }
};

// The coordinate lists of a KML document: every ring filled, other lines outlined.
class mGraphicLayerGoogleKml : public mGraphicLayerVectorOverlay {
  public:
    mGraphicLayerGoogleKml(const char* path, const micaps_map& lines, const mGraphicMap* map);

    // Puts the default style back, so a custom style has to be set afterwards.
    void init();
    void set_kml_param(const tagGraphicGoogleKmlParam& p) { apply_style(p); }
    tagGraphicGoogleKmlParam get_kml_param() const;

    friend std::istream& operator>>(std::istream& in, mGraphicLayerGoogleKml& layer);

  protected:
    // Holds even for an empty document, as no shape kind is kept here.
    bool draws_anything() const override { return true; }
    bool fills() const override { return true; }
    const char* polygon_message() const override {
        return "In mGraphicLayerGoogleKml::draw_map_polygons(): ";
    }
};

std::ostream& operator<<(std::ostream& out, const tagGraphicGoogleKmlParam& p);
std::istream& operator>>(std::istream& in, tagGraphicGoogleKmlParam& p);
std::ostream& operator<<(std::ostream& out, const mGraphicLayerGoogleKml& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerGoogleKml& layer);

#endif
