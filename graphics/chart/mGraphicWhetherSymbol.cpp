#include "graphics/chart/mGraphicWhetherSymbol.h"

#include <cmath>

#include "graphics/chart/mChartPoint.h"
#include "mgral/mgral.h"

unsigned int mGraphicWhetherSymbol::color_of_code(int code) {
    if (code == 101 || code == 134 || code == 135) return 0xffffc000;
    if ((code >= 112 && code <= 118) || (code >= 121 && code <= 126)) return 0xff00ff00;
    if ((code >= 131 && code <= 133) || code == 138) return 0xff00ffff;
    if (code == 137 || code == 212) return 0xff2257d5;
    return 0xffff0000;
}

mGraphicWhetherSymbol::mGraphicWhetherSymbol(int code, float x, float y)
    : mGraphicWhetherSymbol(code, x, y, color_of_code(code)) {}

mGraphicWhetherSymbol::mGraphicWhetherSymbol(int code, float x, float y, unsigned int colour)
    : code(code),
      x(x),
      y(y),
      colour(colour),
      symbol_size(0.2f),
      reference_size(0.2f),
      extent(10.0f) {
    take_new_id();
}

mGraphicComponent* mGraphicWhetherSymbol::Clone() const { return new mGraphicWhetherSymbol(*this); }

namespace {

// The stock weather glyphs are drawn for station plots (a rain dot 3 pixels across at their
// size): on a chart a placed symbol is drawn this much larger, with lines as much wider, so
// that it reads as its glyph (a thunderstorm about 30 pixels high, a rain dot 10 across).
const float kChartGlyphScale = 2.5f;

}  // namespace

void mGraphicWhetherSymbol::Draw() {
    tag_mpoint p;
    if (!chart_point_in_view(x, y, &p)) return;
    chart_select_color(highlight_status ? highlight_color : colour);
    float width = mgral::getLineWidth();
    const float relative = symbol_size / reference_size;
    if (dimension == GRAPHICS_2D_PLANE) {
        mgral::setLineWidth(relative * kChartGlyphScale);
        mgral::drawWeatherSymbol(code, p.x, p.y, 0, 0, symbol_size * kChartGlyphScale, scale, 0);
    } else if (dimension == GRAPHICS_3D_CUBE) {
        mgral::setLineWidth(relative);
        drawWeatherSymbol3dcube(code, p.x, p.y, p.z, 0, 0, 0, 0);
    } else {
        mgral::setLineWidth(relative);
        drawWeatherSymbol3dsphere(code, p.x, p.y, p.z, 0, 0, 0, 0);
    }
    mgral::setLineWidth(width);
}

bool mGraphicWhetherSymbol::PointOnObject(float px, float py, float tol) const {
    float e = extent * 0.5f * symbol_size / scale;
    return std::fabs(px - x) <= e + tol && std::fabs(py - y) <= e + tol;
}

void mGraphicWhetherSymbol::OffsetPosition(float dx, float dy, float) {
    x += dx;
    y += dy;
}
