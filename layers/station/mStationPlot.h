#ifndef LAYERS_STATION_MSTATIONPLOT_H
#define LAYERS_STATION_MSTATIONPLOT_H

#include "layers/contour/CoordinateConverterMap.h"
#include "layers/station/mStationHistogram.h"

const float kPlotCharPixels = 7.5f;  // pixels per character of a flat chart's plot text

// One station's place in the current view and the elements of its plot,
// drawn through the component drawing helpers of the view kind. Offsets are
// character widths and lines; in the box and on the globe they are given as
// the caller wants them there.
struct mStationPlot {
    // Image coordinates (y negated in the box), or the globe point at 1.01
    // radii; false when the station cannot be placed.
    bool place(CoordinateConverterMap& converter, float lon, float lat);

    void color(unsigned int argb) const;  // red, green and blue; alpha ignored
    // sizes: plane, box, globe.
    void text(const char* s, float dx, float dy, float plane_size, float box_size,
              float globe_size) const;
    void symbol(int code, int index, float dx, float dy) const;
    void wind(float speed, float direction) const;  // direction: degrees, from north
    void dot() const;
    // One device pixel in the units of a text's offset at the station, in the box and on the
    // globe; 0 when it cannot be measured.
    float pixel_offset() const;

    float x = 0, y = 0, z = 0;
    float lon = 0, lat = 0;
    // When set, nothing is drawn: the rectangle of the texts, symbols and dot about the
    // station on screen grows to hold each (barbs lie beneath the texts and are left out).
    mPlotFootprint* measure = nullptr;

  private:
    void measure_scene_text(size_t characters, float dx, float dy, float size) const;
    void extend(float x0, float y0, float x1, float y1) const;  // pixels from the dot
    // The offset east dx and north dy (the box's x and y) to hand a globe text or symbol.
    void globe_offset(float dx, float dy, bool symbol, float* out) const;
};

// A plot's rectangle on screen as its drawing fills it: draw runs with slot set to the
// measure its plot is to take, and draws nothing.
template <class Draw>
mPlotFootprint measure_plot(mPlotFootprint*& slot, Draw draw) {
    mPlotFootprint f = {4, 4, 4, 4};  // the station's dot
    slot = &f;
    draw();
    slot = nullptr;
    return f;
}

#endif
