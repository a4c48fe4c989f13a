#ifndef GRAPHICS_CHART_MGRAPHICWHETHERSYMBOL_H
#define GRAPHICS_CHART_MGRAPHICWHETHERSYMBOL_H

#include "graphics/mGraphicComponent.h"

// A weather symbol of the chart (precipitation, phenomenon marks) at a
// longitude and latitude, by its drawing tool code.
class mGraphicWhetherSymbol : public mGraphicComponent {
  public:
    mGraphicWhetherSymbol(int code, float x, float y);  // colour by code
    mGraphicWhetherSymbol(int code, float x, float y, unsigned int colour);

    static unsigned int color_of_code(int code);

    mGraphicComponent* Clone() const override;
    void Draw() override;
    void OnProjChange() override {}
    bool PointOnObject(float px, float py, float tolerance) const override;
    void OffsetPosition(float dx, float dy, float dz) override;
    unsigned int color() const override { return colour; }
    std::string name() const override { return "symbol"; }

    int code;
    float x, y;  // longitude, latitude
    unsigned int colour;
    float symbol_size;  // the line width is symbol_size / reference_size
    float reference_size;
    float extent;  // side of the hit square at symbol_size 1, in pixels
};

#endif
