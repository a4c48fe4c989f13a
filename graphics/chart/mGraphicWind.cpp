/*
 * Draws a wind at a longitude and latitude, as a barb built from its speed or as the symbol of its
 * code, and tests whether a point hits it. Draw refreshes north_correction for the current view
 * and adds it to the geographic direction, so the stored direction itself does not drift as views
 * change.
 */
#include "graphics/chart/mGraphicWind.h"

#include "graphics/chart/mChartPoint.h"
#include "mgral/mgral.h"

mGraphicWind::mGraphicWind(int code, float x, float y, float direction, float speed)
    : mGraphicWind(code, x, y, direction, speed, 0xffffc000) {}

mGraphicWind::mGraphicWind(int code, float x, float y, float direction, float speed,
                           unsigned int colour)
    : code(code),
      x(x),
      y(y),
      direction(direction),
      speed(speed),
      colour(colour),
      symbol_size(0.2f),
      reference_size(0.2f),
      extent(10.0f),
      north_correction(compute_wind_delta(x, y)) {
    take_new_id();
}

mGraphicComponent* mGraphicWind::Clone() const { return new mGraphicWind(*this); }

void mGraphicWind::Draw() {
    tag_mpoint p;
    if (!chart_point_in_view(x, y, &p)) return;
    // North turns with the projection and the view, so the correction is taken
    // for the view being drawn; the stored direction stays geographic.
    north_correction = compute_wind_delta(x, y);
    float d = direction + north_correction;
    chart_select_color(highlight_status ? highlight_color : colour);
    float width = mgral::getLineWidth();
    // With the default sizes this is 0.2 / 0.2 = 1. The former width is put back at the end for
    // whatever is drawn next.
    mgral::setLineWidth(symbol_size / reference_size);
    bool barb = code == kBarbCode;
    if (dimension == GRAPHICS_2D_PLANE) {
        if (barb) drawWind(speed, d, p.x, p.y, symbol_size);
        else drawWind(code, d, p.x, p.y, symbol_size);
    } else if (dimension == GRAPHICS_3D_CUBE) {
        if (barb) drawWind3dcube(speed, d, p.x, p.y, p.z, symbol_size);
        else drawWind3dcube(code, d, p.x, p.y, p.z, symbol_size);
    } else {
        if (barb) drawWind3dsphere(speed, d, p.x, p.y, p.z, symbol_size);
        else drawWind3dsphere(code, d, p.x, p.y, p.z, symbol_size);
    }
    mgral::setLineWidth(width);
}

// The hit area is a square on the side the wind comes from, not one centred on the point. At scale
// 1 the defaults give L = 10 * 0.5 * 0.2 = 1 degree, so direction 45 covers x to x + 1 and y to y
// + 1, widened by tol.
bool mGraphicWind::PointOnObject(float px, float py, float tol) const {
    float L = extent * 0.5f * symbol_size / scale;
    bool east = direction >= 0 && direction < 180;
    // Negative directions count as north and west: -45 lands in the same quadrant as 315.
    bool north = (direction >= 0 && direction < 90) || !(direction >= 0 && direction < 270);
    float x0 = east ? x - tol : x - L - tol, x1 = east ? x + L + tol : x + tol;
    float y0 = north ? y - tol : y - L - tol, y1 = north ? y + L + tol : y + tol;
    return px >= x0 && px <= x1 && py >= y0 && py <= y1;
}

void mGraphicWind::OffsetPosition(float dx, float dy, float) {
    x += dx;
    y += dy;
}
