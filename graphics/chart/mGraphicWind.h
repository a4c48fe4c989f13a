#ifndef GRAPHICS_CHART_MGRAPHICWIND_H
#define GRAPHICS_CHART_MGRAPHICWIND_H

#include "graphics/mGraphicComponent.h"

// A wind of the chart at a longitude and latitude: a barb drawn from the speed
// (code 234) or the wind symbol of its code (102-111, 139, 211).
class mGraphicWind : public mGraphicComponent {
  public:
    static constexpr int kBarbCode = 234;

    mGraphicWind(int code, float x, float y, float direction, float speed);  // orange
    mGraphicWind(int code, float x, float y, float direction, float speed, unsigned int colour);

    mGraphicComponent* Clone() const override;
    void Draw() override;
    void OnProjChange() override {}
    bool PointOnObject(float px, float py, float tolerance) const override;
    void OffsetPosition(float dx, float dy, float dz) override;
    unsigned int color() const override { return colour; }
    std::string name() const override { return "wind"; }

    int code;
    float x, y;       // longitude, latitude
    float direction;  // degrees the wind comes from, geographic
    float speed;      // m/s
    unsigned int colour;
    float symbol_size;
    float reference_size;
    float extent;
    // Turn of local north in the view last drawn (or at construction); each
    // Draw computes it again for the current view.
    float north_correction;
};

#endif
